// davrinex-export --onto as a user runs it: the overlay composited onto a
// flight video made here, at the offset asked, with the audio, time stamps
// and size of the source; usage errors, bad videos and Ctrl-C.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "export/composite/compose.h"
#include "export/look/placement.h"
#include "export/look/window_look.h"
#include "stick_log/record.h"
#include "support/decoded_video.h"
#include "support/program_run.h"
#include "support/text_files.h"
#include "video_fixture.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using testing::DecodedFrame;
using testing::DecodedVideo;
using ::testing::HasSubstr;
using testing::Outcome;
using testing::VideoRecipe;

// Five records at 100 ms: the log lasts 0.5 s.
constexpr std::string_view kLog =
    "Time;Roll;Nick;Yaw;Gas\r\n0;1500;1500;1500;440\r\n1;2000;1000;1500;900\r\n"
    "2;1000;2000;1800;1200\r\n3;1500;1500;1500;440\r\n4;1700;1300;1200;1000\r\n";
// The records as stick values, decoded as the window decodes them with
// the mapping of the options below.
std::vector<StickSample> log_values() {
  ChannelMapping mapping;
  mapping.selector_index = {0, 1, 2, 3};  // Roll, Nick, Yaw, Gas
  std::vector<StickSample> result;
  StickPositions values{};
  std::size_t start = kLog.find('\n') + 1;
  while (start < kLog.size()) {
    const std::size_t end = kLog.find('\n', start);
    values = decode_record(kLog.substr(start, end - start - 1), mapping, values);  // no CR
    result.push_back({static_cast<double>(values[0]), static_cast<double>(values[1]),
                      static_cast<double>(values[2]), static_cast<double>(values[3])});
    start = end + 1;
  }
  return result;
}
constexpr const char* kMapping = " --roll Roll --nick Nick --yaw Yaw --gas Gas";

class OntoTest : public testing::ProgramTest {
 protected:
  void SetUp() override { std::ofstream(dir_ / "short.csv", std::ios::binary) << kLog; }

  // A 640 x 360 video of 24 frames at 30 fps (0.8 s) with a tone.
  fs::path make_video(const std::string& name, VideoRecipe recipe = {}) {
    if (recipe.frames == VideoRecipe{}.frames) {
      recipe.frames = 24;
    }
    testing::make_source_video(dir_ / name, recipe);
    return dir_ / name;
  }

  // Nothing under the output's name, nor its temporary file.
  void expect_no_output(const std::string& name) {
    EXPECT_FALSE(fs::exists(dir_ / name)) << name;
    EXPECT_EQ(temporary_files(name), std::vector<fs::path>{}) << name;
  }

  // The temporary files of output `name` in the folder: .NAME.TAG.part.
  std::vector<fs::path> temporary_files(const std::string& name) const {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      const std::string file = entry.path().filename().string();
      if (file.starts_with("." + name + ".") && file.ends_with(".part")) {
        found.push_back(entry.path());
      }
    }
    return found;
  }
};

// The centre of the black pixels (the knob's middle) within 20 pixels of
// `near`, or nothing when there are none.
std::optional<std::pair<double, double>> black_centre(const DecodedFrame& frame, Point near) {
  double sx = 0;
  double sy = 0;
  int n = 0;
  for (int y = std::max(near.y - 20, 0); y < std::min(near.y + 20, frame.height); ++y) {
    for (int x = std::max(near.x - 20, 0); x < std::min(near.x + 20, frame.width); ++x) {
      if (frame.sample(0, x, y) < 30) {
        sx += x;
        sy += y;
        ++n;
      }
    }
  }
  if (n == 0) {
    return std::nullopt;
  }
  return std::make_pair(sx / n, sy / n);
}

// The record in force at a frame, or -1 for none.
int record_at(double frame_s, double offset_s) {
  const double ms = (frame_s + offset_s) * 1000;
  if (ms < 0 || ms >= 500) {
    return -1;
  }
  return static_cast<int>(std::floor(ms / 100 + 1e-9));
}

struct OffsetCase {
  const char* name;
  const char* offset;
};

class OntoOffsets : public OntoTest, public ::testing::WithParamInterface<OffsetCase> {};

