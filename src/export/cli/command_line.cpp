#include "export/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <sstream>

#include "export/cli/frame_rate.h"
#include "export/cli/onto_options.h"
#include "export/cli/option_values.h"
#include "export/cli/time_arg.h"
#include "export/log/mapping_steps.h"
#include "stick_log/record.h"

namespace davrinex::exporter {
namespace {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::int64_t time_option(const std::string& option, const std::string& text) {
  const auto ms = parse_time_ms(text);
  if (ms) {
    return *ms;
  }
  const std::string head = option + ": \"" + text + "\" ";
  switch (time_problem(text)) {
    case TimeProblem::too_large:
      throw UsageError(head + "is too large: seconds and minutes go up to " +
                       std::to_string(kMaxTimeNumber) + ", far beyond any log");
    case TimeProblem::seconds_beyond:
      throw UsageError(head +
                       "has 60 seconds or more after its minutes; the seconds of minutes and "
                       "seconds stay below 60 (01:15,3)");
    case TimeProblem::none:
    case TimeProblem::no_time:
      break;
  }
  throw UsageError(head + "is no time; give seconds (75.3) or minutes and seconds (01:15,3)");
}

// Whole milliseconds from 1 to an hour.
std::uint32_t period_option(const std::string& text) {
  std::uint32_t ms = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, ms);
  if (text.empty() || ec != std::errc() || ptr != end || ms < 1 || ms > 3'600'000) {
    throw UsageError("--period: \"" + text +
                     "\" is neither auto nor whole milliseconds from 1 to 3600000");
  }
  return ms;
}

FrameRate fps_option(const std::string& text) {
  const auto rate = parse_frame_rate(text);
  if (!rate) {
    throw UsageError("--fps: \"" + text +
                     "\" is no frame rate; give frames per second from 1 to 1000: a whole number "
                     "(30), a decimal (59.94) or a fraction (60000/1001)");
  }
  return *rate;
}

double opacity_option(const std::string& text) {
  const std::optional<double> opacity = parse_opacity(text);
  if (!opacity) {
    throw UsageError("--opacity: \"" + text + "\" is no number from 0 to 1");
  }
  return *opacity;
}

int scale_option(const std::string& text) {
  int scale = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, scale);
  if (text.empty() || ec != std::errc() || ptr != end || scale < 1 || scale > kMaxScale) {
    throw UsageError("--scale: \"" + text + "\" is no whole number from 1 to " +
                     std::to_string(kMaxScale) +
                     "; the view is drawn at whole multiples of its size (2: 1274 x 420)");
  }
  return scale;
}

