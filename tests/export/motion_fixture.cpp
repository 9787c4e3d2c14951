#include "motion_fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <sstream>
#include <vector>

namespace davrinex::exporter::testing {
namespace {

constexpr int kTexture = 2048;
constexpr int kPad = 768;  // more than half a 1280x720 view's diagonal
constexpr double kDegree = std::numbers::pi / 180;

// Our own picture of the ground: noise at several scales, with shapes of
// every grey on it, so that corners are found everywhere.
cv::Mat ground_picture() {
  std::mt19937 random(2026);
  cv::Mat sum(kTexture, kTexture, CV_32F, cv::Scalar(0));
  for (const int cells : {8, 32, 128, 512}) {
    cv::Mat coarse(cells, cells, CV_32F);
    cv::randu(coarse, cv::Scalar(0), cv::Scalar(1));
    cv::Mat fine;
    cv::resize(coarse, fine, cv::Size(kTexture, kTexture), 0, 0, cv::INTER_CUBIC);
    sum += fine * (cells >= 128 ? 0.5 : 1.0);
  }
  cv::Mat tile;
  cv::normalize(sum, tile, 40, 200, cv::NORM_MINMAX, CV_8U);
  cv::Mat& picture = tile;
  std::uniform_int_distribution<int> place(0, kTexture - 1);
  std::uniform_int_distribution<int> size(6, 60);
  std::uniform_int_distribution<int> grey(0, 255);
  for (int i = 0; i < 3000; ++i) {
    const cv::Point at(place(random), place(random));
    if (i % 2 == 0) {
      cv::circle(picture, at, size(random) / 2, cv::Scalar(grey(random)), cv::FILLED);
    } else {
      cv::rectangle(picture, at, at + cv::Point(size(random), size(random)),
                    cv::Scalar(grey(random)), cv::FILLED);
    }
  }
  // Repeated around, so that a view of any place of the tile lies inside.
  cv::Mat padded;
  cv::copyMakeBorder(tile, padded, kPad, kPad, kPad, kPad, cv::BORDER_WRAP);
  return padded;
}

// Degrees per second for a stick's deflection: a rates curve with expo.
double rate_curve(double stick) {
  return 200 * stick + 350 * stick * stick * stick;
}

struct Pose {
  double turn = 0;  // radians
  double x = 0;     // pixels of the ground picture
  double y = 0;
};

// The camera's pose every millisecond of log time up to `until_s`.
std::vector<Pose> fly(const FlightRecipe& recipe, double until_s, double focal) {
  std::vector<Pose> poses;
  // Where the camera looks when level: yaw and nick move it along the
  // camera's own axes, as turned about the view axis.
  double x = kTexture / 2.0;
  double y = kTexture / 2.0;
  double turn = 0;
  const double dt = 0.001;
  const auto steps = static_cast<std::size_t>(until_s / dt) + 2;
  for (std::size_t i = 0; i < steps; ++i) {
    const std::array<double, 3> s =
        stick_at(recipe.sticks, static_cast<double>(i) * dt - recipe.response_s);
    Pose pose{turn, x, y};
    if (!recipe.still) {
      const double yaw = focal * rate_curve(s[2]) * kDegree * dt;
      if (recipe.mode == FlightMode::rate) {
        turn += rate_curve(s[0]) * kDegree * dt;
        const double nick = focal * rate_curve(s[1]) * kDegree * dt;
        x += std::cos(turn) * yaw - std::sin(turn) * nick;
        y += std::sin(turn) * yaw + std::cos(turn) * nick;
        pose = {turn, x, y};
      } else {
        // The tilt follows the sticks; yaw turns the craft about its own
        // axis as in rate mode.
        turn = 40 * kDegree * s[0];
        const double tilt = focal * std::tan(40 * kDegree * s[1]);
        x += std::cos(turn) * yaw;
        y += std::sin(turn) * yaw;
        pose = {turn, x - std::sin(turn) * tilt, y + std::cos(turn) * tilt};
      }
    }
    poses.push_back(pose);
  }
  return poses;
}

double wrapped(double value) {
  const double reduced = std::fmod(value, kTexture);
  return reduced < 0 ? reduced + kTexture : reduced;
}

void check(int status, const char* what) {
  ASSERT_GE(status, 0) << what;
}

}  // namespace

void render_flight(const std::filesystem::path& file, const FlightRecipe& recipe) {
  static const cv::Mat ground = ground_picture();
  const cv::Mat lit = recipe.light == 1 ? ground : cv::Mat(ground * recipe.light);
  const double focal = recipe.width / 2.0;  // 90 degrees across
  const int frames = static_cast<int>(std::lround(recipe.seconds * recipe.fps));
  const double last_log_s = recipe.offset_s + recipe.rate * recipe.seconds + 1;
  const std::vector<Pose> poses = fly(recipe, std::max(0.0, last_log_s), focal);

  AVFormatContext* format = nullptr;
  check(avformat_alloc_output_context2(&format, nullptr, nullptr, file.c_str()), "output");
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  ASSERT_NE(codec, nullptr);
  AVStream* stream = avformat_new_stream(format, nullptr);
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->width = recipe.width;
  encoder->height = recipe.height;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->time_base = {1, recipe.fps};
  encoder->framerate = {recipe.fps, 1};
  encoder->bit_rate = recipe.bit_rate;
  encoder->gop_size = recipe.fps;
  encoder->thread_count = 2;
  if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
  check(avcodec_open2(encoder, codec, nullptr), "encoder");
  avcodec_parameters_from_context(stream->codecpar, encoder);
  stream->time_base = encoder->time_base;
  stream->avg_frame_rate = encoder->framerate;
  if (!recipe.creation_time.empty()) {
    av_dict_set(&format->metadata, "creation_time", recipe.creation_time.c_str(), 0);
  }
  check(avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE), "open");
  check(avformat_write_header(format, nullptr), "header");