// Each frame shows the record in force at its time plus the offset, with
// the knob centres where that record puts them; the source's frames, time
// stamps and audio come through, and outside the knobs the video is the
// source's (at --crf 0, losslessly).
TEST_P(OntoOffsets, EachFrameShowsTheRecordInForceAtItsTimePlusTheOffset) {
  const OffsetCase& c = GetParam();
  const fs::path video = make_video("dvr.mp4");
  const Outcome r = run(
      std::string("short.csv --onto dvr.mp4 -o out.mp4 --crf 0 --style window --position 0,120") +
      kMapping + " --offset " + c.offset);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(temporary_files("out.mp4"), std::vector<fs::path>{});
  const DecodedVideo in = testing::read_video(video);
  const DecodedVideo out = testing::read_video(dir_ / "out.mp4");
  ASSERT_EQ(out.frames.size(), in.frames.size());
  EXPECT_EQ(out.seconds(), in.seconds());
  EXPECT_EQ(out.audio, in.audio);
  EXPECT_EQ(out.creation_time, in.creation_time);
  const double offset = std::stod(c.offset);
  const std::array<double, 3> gray = code_values({128, 128, 128}, {ColourMatrix::bt601, false}, 8);
  int shown = 0;
  for (std::size_t i = 0; i < out.frames.size(); ++i) {
    const DecodedFrame& o = out.frames[i];
    EXPECT_EQ(o.number(), static_cast<int>(i));
    const int record = record_at(in.seconds()[i] - in.seconds()[0], offset);
    const KnobCentres home = scaled_knob_centres({0, 0, 0, 0}, 1);
    if (record < 0) {
      // No overlay: the source's frame.
      for (const Point knob : {home.left, home.right}) {
        EXPECT_FALSE(black_centre(o, {knob.x, knob.y + 120})) << "frame " << i;
      }
      for (int y = 0; y < o.height; y += 7) {
        for (int x = 0; x < o.width; x += 7) {
          ASSERT_LE(std::abs(o.sample(0, x, y) - in.frames[i].sample(0, x, y)), 2)
              << "frame " << i << " at " << x << "," << y;
        }
      }
      continue;
    }
    ++shown;
    const KnobCentres centres =
        scaled_knob_centres(log_values()[static_cast<std::size_t>(record)], 1);
    for (const Point knob : {centres.left, centres.right}) {
      const Point at{knob.x, knob.y + 120};
      const auto found = black_centre(o, at);
      ASSERT_TRUE(found) << "frame " << i << " record " << record << " luma there "
                         << o.sample(0, at.x, at.y) << " format " << o.format << " size " << o.width
                         << "x" << o.height;
      // The inner circle's box is [x - 3, x + 3): its centre lies half a
      // pixel up and left of the knob's.
      EXPECT_NEAR(found->first, at.x - 0.5, 1.0) << "frame " << i << " record " << record;
      EXPECT_NEAR(found->second, at.y - 0.5, 1.0) << "frame " << i << " record " << record;
      // The gray ring between the middle and the outer circle.
      EXPECT_LE(std::abs(o.sample(0, at.x + 8, at.y) - gray[0]), 2.0) << "frame " << i;
      // Beyond the knob the video shows through the transparent background.
      EXPECT_LE(std::abs(o.sample(0, at.x + 20, at.y + 20) -
                         in.frames[i].sample(0, at.x + 20, at.y + 20)),
                2)
          << "frame " << i;
    }
  }
  EXPECT_GT(shown, 0);
}

INSTANTIATE_TEST_SUITE_P(Offsets, OntoOffsets,
                         ::testing::Values(OffsetCase{"zero", "0"},
                                           OffsetCase{"positive, log ends first", "0.25"},
                                           OffsetCase{"negative, log starts later", "-0.3"}));