std::optional<std::int32_t> range_end(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

// "window" or "LOW:HIGH", whole numbers with LOW below HIGH.
ValueScale range_option(const std::string& text) {
  if (text == "window") {
    return {};
  }
  const std::size_t colon = text.find(':');
  const std::string_view whole(text);
  const auto low = range_end(whole.substr(0, colon));
  const auto high = colon == std::string::npos ? std::nullopt : range_end(whole.substr(colon + 1));
  if (!low || !high || *low >= *high) {
    throw UsageError("--range: \"" + text +
                     "\" is neither window nor MIN:MAX, the whole values at the two ends of "
                     "travel with MIN below MAX (988:2012)");
  }
  return {ValueScale::Kind::range, *low, *high};
}

std::array<bool, kChannelCount> reversed_axes(const std::string& list) {
  std::array<bool, kChannelCount> reversed{};
  std::istringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    const auto channel = channel_from_name(name);
    if (!channel) {
      throw UsageError("--reverse: \"" + name + "\" is no axis; the axes are roll, nick, yaw, gas");
    }
    reversed[static_cast<std::size_t>(*channel)] = true;
  }
  return reversed;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv, int default_jobs) {
  CLI::App app{
      "Renders stick logs to overlay videos or image sequences: the two knobs of the Davrinex "
      "window, over its transmitter picture, a colour or nothing.",
      std::string(kProgramName)};
  app.get_formatter()->column_width(34);
  // A path such as /work/log.csv is a path, on Windows too, not an option.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string(kProgramName) + " " + DAVRINEX_VERSION,
                       "print the program's name and version and exit");

  Options o;
  o.jobs = default_jobs;
  std::string from;
  std::string to;
  std::string reverse;
  std::string interpolation = "none";
  std::string background = "picture";
  std::string period = "100";
  std::string timing = "uniform";
  std::string fps = "30";
  std::string scale = "1";
  std::string range;
  bool no_reverse = false;
  std::array<std::string, kChannelCount> columns;

  app.add_option("logs", o.inputs, "stick logs to render")->required();
  app.add_option("-o,--output", o.output,
                 "a video (.mp4 .webm .mov .mkv), a PNG sequence (frame_%05d.png), a folder "
                 "(one output per log) or - for raw RGBA frames on standard output");
  app.add_option("--format", o.folder_type,
                 "the type of each output in a folder: mp4, webm, mov, "
                 "mkv or png")
      ->check(CLI::IsMember({"mp4", "webm", "mov", "mkv", "png"}))
      ->capture_default_str();
  app.add_flag("--force", o.force, "replace existing outputs");
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    app.add_option("--" + std::string(kChannelNames[c]), columns[c],
                   "column of " + std::string(channel_name(Channel(c))) +
                       ": a header name, or its index counted from 0");
  }
  CLI::Option* reverse_option =
      app.add_option("--reverse", reverse, "reverse these axes, e.g. roll,gas (none else)");
  CLI::Option* no_reverse_option = app.add_flag("--no-reverse", no_reverse, "reverse no axis");
  reverse_option->excludes(no_reverse_option);
  app.add_flag("--print-mapping", o.print_mapping, "show the mapping of each log and stop");
  app.add_option("--period", period,
                 "milliseconds from one record to the next, or auto: the median step of the "
                 "log's Time column (hh:mm:ss.mmm)")
      ->capture_default_str();
  app.add_option("--timing", timing,
                 "uniform: records at equal steps of the period; log: each record at its own "
                 "time stamp of the Time column")
      ->check(CLI::IsMember({"uniform", "log"}))
      ->capture_default_str();
  app.add_option("--fps", fps,
                 "frames per second, 1 to 1000: whole (30), decimal (59.94) or a fraction "
                 "(60000/1001)")
      ->capture_default_str();
  app.add_option("--from", from, "start time: seconds or mm:ss,d as the window shows it");
  app.add_option("--to", to, "end time: seconds or mm:ss,d as the window shows it");
  app.add_option("--interpolate", interpolation,
                 "none: the record in force, as the window; linear: smooth between records")
      ->check(CLI::IsMember({"none", "linear"}))
      ->capture_default_str();
  app.add_option("--background", background, "picture, transparent or #RRGGBB")
      ->capture_default_str();
  app.add_option("--scale", scale, "whole scale of the view, 1 to 8")->capture_default_str();
  app.add_option("--codec", o.codec, "FFmpeg encoder instead of the type's own");
  app.add_option("--crf", o.crf, "constant quality of the encoder (lower is better)")
      ->check(CLI::Range(0, 63));
  app.add_option("-j,--jobs", o.jobs, "rendering threads")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  app.add_flag("-q,--quiet", o.quiet, "no progress nor mapping lines, only errors and warnings");
  app.add_flag("--verbose", o.verbose, "FFmpeg's own messages as well");
  app.add_option("--range", range,
                 "MIN:MAX, the values at the two ends of every stick's travel, or window: the "
                 "window's scale (default: per column, 988:2012 for CHn(us), -1024:1024 for Ail "
                 "Ele Rud Thr, else the window's)");
  app.add_flag("--vfr", o.vfr,
               "videos at a variable frame rate: a frame that repeats the one before is not "
               "written, the one before lasts longer");
  app.add_flag("--copy-repeats", o.copy_repeats,
               "PNG sequences: a frame that repeats the one before is a copy of its file, not a "
               "hard link to it");
  std::string style = "window";
  std::string layout = "mode2";
  std::string shape = "square";
  std::string values = "none";
  std::string colour = "#ffffff";
  std::string trail_colour = "#ffbe28";
  app.add_option("--style", style,
                 "window: the window's knobs; sticks: gimbal frames, travel limits, dots and "
                 "trails")
      ->check(CLI::IsMember({"window", "sticks"}))
      ->capture_default_str();
  app.add_option("--layout", layout,
                 "mode2: yaw and gas on the left stick, as the window; mode1: yaw and nick")
      ->check(CLI::IsMember({"mode2", "mode1"}))
      ->capture_default_str();
  app.add_option("--frame", shape, "sticks: the gimbal frame, square or circle")
      ->check(CLI::IsMember({"square", "circle"}))
      ->capture_default_str();
  app.add_option("--trail", o.sticks.trail_seconds,
                 "sticks: seconds of fading trail behind each stick, 0 for none")
      ->check(CLI::Range(0.0, 10.0))
      ->capture_default_str();
  app.add_option("--color", colour, "sticks: colour of frames and dots, #RRGGBB or #RRGGBBAA")
      ->capture_default_str();
  app.add_option("--trail-color", trail_colour, "sticks: colour of the trails")
      ->capture_default_str();
  app.add_option("--line-width", o.sticks.line_width,
                 "sticks: line width in pixels of the 637-pixel view (grows with the size)")
      ->check(CLI::Range(0.25, 20.0))
      ->capture_default_str();
  app.add_option("--values", values,
                 "sticks: numbers under each gimbal: none, mapped (-110..110) or percent")
      ->check(CLI::IsMember({"none", "mapped", "percent"}))
      ->capture_default_str();
  app.add_option("--width", o.width,
                 "frame width in pixels, drawn at that size with smooth edges (instead of "
                 "--scale)")
      ->check(CLI::Range(16, 7680));
  OntoArgs onto_args;
  add_onto_options(app, onto_args);
  app.add_option("--ffmpeg", o.ffmpeg,
                 "Windows: FFmpeg's ffmpeg.exe, which writes the videos (default: the one beside "
                 "davrinex-export.exe, else on PATH)");

  CommandLine result;
  try {
    app.parse(argc, argv);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      if (app.count("--" + std::string(kChannelNames[c])) > 0) {
        o.overrides.columns[c] = columns[c];
      }
    }
    if (!reverse.empty() || app.count("--reverse") > 0) {
      o.overrides.reversed = reversed_axes(reverse);
    }
    if (no_reverse) {
      o.overrides.reversed = std::array<bool, kChannelCount>{};
    }
    if (app.count("--from") > 0) {
      o.from_ms = time_option("--from", from);
    }
    if (app.count("--to") > 0) {
      o.to_ms = time_option("--to", to);
    }
    if (o.from_ms && o.to_ms && *o.from_ms >= *o.to_ms) {
      throw UsageError("--from must lie before --to");
    }
    if (period == "auto") {
      o.period_auto = true;
    } else {
      o.period_ms = period_option(period);
    }
    o.fps = fps_option(fps);
    o.scale = scale_option(scale);
    if (app.count("--range") > 0) {
      o.range = range_option(range);
    }
    o.timing = timing == "log" ? Timing::log : Timing::uniform;
    o.interpolation = interpolation == "linear" ? Interpolation::linear : Interpolation::none;
    o.onto = read_onto_options(app, onto_args, {o.inputs, o.output, o.crf, o.print_mapping});
    if (o.onto && app.count("--background") == 0) {
      background = "transparent";  // the knobs alone over the video
    }
    const auto parsed_background = parse_background(background);
    if (!parsed_background) {
      throw UsageError("--background: \"" + background +
                       "\" is none of picture, transparent or #RRGGBB");
    }
    o.background = *parsed_background;
    o.style = style == "sticks" ? Style::sticks : Style::window;
    o.layout = layout == "mode1" ? Layout::mode1 : Layout::mode2;
    o.sticks.shape = shape == "circle" ? GimbalShape::circle : GimbalShape::square;
    o.sticks.values = values == "mapped"    ? ValueText::mapped
                      : values == "percent" ? ValueText::percent
                                            : ValueText::none;
    const auto parsed_colour = parse_colour(colour);
    const auto parsed_trail_colour = parse_colour(trail_colour);
    if (!parsed_colour || !parsed_trail_colour) {
      throw UsageError(std::string(parsed_colour ? "--trail-color" : "--color") + ": \"" +
                       (parsed_colour ? trail_colour : colour) +
                       "\" is no colour; give #RRGGBB or #RRGGBBAA");
    }
    o.sticks.colour = *parsed_colour;
    o.sticks.trail_colour = *parsed_trail_colour;
    // On a video the overlay's width is a share of the video's or pixels.
    if (o.onto && o.width) {
      throw UsageError("--width: with --onto the overlay's width is given with --size");
    }
    if (o.width && app.count("--scale") > 0) {
      throw UsageError("--width and --scale both give the size: give one of them");
    }
