#include "export/ffmpeg_exe/onto_ffmpeg.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

namespace davrinex::exporter {
namespace {

// ffmpeg prints rates rounded: 25, 29.97, 23.98, 59.94.
FrameRate rate_of(double fps) {
  if (!(fps > 0)) {
    return {0, 1};
  }
  if (std::abs(fps - std::round(fps)) < 0.005) {
    return {static_cast<std::int64_t>(std::round(fps)), 1};
  }
  const double ntsc = fps * 1.001;
  if (std::abs(ntsc - std::round(ntsc)) < 0.02) {
    return {static_cast<std::int64_t>(std::round(ntsc)) * 1000, 1001};
  }
  return {static_cast<std::int64_t>(std::round(fps * 1000)), 1000};
}

int quarter_turn(double degrees) {
  const int quarters = static_cast<int>(std::lround(degrees / 90));
  return ((quarters % 4) + 4) % 4 * 90;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::optional<ProbedVideo> read_probe(const std::string& text) {
  static const std::regex duration(R"(Duration: (\d+):(\d+):(\d+(?:\.\d+)?))");
  static const std::regex stream(R"(^\s*Stream #\d+:\d+.*?: (Video|Audio): )");
  static const std::regex size(R"(\b([1-9]\d*)x([1-9]\d*)\b)");
  static const std::regex fps(R"(([\d.]+) fps\b)");
  static const std::regex tbr(R"(([\d.]+) tbr\b)");
  static const std::regex rotate(R"(^\s*rotate\s*:\s*(-?\d+))");
  static const std::regex matrix(R"(displaymatrix: rotation of (-?[\d.]+) degrees)");
  ProbedVideo video;
  bool found = false;
  bool in_video = false;  // the lines below the first video stream's
  int clockwise = 0;
  for (const std::string& line : lines_of(text)) {
    std::smatch m;
    if (std::regex_search(line, m, duration)) {
      video.duration_s =
          std::stoi(m[1].str()) * 3600.0 + std::stoi(m[2].str()) * 60.0 + std::stod(m[3].str());
    } else if (std::regex_search(line, m, stream)) {
      in_video = false;
      if (m[1].str() == "Audio") {
        video.audio = true;
      } else if (!found) {
        const std::string rest = m.suffix().str();
        std::smatch n;
        if (std::regex_search(rest, n, size)) {
          found = true;
          in_video = true;
          video.size = {std::stoi(n[1].str()), std::stoi(n[2].str())};
          if (std::regex_search(rest, n, fps) || std::regex_search(rest, n, tbr)) {
            video.rate = rate_of(std::stod(n[1].str()));
          }
        }
      }
    } else if (in_video && std::regex_search(line, m, rotate)) {
      clockwise = quarter_turn(std::stod(m[1].str()));
    } else if (in_video && std::regex_search(line, m, matrix)) {
      clockwise = quarter_turn(-std::stod(m[1].str()));
    }
  }
  if (!found) {
    return std::nullopt;
  }
  if (clockwise == 90 || clockwise == 270) {
    std::swap(video.size.width, video.size.height);
  }
  return video;
}

std::string probe_failure(const std::string& text, const std::string& video) {
  std::string last;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind(video + ": ", 0) == 0) {
      return line.substr(video.size() + 2);
    }
    if (!line.empty()) {
      last = line;
    }
  }
  return last;
}

std::int64_t probed_frames(const ProbedVideo& video) {
  if (video.rate.num <= 0 || !(video.duration_s > 0)) {
    return 0;
  }
  return static_cast<std::int64_t>(
      std::llround(video.duration_s * static_cast<double>(video.rate.num) /
                   static_cast<double>(video.rate.den)));
}

std::vector<std::string> probe_arguments(const std::string& video) {
  return {"-hide_banner", "-nostdin", "-i", video};
}

std::vector<std::string> decode_arguments(const std::string& video) {
  return {"-hide_banner",
          "-nostdin",
          "-nostats",
          "-loglevel",
          "error",
          "-i",
          video,
          "-map",
          "0:v:0",
          "-vf",
          "scale=flags=bilinear+accurate_rnd:in_color_matrix=bt709:in_range=tv,format=rgba",
          "-vsync",
          "passthrough",
          "-f",
          "rawvideo",
          "-pix_fmt",
          "rgba",
          "pipe:1"};
}

std::vector<std::string> composite_arguments(const PipeVideo& out, const std::string& video,
                                             const std::optional<std::string>& preset, bool audio) {
  std::vector<std::string> a = ffmpeg_arguments(out);
  if (preset) {
    const auto option = std::find(a.begin(), a.end(), "-preset:v");
    if (option != a.end() && option + 1 != a.end()) {
      *(option + 1) = *preset;
    } else {
      a.insert(std::find(a.begin(), a.end(), "-an"), {"-preset:v", *preset});
    }
  }
  if (audio) {
    const auto input = std::find(a.begin(), a.end(), "pipe:0");
    a.insert(input + 1, {"-i", video});
    const auto none = std::find(a.begin(), a.end(), "-an");
    *none = "-map";
    a.insert(none + 1, {"0:v:0", "-map", "1:a", "-c:a", "copy"});
  }
  return a;
}

void blend(RgbaFrame& frame, const PlacedOverlay& overlay) {
  const RgbaFrame& image = *overlay.image;
  const FrameSize size = frame.size();
  const FrameSize from = image.size();
  const double opacity = std::clamp(overlay.opacity, 0.0, 1.0);
  for (int y = std::max(0, -overlay.corner.y); y < from.height; ++y) {
    const int row = overlay.corner.y + y;
    if (row >= size.height) {
      break;
    }
    const std::uint8_t* src = image.data() + static_cast<std::size_t>(y) * image.stride();
    std::uint8_t* dst = frame.data() + static_cast<std::size_t>(row) * frame.stride();
    for (int x = std::max(0, -overlay.corner.x); x < from.width; ++x) {
      const int column = overlay.corner.x + x;
      if (column >= size.width) {
        break;
      }
      const std::uint8_t* s = src + static_cast<std::size_t>(x) * 4;
      if (s[3] == 0) {
        continue;
      }
      std::uint8_t* d = dst + static_cast<std::size_t>(column) * 4;
      const double keep = 1 - s[3] / 255.0 * opacity;
      for (int c = 0; c < 3; ++c) {
        const double value = s[c] * opacity + d[c] * keep;
        d[c] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
      }
    }
  }
}

}  // namespace davrinex::exporter