// A radio log that steps by 0.5 and 1 s, with the values of kLog: composited
// at its own times (by default and with --timing log), every frame shows
// the record in force at its moment, the last at or before it, as the
// plain outputs and the window do: never the next record early.
TEST_F(OntoTest, ARadioLogAtItsOwnTimesShowsTheRecordInForceAtEachFrame) {
  const std::int64_t times_ms[] = {0, 500, 1500, 2000, 2500};  // the median step 500 ms
  std::ofstream(dir_ / "radio.csv", std::ios::binary)
      << "Date,Time,Roll,Nick,Yaw,Gas\n"
         "2026-05-12,10:00:00.000,1500,1500,1500,440\n"
         "2026-05-12,10:00:00.500,2000,1000,1500,900\n"
         "2026-05-12,10:00:01.500,1000,2000,1800,1200\n"
         "2026-05-12,10:00:02.000,1500,1500,1500,440\n"
         "2026-05-12,10:00:02.500,1700,1300,1200,1000\n";
  VideoRecipe recipe;
  recipe.frames = 96;  // 3.2 s at 30 fps
  const fs::path video = make_video("dvr.mp4", recipe);
  const DecodedVideo in = testing::read_video(video);
  for (const std::string timing : {"", " --timing log"}) {
    for (const std::string offset : {"0", "0.25"}) {
      const Outcome r = run(
          "radio.csv --onto dvr.mp4 -o out.mp4 --force --crf 0 --style window --position 0,120" +
          std::string(kMapping) + timing + " --offset " + offset);
      ASSERT_EQ(r.status, 0) << r.err;
      const DecodedVideo out = testing::read_video(dir_ / "out.mp4");
      ASSERT_EQ(out.frames.size(), in.frames.size());
      int shown = 0;
      for (std::size_t i = 0; i < out.frames.size(); ++i) {
        const double ms = (in.seconds()[i] - in.seconds()[0] + std::stod(offset)) * 1000;
        if (ms < 0 || ms >= 3000) {
          continue;  // the log ends a median step after its last record
        }
        const std::size_t record = static_cast<std::size_t>(
            std::upper_bound(std::begin(times_ms), std::end(times_ms), ms + 1e-6,
                             [](double moment, std::int64_t t) { return moment < t; }) -
            std::begin(times_ms) - 1);
        const KnobCentres centres = scaled_knob_centres(log_values()[record], 1);
        for (const Point knob : {centres.left, centres.right}) {
          const auto found = black_centre(out.frames[i], {knob.x, knob.y + 120});
          ASSERT_TRUE(found) << timing << " --offset " << offset << " frame " << i << " record "
                             << record;
          EXPECT_NEAR(found->first, knob.x - 0.5, 1.0)
              << timing << " --offset " << offset << " frame " << i << " record " << record;
          EXPECT_NEAR(found->second, knob.y + 120 - 0.5, 1.0)
              << timing << " --offset " << offset << " frame " << i << " record " << record;
        }
        ++shown;
      }
      EXPECT_GT(shown, 80) << timing << " --offset " << offset;
    }
  }
}

TEST_F(OntoTest, AnOffsetWhollyOutsideTheLogIsAUsageErrorNamingBothSpans) {
  make_video("dvr.mp4");
  for (const char* offset : {"0.5", "-0.8", "-100"}) {
    const Outcome r =
        run(std::string("short.csv --onto dvr.mp4 -o out.mp4") + kMapping + " --offset " + offset);
    EXPECT_EQ(r.status, 1) << offset;
    EXPECT_THAT(r.err, HasSubstr("the video (0.800 s) would show the log from")) << offset;
    EXPECT_THAT(r.err, HasSubstr("but the log runs from 0.000 s to 0.500 s")) << offset;
    expect_no_output("out.mp4");
  }
}

// The luma of a frame's pixels outside a rectangle is the source's (at
// --crf 0, losslessly, within the conversion's rounding).
void expect_untouched_outside(const DecodedFrame& out, const DecodedFrame& in, int left, int top,
                              int right, int bottom, std::size_t frame) {
  for (int y = 0; y < out.height; y += 3) {
    for (int x = 0; x < out.width; x += 3) {
      if (x >= left && x < right && y >= top && y < bottom) {
        continue;
      }
      ASSERT_LE(std::abs(out.sample(0, x, y) - in.sample(0, x, y)), 2)
          << "frame " << frame << " at " << x << "," << y;
    }
  }
}