#ifndef DAVRINEX_EXPORT_LOOKS
    if (o.style == Style::sticks || o.width) {
      throw UsageError(std::string(o.width ? "--width" : "--style sticks") +
                       ": this build draws only the window's look at whole scales (--scale); "
                       "the other looks need cairo, which the Windows build lacks");
    }
#endif
#ifdef DAVRINEX_EXPORT_VIDEO
    if (o.ffmpeg) {
      throw UsageError(
          "--ffmpeg: this build writes videos with FFmpeg's libraries and runs no ffmpeg program");
    }
#endif
    // --opacity is the overlay's: on the video with --onto, else of
    // everything the sticks style draws.
    if (!o.onto && app.count("--opacity") > 0) {
      if (o.style != Style::sticks) {
        throw UsageError("--opacity: goes with --onto or --style sticks");
      }
      o.sticks.opacity = opacity_option(onto_args.opacity);
    }
    if (!o.print_mapping && !o.onto) {
      if (o.output.empty()) {
        throw UsageError("no output: give one with -o");
      }
      result.outputs = plan_outputs(o);
    }
#ifndef DAVRINEX_EXPORT_VIDEO
    // Windows: FFmpeg's program decodes and encodes the video.
    if (o.onto && !o.print_mapping) {
      result.outputs.ffmpeg = find_ffmpeg(o.ffmpeg);
    }
#endif
  } catch (const CLI::CallForHelp&) {
    result.out_text = app.help();
    return result;
  } catch (const CLI::CallForVersion& version) {
    result.out_text = std::string(version.what()) + "\n";
    return result;
  } catch (const CLI::ParseError& error) {
    result.status = kExitUsage;
    result.err_text = std::string(kProgramName) + ": " + error.what() +
                      "\nRun with --help for more information.\n";
    return result;
  } catch (const std::exception& error) {
    result.status = kExitUsage;
    result.err_text = std::string(kProgramName) + ": " + error.what() +
                      "\nRun with --help for more information.\n";
    return result;
  }
  result.options = std::move(o);
  return result;
}

}  // namespace davrinex::exporter
