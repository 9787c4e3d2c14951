#include "export/output_plan.h"

#include <filesystem>
#include <stdexcept>

#ifdef DAVRINEX_EXPORT_VIDEO
#include "export/video_encoder.h"
#endif

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

bool is_png_name(const std::string& path) {
  return lower(fs::path(path).extension().string()) == ".png";
}

void check_target(const Options& options, const OutputTarget& target) {
  switch (target.kind) {
    case OutputKind::raw:
      return;
    case OutputKind::png_sequence:
      if (!parse_frame_pattern(fs::path(target.path).filename().string())) {
        throw std::runtime_error("a PNG sequence needs one frame number in its name, as in " +
                                 std::string("frame_%05d.png"));
      }
      return;
    case OutputKind::video:
#ifdef DAVRINEX_EXPORT_VIDEO
      choose_video(target.path, options.codec,
                   options.background.kind == BackgroundKind::transparent, options.crf);
      return;
#else
      (void)options;
      throw std::runtime_error(
          "this build writes no video: give a PNG sequence "
          "(frame_%05d.png) or - for raw frames");
#endif
  }
}

}  // namespace

std::optional<FramePattern> parse_frame_pattern(std::string_view name) {
  FramePattern pattern;
  bool found = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::string& text = found ? pattern.tail : pattern.head;
    if (name[i] != '%') {
      text += name[i];
      continue;
    }
    if (i + 1 < name.size() && name[i + 1] == '%') {
      text += '%';
      ++i;
      continue;
    }
    if (found) {
      return std::nullopt;
    }
    std::size_t j = i + 1;
    if (j < name.size() && name[j] == '0') {
      pattern.zero_fill = true;
      ++j;
    }
    int width = 0;
    while (j < name.size() && name[j] >= '0' && name[j] <= '9' && width < 100) {
      width = width * 10 + (name[j] - '0');
      ++j;
    }
    if (j >= name.size() || name[j] != 'd' || width > 20) {
      return std::nullopt;
    }
    pattern.width = width;
    found = true;
    i = j;
  }
  if (!found) {
    return std::nullopt;
  }
  return pattern;
}

std::string frame_file(const FramePattern& pattern, std::int64_t frame) {
  std::string number = std::to_string(frame);
  if (static_cast<int>(number.size()) < pattern.width) {
    number.insert(0, static_cast<std::size_t>(pattern.width) - number.size(),
                  pattern.zero_fill ? '0' : ' ');
  }
  return pattern.head + number + pattern.tail;
}

bool is_folder_output(const std::string& output) {
  if (output.empty() || output == "-") {
    return false;
  }
  const char last = output.back();
  if (last == '/' || last == '\\') {
    return true;
  }
  std::error_code error;
  return fs::is_directory(output, error);
}

OutputTarget output_for(const Options& options, const std::string& input) {
  if (options.output == "-") {
    return {OutputKind::raw, "-"};
  }
  if (is_folder_output(options.output)) {
    std::string stem = fs::path(input).stem().string();
    const fs::path folder(options.output);
    if (options.folder_type == "png") {
      // A percent sign of the log's name stays a percent sign.
      std::string escaped;
      for (const char c : stem) {
        escaped += c == '%' ? std::string("%%") : std::string(1, c);
      }
      stem = escaped;
      return {OutputKind::png_sequence, (folder / (stem + "_%05d.png")).string()};
    }
    return {OutputKind::video, (folder / (stem + "." + options.folder_type)).string()};
  }
  if (is_png_name(options.output)) {
    return {OutputKind::png_sequence, options.output};
  }
  return {OutputKind::video, options.output};
}

void check_output(const Options& options) {
  if (options.output != "-" && !is_folder_output(options.output) && options.inputs.size() > 1) {
    throw std::runtime_error("several logs need a folder as -o (or - for raw frames)");
  }
  check_target(options, output_for(options, options.inputs.empty() ? "log" : options.inputs[0]));
}

bool writes_video() {
#ifdef DAVRINEX_EXPORT_VIDEO
  return true;
#else
  return false;
#endif
}

}  // namespace davrinex::exporter