// The sticks style on a video, at a size that is no whole scale: each
// stick's white dot where the record in force puts it (the view's geometry
// scaled by 600 / 637), the trail under it, and the video untouched outside
// the overlay's rectangle.
TEST_F(OntoTest, TheSticksStyleIsCompositedWithItsDotsWhereTheRecordPutsThem) {
  const fs::path video = make_video("dvr.mp4");
  const Outcome r =
      run(std::string("short.csv --onto dvr.mp4 -o out.mp4 --offset 0 --crf 0 --style sticks "
                      "--size 600 --position 20,100 --background '#000000'") +
          kMapping);
  ASSERT_EQ(r.status, 0) << r.err;
  const DecodedVideo in = testing::read_video(video);
  const DecodedVideo out = testing::read_video(dir_ / "out.mp4");
  ASSERT_EQ(out.frames.size(), in.frames.size());
  const double s = 600 / 637.0;
  const int height = static_cast<int>(std::lround(210 * s));
  int dots = 0;
  for (std::size_t i = 0; i < out.frames.size(); ++i) {
    const DecodedFrame& o = out.frames[i];
    const int record = record_at(in.seconds()[i] - in.seconds()[0], 0);
    if (record < 0) {
      expect_untouched_outside(o, in.frames[i], 0, 0, 0, 0, i);
      continue;
    }
    expect_untouched_outside(o, in.frames[i], 20, 100, 620, 100 + height, i);
    const StickSample v = log_values()[static_cast<std::size_t>(record)];
    // Mode 2: yaw and gas on the left, roll (leftwards) and nick on the right.
    const std::pair<double, double> offsets[] = {{0.78 * v[2], -0.78 * v[3]},
                                                 {-0.78 * v[0], -0.78 * v[1]}};
    const double homes[] = {121, 522};
    for (int g = 0; g < 2; ++g) {
      const auto [dx, dy] = offsets[g];
      if (std::hypot(dx, dy) < 16) {
        continue;  // on the centre cross, which is white too
      }
      const double cx = 20 + (homes[g] + dx) * s;
      const double cy = 100 + (105 + dy) * s;
      // The white pixels within the dot's reach: the dot's own (the trail
      // under it is amber, the background black).
      double sx = 0;
      double sy = 0;
      int n = 0;
      const double reach = 8.5 * s;
      for (int y = static_cast<int>(cy - reach); y <= static_cast<int>(cy + reach); ++y) {
        for (int x = static_cast<int>(cx - reach); x <= static_cast<int>(cx + reach); ++x) {
          if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= reach && o.sample(0, x, y) > 215) {
            sx += x + 0.5;
            sy += y + 0.5;
            ++n;
          }
        }
      }
      ASSERT_GT(n, 20) << "frame " << i << " gimbal " << g;
      EXPECT_NEAR(sx / n, cx, 1.5) << "frame " << i << " gimbal " << g;
      EXPECT_NEAR(sy / n, cy, 1.5) << "frame " << i << " gimbal " << g;
      ++dots;
    }
  }
  EXPECT_GT(dots, 4);
}

// The window's look at a size that is no whole scale is drawn there with
// smooth edges: the knob's white outer ring meets the black background
// through grays between. The overlay is wider than the video: what falls
// outside is cut off.
TEST_F(OntoTest, TheWindowsLookAtOtherSizesHasSmoothEdges) {
  const fs::path video = make_video("dvr.mp4");
  const Outcome r =
      run(std::string("short.csv --onto dvr.mp4 -o out.mp4 --offset 0 --crf 0 --style window "
                      "--size 1000 --position 0,0 --background '#000000'") +
          kMapping);
  ASSERT_EQ(r.status, 0) << r.err;
  const DecodedVideo in = testing::read_video(video);
  const DecodedVideo out = testing::read_video(dir_ / "out.mp4");
  ASSERT_EQ(out.frames.size(), in.frames.size());
  const double s = 1000 / 637.0;
  const DecodedFrame& o = out.frames[0];  // record 0
  const StickSample v = log_values()[0];
  const double cx = (121 + 0.78 * v[2]) * s;
  const double cy = (105 - 0.78 * v[3]) * s;
  // Around the left knob's outer edge (12 view pixels out), in every
  // direction: inside it white, outside black, and partly covered pixels on
  // the edge.
  int partial = 0;
  for (int k = 0; k < 64; ++k) {
    const double a = k * 2 * M_PI / 64;
    const auto at = [&](double radius) {
      return o.sample(0, static_cast<int>(cx + radius * s * std::cos(a)),
                      static_cast<int>(cy + radius * s * std::sin(a)));
    };
    EXPECT_GT(at(11), 225) << k;
    EXPECT_LT(at(13.5), 26) << k;
    for (double radius = 11; radius <= 13.5; radius += 0.1) {
      const int luma = at(radius);
      partial += luma > 40 && luma < 210;
    }
  }
  EXPECT_GT(partial, 64);
  expect_untouched_outside(o, in.frames[0], 0, 0, 1000, 330, 0);
}