  AVFrame* frame = av_frame_alloc();
  frame->format = encoder->pix_fmt;
  frame->width = recipe.width;
  frame->height = recipe.height;
  check(av_frame_get_buffer(frame, 0), "frame");
  AVPacket* packet = av_packet_alloc();
  // A few frames of noise, taken in turn at random.
  std::mt19937 random(7);
  std::vector<std::array<cv::Mat, 2>> noise(8);  // what it adds, what it takes
  for (auto& n : noise) {
    cv::Mat signed_noise(recipe.height, recipe.width, CV_16S);
    cv::randn(signed_noise, cv::Scalar(0), cv::Scalar(recipe.noise));
    signed_noise.convertTo(n[0], CV_8U);
    cv::Mat negative = -signed_noise;
    negative.convertTo(n[1], CV_8U);
  }
  const auto drain = [&] {
    while (avcodec_receive_packet(encoder, packet) == 0) {
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(format, packet);
    }
  };
  for (int f = 0; f < frames; ++f) {
    av_frame_make_writable(frame);
    const double log_s = recipe.offset_s + recipe.rate * f / static_cast<double>(recipe.fps);
    const auto index = static_cast<std::size_t>(std::clamp(log_s, 0.0, last_log_s) * 1000 + 0.5);
    const Pose& pose = poses[std::min(index, poses.size() - 1)];
    const double c = std::cos(pose.turn);
    const double s = std::sin(pose.turn);
    const double w = recipe.width / 2.0;
    const double h = recipe.height / 2.0;
    const cv::Matx23d view(c, -s, kPad + wrapped(pose.x) - c * w + s * h, s, c,
                           kPad + wrapped(pose.y) - s * w - c * h);
    cv::Mat luma(recipe.height, recipe.width, CV_8U, frame->data[0],
                 static_cast<std::size_t>(frame->linesize[0]));
    cv::warpAffine(lit, luma, view, luma.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
    const auto& n = noise[random() % noise.size()];
    cv::add(luma, n[0], luma);
    cv::subtract(luma, n[1], luma);
    for (int plane = 1; plane < 3; ++plane) {
      for (int row = 0; row < recipe.height / 2; ++row) {
        std::fill_n(frame->data[plane] + row * frame->linesize[plane], recipe.width / 2, 128);
      }
    }
    frame->pts = f;
    check(avcodec_send_frame(encoder, frame), "encode");
    drain();
  }
  avcodec_send_frame(encoder, nullptr);
  drain();
  av_write_trailer(format);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  avio_closep(&format->pb);
  avformat_free_context(format);
}

StickTrack radio_example_sticks(const std::filesystem::path& csv) {
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> names;
  {
    std::stringstream header(line);
    std::string name;
    while (std::getline(header, name, ',')) {
      names.push_back(name);
    }
  }
  const auto column = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  const std::size_t roll = column("CH1(us)");
  const std::size_t nick = column("CH2(us)");
  const std::size_t yaw = column("CH4(us)");
  StickTrack sticks;
  sticks.step_s = 0.1;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream record(line);
    std::string field;
    while (std::getline(record, field, ',')) {
      fields.push_back(field);
    }
    const auto value = [&](std::size_t c) { return (std::stod(fields.at(c)) - 1500) / 512; };
    sticks.values.push_back({value(roll), value(nick), value(yaw)});
  }
  return sticks;
}

StickTrack random_sticks(double seconds, unsigned seed) {
  // As a pilot moves them: to a deflection (or back to the centre) and held
  // there a while, each stick on its own.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> hold(0.15, 1.5);
  std::normal_distribution<double> deflection(0, 0.3);
  std::bernoulli_distribution centre(0.3);
  StickTrack sticks;
  sticks.step_s = 0.1;
  const auto records = static_cast<std::size_t>(seconds / sticks.step_s) + 1;
  sticks.values.assign(records, {0, 0, 0});
  for (std::size_t a = 0; a < 3; ++a) {
    std::size_t r = 0;
    while (r < records) {
      const double value = centre(random) ? 0 : std::clamp(deflection(random), -1.0, 1.0);
      const auto held = static_cast<std::size_t>(hold(random) / sticks.step_s) + 1;
      for (std::size_t k = 0; k < held && r < records; ++k, ++r) {
        sticks.values[r][a] = value;
      }
    }
  }
  return sticks;
}

void write_radio_log(const std::filesystem::path& file, const StickTrack& sticks,
                     const std::string& date, const std::string& time) {
  std::ofstream out(file, std::ios::binary);
  out << "Date,Time,CH1(us),CH2(us),CH3(us),CH4(us)\n";
  int hours = 0, minutes = 0;
  double seconds = 0;
  std::sscanf(time.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds);
  const auto start_ms = static_cast<long>(((hours * 60 + minutes) * 60 + seconds) * 1000 + 0.5);
  for (std::size_t r = 0; r < sticks.values.size(); ++r) {
    const long ms = start_ms + static_cast<long>(r) * 100;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02ld:%02ld:%02ld.%03ld", ms / 3'600'000, ms / 60'000 % 60,
                  ms / 1000 % 60, ms % 1000);
    const auto us = [&](double v) { return static_cast<int>(std::lround(1500 + 512 * v)); };
    out << date << ',' << stamp << ',' << us(sticks.values[r][0]) << ',' << us(sticks.values[r][1])
        << ",1500," << us(sticks.values[r][2]) << "\n";
  }
}

}  // namespace davrinex::exporter::testing
