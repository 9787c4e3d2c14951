#include "export/output/output_plan.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#ifdef DAVRINEX_EXPORT_VIDEO
#include "export/video/encoder.h"
#else
#include <cstdlib>

#include "export/ffmpeg_exe/ffmpeg_command.h"
#include "export/video/kinds.h"
#include "platform/piped_program.h"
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

std::string escaped_percent(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    escaped += c == '%' ? std::string("%%") : std::string(1, c);
  }
  return escaped;
}

}  // namespace

#ifndef DAVRINEX_EXPORT_VIDEO
std::string find_ffmpeg(const std::optional<std::string>& given) {
  const std::string own = platform::own_program_folder();
  const char* path = std::getenv("PATH");
  for (const std::string& place : ffmpeg_places(given, own, path == nullptr ? "" : path, ';')) {
    if (platform::is_file(place)) {
      return place;
    }
  }
  throw std::runtime_error(no_ffmpeg_message(given, own));
}
#endif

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

std::vector<std::string> output_names(const std::vector<std::string>& inputs) {
  std::vector<std::string> names;
  std::vector<std::string> taken;                          // in lower case
  std::vector<std::pair<std::string, std::string>> given;  // path, name
  for (const std::string& input : inputs) {
    const auto same = std::find_if(given.begin(), given.end(),
                                   [&](const auto& entry) { return entry.first == input; });
    if (same != given.end()) {
      names.push_back(same->second);
      continue;
    }
    const std::string stem = fs::path(input).stem().string();
    std::string name = stem;
    for (int n = 2; std::find(taken.begin(), taken.end(), lower(name)) != taken.end(); ++n) {
      name = stem + "-" + std::to_string(n);
    }
    taken.push_back(lower(name));
    given.emplace_back(input, name);
    names.push_back(name);
  }
  return names;
}

OutputPlan plan_outputs(const Options& options) {
  OutputPlan plan;
  plan.output = options.output;
  plan.folder = is_folder_output(options.output);
  plan.folder_type = options.folder_type;
  if (plan.folder) {
    const std::vector<std::string> names = output_names(options.inputs);
    for (std::size_t i = 0; i < names.size(); ++i) {
      plan.names.emplace_back(options.inputs[i], names[i]);
    }
  }
  if (options.output != "-" && !plan.folder && options.inputs.size() > 1) {
    throw std::runtime_error("several logs need a folder as -o (or - for raw frames)");
  }
  if (options.output == "-") {
    plan.kind = OutputKind::raw;
  } else if (plan.folder ? options.folder_type == "png" : is_png_name(options.output)) {
    plan.kind = OutputKind::png_sequence;
  } else {
    plan.kind = OutputKind::video;
  }
  // The outputs can be planned without reading a log: a bad name or type
  // is known before any work starts.
  const OutputTarget first = output_for(plan, options.inputs.empty() ? "log" : options.inputs[0]);
  switch (plan.kind) {
    case OutputKind::raw:
      break;
    case OutputKind::png_sequence:
      if (!parse_frame_pattern(fs::path(first.path).filename().string())) {
        throw std::runtime_error("a PNG sequence needs one frame number in its name, as in " +
                                 std::string("frame_%05d.png"));
      }
      break;
    case OutputKind::video:
#ifdef DAVRINEX_EXPORT_VIDEO
      // Every output of a folder has the same type: one encoder for all.
      show_ffmpeg_messages(options.verbose);
      plan.video =
          choose_video(first.path, options.codec,
                       options.background.kind == BackgroundKind::transparent, options.crf);
      break;
#else
      // FFmpeg's own program writes them, with the libraries' choices.
      if (options.vfr) {
        throw std::runtime_error(
            "--vfr: the Windows build writes videos at a constant frame rate only");
      }
      plan.video =
          choose_known_video(first.path, options.codec,
                             options.background.kind == BackgroundKind::transparent, options.crf);
      plan.ffmpeg = find_ffmpeg(options.ffmpeg);
      break;
#endif
  }
  return plan;
}

OutputTarget output_for(const OutputPlan& plan, const std::string& input) {
  if (!plan.folder) {
    return {plan.kind, plan.output, plan.video, plan.ffmpeg};
  }
  const auto named = std::find_if(plan.names.begin(), plan.names.end(),
                                  [&](const auto& entry) { return entry.first == input; });
  const std::string stem =
      named != plan.names.end() ? named->second : fs::path(input).stem().string();
  const fs::path folder(plan.output);
  if (plan.kind == OutputKind::png_sequence) {
    // A percent sign of the log's name stays a percent sign.
    return {plan.kind, (folder / (escaped_percent(stem) + "_%05d.png")).string(), std::nullopt, ""};
  }
  return {plan.kind, (folder / (stem + "." + plan.folder_type)).string(), plan.video, plan.ffmpeg};
}

bool same_file(const std::string& output, const std::string& input) {
  std::error_code error;
  if (fs::exists(output, error) && fs::exists(input, error)) {
    return fs::equivalent(output, input, error) && !error;
  }
  // A name not made yet is the input's only by its path, made whole first:
  // a relative path none of which exists would stay as it is written.
  const fs::path resolved_output = fs::weakly_canonical(fs::absolute(output, error), error);
  if (error) {
    return false;
  }
  const fs::path resolved_input = fs::weakly_canonical(fs::absolute(input, error), error);
  return !error && resolved_output == resolved_input;
}

}  // namespace davrinex::exporter