// The pixels of a frame whose luma differs from the source's by more
// than `threshold`, as the box [left, right) x [top, bottom) round them.
std::optional<PixelRect> changed_box(const DecodedFrame& out, const DecodedFrame& in,
                                     int threshold) {
  int left = out.width;
  int top = out.height;
  int right = 0;
  int bottom = 0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      if (std::abs(out.sample(0, x, y) - in.sample(0, x, y)) > threshold) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
      }
    }
  }
  if (right == 0) {
    return std::nullopt;
  }
  return PixelRect{left, top, right - left, bottom - top};
}

// --onto with no look, size nor margin asked for draws the sticks style a
// third of the video's width, bottom-center, 3% of its height above the
// bottom edge, on a small video and a larger one alike. What changes in
// each frame with a record is the two gimbal frames, drawn whatever the
// sticks do: 94.8 view pixels (full travel and the frame's margin) round
// (121, 105) and (522, 105) of the 637 x 210 view, in a view 33% of the
// video wide.
TEST_F(OntoTest, WithoutLookOptionsTheSticksStyleIsAThirdOfTheWidthAboveAMargin) {
  for (const FrameSize size : {FrameSize{640, 360}, FrameSize{1280, 720}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    VideoRecipe recipe;
    recipe.width = size.width;
    recipe.height = size.height;
    const fs::path video = make_video("dvr.mp4", recipe);
    const Outcome r = run(std::string("short.csv --onto dvr.mp4 -o out.mp4 --force --offset 0 "
                                      "--crf 0") +
                          kMapping);
    ASSERT_EQ(r.status, 0) << r.err;
    const DecodedVideo in = testing::read_video(video);
    const DecodedVideo out = testing::read_video(dir_ / "out.mp4");
    ASSERT_EQ(out.frames.size(), in.frames.size());
    const double width = std::round(0.33 * size.width);
    const double s = width / 637;
    const double margin = std::round(0.03 * size.height);
    const double height = std::round(210 * s);
    const double left = std::floor((size.width - width) / 2);
    const double top = size.height - margin - height;
    const double half = 110 * 0.78 + 9;
    int shown = 0;
    for (std::size_t i = 0; i < out.frames.size(); ++i) {
      const std::optional<PixelRect> box = changed_box(out.frames[i], in.frames[i], 12);
      if (record_at(in.seconds()[i] - in.seconds()[0], 0) < 0) {
        EXPECT_FALSE(box) << "frame " << i;
        continue;
      }
      ASSERT_TRUE(box) << "frame " << i;
      ++shown;
      EXPECT_NEAR(box->x, left + (121 - half) * s, 2) << "frame " << i;
      EXPECT_NEAR(box->x + box->width, left + (522 + half) * s, 2) << "frame " << i;
      EXPECT_NEAR(box->y, top + (105 - half) * s, 2) << "frame " << i;
      EXPECT_NEAR(box->y + box->height, top + (105 + half) * s, 2) << "frame " << i;
    }
    EXPECT_GT(shown, 0);
  }
}

TEST_F(OntoTest, UsageErrorsOfTheOptions) {
  make_video("dvr.mp4");
  const std::pair<std::string, std::string> cases[] = {
      {"short.csv short.csv --onto dvr.mp4 -o out/ --offset 0",
       "several logs or videos with --offset"},
      {"short.csv --onto dvr.mp4 -o -", "--onto writes a video file"},
      {"short.csv --onto dvr.mp4 -o frames_%05d.png", "--onto writes a video file"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --offset soon", "--offset"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --position middle", "--position"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --size 0", "--size"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --opacity 1.5", "--opacity"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --width 800",
       "--width: with --onto the overlay's width is given with --size"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --margin -3", "--margin"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --fps 60", "--fps"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --size 6000 --offset 0",
       "--size gives an overlay of 6000"},
      {"short.csv -o out.mp4 --offset 3", "--offset needs --onto"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome r = run(args + kMapping);
    EXPECT_EQ(r.status, 1) << args << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(message)) << args;
    expect_no_output("out.mp4");
  }
}

// Showing the mapping makes nothing, with or without a video to go onto.
TEST_F(OntoTest, PrintMappingNeedsNoOutput) {
  make_video("dvr.mp4");
  for (const char* video : {"dvr.mp4", "."}) {
    const Outcome r = run(std::string("short.csv --onto ") + video + " --print-mapping" + kMapping);
    EXPECT_EQ(r.status, 0) << video << "\n" << r.err;
    EXPECT_THAT(r.out, HasSubstr("roll")) << video;
    EXPECT_THAT(r.out, HasSubstr("\"Roll\"")) << video;
  }
}

TEST_F(OntoTest, BadVideosAreNamedWithStatusTwoAndLeaveNothing) {
  std::ofstream(dir_ / "notes.mp4") << "not a video at all\n";
  VideoRecipe audio_only;
  audio_only.video = false;
  make_video("tone.m4a", audio_only);
  VideoRecipe recipe;
  recipe.frames = 30;
  const fs::path whole = make_video("whole.mp4", recipe);
  fs::copy_file(whole, dir_ / "cut.mp4");
  fs::resize_file(dir_ / "cut.mp4", fs::file_size(whole) / 2);
  // PNG frames with a stretch of zeros in the middle: a decoding error
  // there, reported with the time it was reached.
  VideoRecipe png;
  png.encoder = "png";
  png.pixels = AV_PIX_FMT_RGB24;
  png.frames = 30;
  const fs::path broken = make_video("broken.mkv", png);
  {
    std::fstream file(broken, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(fs::file_size(broken) / 2));
    const std::string zeros(4000, '\0');
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  const std::pair<const char*, const char*> cases[] = {
      {"broken.mkv", "broken.mkv: decoding failed at "},
      {"notes.mp4", "notes.mp4: not a video FFmpeg can read"},
      {"tone.m4a", "tone.m4a: holds no video stream"},
      {"cut.mp4", "cut.mp4: "},
      {"missing.mp4", "missing.mp4: not a video FFmpeg can read"},
  };
  for (const auto& [video, message] : cases) {
    const Outcome r =
        run(std::string("short.csv --onto ") + video + " -o out.mp4 --offset 0" + kMapping);
    EXPECT_EQ(r.status, 2) << video << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(message)) << video;
    expect_no_output("out.mp4");
  }
}

TEST_F(OntoTest, AnExistingOutputStaysWithoutForce) {
  make_video("dvr.mp4");
  std::ofstream(dir_ / "out.mp4") << "mine";
  Outcome r = run(std::string("short.csv --onto dvr.mp4 -o out.mp4 --offset 0") + kMapping);
  EXPECT_EQ(r.status, 3);
  EXPECT_THAT(r.err, HasSubstr("exists (--force replaces it)"));
  EXPECT_EQ(read_text(dir_ / "out.mp4"), "mine");
  r = run(std::string("short.csv --onto dvr.mp4 -o out.mp4 --force --offset 0") + kMapping);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::read_video(dir_ / "out.mp4").frames.size(), 24u);
}

// The composite never replaces its own video, --force or not: the video
// as -o, under another spelling, or a folder of videos as the output folder
// of their composites. Nothing is run, and every video stays byte for byte.
TEST_F(OntoTest, AnOutputThatIsTheVideoIsRefusedAndTheVideoStays) {
  make_video("dvr.mp4");
  fs::create_directories(dir_ / "videos");
  make_video("videos/a.mp4");
  make_video("videos/b.mp4");
  fs::create_directories(dir_ / "logs");
  fs::copy_file(dir_ / "short.csv", dir_ / "logs/short.csv");
  const std::string dvr = read_text(dir_ / "dvr.mp4");
  const std::string a = read_text(dir_ / "videos/a.mp4");
  const std::string b = read_text(dir_ / "videos/b.mp4");
  const std::pair<std::string, std::string> cases[] = {
      {"short.csv --onto dvr.mp4 -o dvr.mp4 --force --offset 0",
       "-o dvr.mp4: that is the video given to --onto; the composite would replace it"},
      {"short.csv --onto dvr.mp4 -o videos/../dvr.mp4 --force --offset 0",
       "that is the video given to --onto"},
      {"short.csv --onto videos/ -o videos/ --force",
       "-o videos/: that is the folder of videos given to --onto; each composite would replace "
       "its video"},
      {"short.csv --onto videos -o ./videos/ --force", "that is the folder of videos"},
      {"logs/ --onto videos/ -o videos/ --force", "that is the folder of videos"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome r = run(args + kMapping);
    EXPECT_EQ(r.status, 1) << args << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(message)) << args;
    EXPECT_EQ(read_text(dir_ / "dvr.mp4"), dvr) << args;
    EXPECT_EQ(read_text(dir_ / "videos/a.mp4"), a) << args;
    EXPECT_EQ(read_text(dir_ / "videos/b.mp4"), b) << args;
    EXPECT_EQ(temporary_files("dvr.mp4"), std::vector<fs::path>{}) << args;
  }
}

// An opacity and a position by name: the knobs mix with the video.
TEST_F(OntoTest, OpacityAndPositionAreApplied) {
  const fs::path video = make_video("dvr.mp4");
  const Outcome r = run(std::string("short.csv --onto dvr.mp4 -o out.mp4 --crf 0 --offset 0") +
                        kMapping + " --style window --opacity 0.5 --position top-right --margin 3");
  ASSERT_EQ(r.status, 0) << r.err;
  const DecodedVideo in = testing::read_video(video);
  const DecodedVideo out = testing::read_video(dir_ / "out.mp4");
  const KnobCentres centres = scaled_knob_centres(log_values()[0], 1);
  for (const Point knob : {centres.left, centres.right}) {
    const Point at{640 - 637 - 3 + knob.x, 3 + knob.y};
    // Half of black (16) over the video.
    const double want = 0.5 * 16 + 0.5 * in.frames[0].sample(0, at.x, at.y);
    EXPECT_NEAR(out.frames[0].sample(0, at.x, at.y), want, 1.0);
  }
}

// A size that is no whole scale: drawn at the next scale and shrunk into
// its rectangle; outside it, the video.
TEST_F(OntoTest, OtherSizesAreShrunkIntoTheirRectangle) {
  const fs::path video = make_video("dvr.mp4");
  const Outcome r = run(std::string("short.csv --onto dvr.mp4 -o out.mp4 --crf 0 --offset 0") +
                        kMapping + " --style window --size 50% --position bottom-left --margin 10");
  ASSERT_EQ(r.status, 0) << r.err;
  const DecodedVideo in = testing::read_video(video);
  const DecodedVideo out = testing::read_video(dir_ / "out.mp4");
  // 320 x 105 at (10, 360 - 105 - 10).
  const PixelRect rect{10, 245, 320, 105};
  const double f = 320.0 / 637;
  const KnobCentres centres = scaled_knob_centres(log_values()[0], 1);
  const DecodedFrame& o = out.frames[0];
  const DecodedFrame& s = in.frames[0];
  for (const Point knob : {centres.left, centres.right}) {
    const auto found = black_centre(
        o, {rect.x + static_cast<int>(knob.x * f), rect.y + static_cast<int>(knob.y * f)});
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->first, rect.x + knob.x * f - 0.5, 1.5);
    EXPECT_NEAR(found->second, rect.y + knob.y * f - 0.5, 1.5);
  }
  for (int y = 0; y < o.height; y += 2) {
    for (int x = 0; x < o.width; x += 2) {
      const bool inside = x >= rect.x - 1 && x <= rect.x + rect.width && y >= rect.y - 1 &&
                          y <= rect.y + rect.height;
      if (!inside) {
        ASSERT_LE(std::abs(o.sample(0, x, y) - s.sample(0, x, y)), 1) << x << "," << y;
      }
    }
  }
}

// Ctrl-C while compositing: the program stops soon, says so, and leaves
// neither the video nor its temporary file.
TEST_F(OntoTest, AnInterruptedCompositeLeavesNoFile) {
  VideoRecipe recipe;
  recipe.frames = 600;
  make_video("long.mp4", recipe);
  testing::RunningProgram program = start(
      "short.csv --onto long.mp4 -o out.mp4 --offset 0 --preset veryslow -q --roll Roll "
      "--nick Nick --yaw Yaw --gas Gas");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (temporary_files("out.mp4").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(temporary_files("out.mp4").size(), 1u);
  program.stop(SIGINT);
  const Outcome r = program.finish();
  ASSERT_EQ(r.signal, 0) << "ended by a signal";
  EXPECT_EQ(r.status, 130);
  EXPECT_THAT(r.err, HasSubstr("davrinex-export: stopped"));
  expect_no_output("out.mp4");
}

}  // namespace
}  // namespace davrinex::exporter
