#include "export/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <sstream>

#include "export/cli/frame_rate.h"
#include "export/cli/onto_options.h"
#include "export/cli/option_reads.h"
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

Rgba colour_option(const std::string& option, const std::string& text) {
  const std::optional<Rgba> colour = parse_colour(text);
  if (!colour) {
    throw UsageError(option + ": \"" + text + "\" is no colour; give #RRGGBB or #RRGGBBAA");
  }
  return *colour;
}

// The turns of the reads and checks made once CLI11 has parsed the command
// line and made its own checks: a command with several bad options is
// told of the first in this order.
enum class Turn {
  reverse,
  times,  // --from and --to, then the one before the other
  period,
  fps,
  scale,
  range,
  onto,        // --onto with its options, and what it allows of the others
  background,  // whose default --onto changes
  colours,
  size,     // --width beside --onto and --scale
  looks,    // what this build draws
  ffmpeg,   // and what it runs
  opacity,  // --opacity without --onto: the sticks style's
};

using Reads = OptionReads<Options, Turn>;

void add_input_options(CLI::App& app, Options& o) {
  app.add_option("logs", o.inputs, "stick logs to render")->required();
}

void add_output_options(CLI::App& app, Options& o) {
  app.add_option("-o,--output", o.output,
                 "a video (.mp4 .webm .mov .mkv), a PNG sequence (frame_%05d.png), a folder "
                 "(one output per log) or - for raw RGBA frames on standard output");
  app.add_option("--format", o.folder_type,
                 "the type of each output in a folder: mp4, webm, mov, "
                 "mkv or png")
      ->check(CLI::IsMember({"mp4", "webm", "mov", "mkv", "png"}))
      ->capture_default_str();
  app.add_flag("--force", o.force, "replace existing outputs");
}

// Which column is which axis, and which axes are reversed.
void add_mapping_options(CLI::App& app, Reads& reads, Options& o) {
  // Nick and gas by the names pilots also know them by.
  constexpr const char* kOtherNames[kChannelCount] = {"", ",--pitch", "", ",--throttle"};
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    app.add_option_function<std::string>(
        "--" + std::string(kChannelNames[c]) + kOtherNames[c],
        [&o, c](const std::string& column) { o.overrides.columns[c] = column; },
        "column of " + std::string(channel_name(Channel(c))) +
            ": a header name, or its index counted from 0");
  }
  CLI::Option* reverse = reads.add_text(
      app, "--reverse", "", "reverse these axes, e.g. roll,gas (none else)", Unset::skip,
      [](const std::string& list, Options& options) {
        options.overrides.reversed = reversed_axes(list);
      },
      Turn::reverse);
  CLI::Option* no_reverse = app.add_flag_callback(
      "--no-reverse", [&o] { o.overrides.reversed = std::array<bool, kChannelCount>{}; },
      "reverse no axis");
  reverse->excludes(no_reverse);
  app.add_flag("--print-mapping", o.print_mapping, "show the mapping of each log and stop");
}

// Where the records lie in time and which of them become frames.
void add_timing_options(CLI::App& app, Reads& reads, Options& o) {
  CLI::Option* period =
      reads
          .add_text(
              app, "--period", "100",
              "milliseconds from one record to the next, or auto: the median step of the "
              "log's Time column (hh:mm:ss.mmm)",
              Unset::read_start,
              [](const std::string& text, Options& options) {
                if (text == "auto") {
                  options.period_auto = true;
                } else {
                  options.period_ms = period_option(text);
                }
              },
              Turn::period)
          ->capture_default_str();
  CLI::Option* timing =
      add_choice(app, "--timing", o.timing, {{"uniform", Timing::uniform}, {"log", Timing::log}},
                 "uniform: records at equal steps of the period; log: each record at its own "
                 "time stamp of the Time column (for a comma log whose Time column gives a step, "
                 "unless --period is given)");
  // Whether the user chose the timing: a comma log with times is placed at
  // them only when neither option is given.
  reads.add_check(
      [period, timing](Options& options) {
        options.period_given = period->count() > 0;
        options.timing_given = timing->count() > 0;
      },
      Turn::period);
  reads
      .add_text(
          app, "--fps", "30",
          "frames per second, 1 to 1000: whole (30), decimal (59.94) or a fraction "
          "(60000/1001)",
          Unset::read_start,
          [](const std::string& text, Options& options) { options.fps = fps_option(text); },
          Turn::fps)
      ->capture_default_str();
  reads.add_text(
      app, "--from", "", "start time: seconds or mm:ss,d as the window shows it", Unset::skip,
      [](const std::string& text, Options& options) {
        options.from_ms = time_option("--from", text);
      },
      Turn::times);
  reads.add_text(
      app, "--to", "", "end time: seconds or mm:ss,d as the window shows it", Unset::skip,
      [](const std::string& text, Options& options) { options.to_ms = time_option("--to", text); },
      Turn::times);
  reads.add_check(
      [](Options& options) {
        if (options.from_ms && options.to_ms && *options.from_ms >= *options.to_ms) {
          throw UsageError("--from must lie before --to");
        }
      },
      Turn::times);
  add_choice(app, "--interpolate", o.interpolation,
             {{"none", Interpolation::none}, {"linear", Interpolation::linear}},
             "none: the record in force, as the window; linear: smooth between records");
}

// What is behind the knobs, and the whole scale they are drawn at.
void add_look_options(CLI::App& app, Reads& reads) {
  CLI::Option* background =
      reads
          .add_text(
              app, "--background", "picture", "picture, transparent or #RRGGBB", Unset::read_start,
              [](const std::string& text, Options& options) {
                const std::optional<Background> parsed = parse_background(text);
                if (!parsed) {
                  throw UsageError("--background: \"" + text +
                                   "\" is none of picture, transparent or #RRGGBB");
                }
                options.background = *parsed;
              },
              Turn::background)
          ->capture_default_str();
  reads.add_check(
      [background](Options& options) {
        if (options.onto && background->count() == 0) {
          // The knobs alone over the video.
          options.background = Background{BackgroundKind::transparent, {}};
        }
      },
      Turn::background);
  reads
      .add_text(
          app, "--scale", "1", "whole scale of the view, 1 to 8", Unset::read_start,
          [](const std::string& text, Options& options) { options.scale = scale_option(text); },
          Turn::scale)
      ->capture_default_str();
}

void add_encoder_options(CLI::App& app, Options& o) {
  app.add_option("--codec", o.codec, "FFmpeg encoder instead of the type's own");
  app.add_option("--crf", o.crf, "constant quality of the encoder (lower is better)")
      ->check(CLI::Range(0, 63));
}

// How the run goes and what it says.
void add_run_options(CLI::App& app, Options& o) {
  app.add_option("-j,--jobs", o.jobs, "rendering threads")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  app.add_flag("-q,--quiet", o.quiet, "no progress nor mapping lines, only errors and warnings");
  app.add_flag("--verbose", o.verbose, "FFmpeg's own messages as well");
}

// The values at the ends of every axis's travel.
void add_range_option(CLI::App& app, Reads& reads) {
  reads.add_text(
      app, "--range", "",
      "MIN:MAX, the values at the two ends of every stick's travel, or window: the "
      "window's scale (default: per column, 988:2012 for CHn(us), -1024:1024 for Ail "
      "Ele Rud Thr, else the window's)",
      Unset::skip,
      [](const std::string& text, Options& options) { options.range = range_option(text); },
      Turn::range);
}

// How frames that repeat the one before are written.
void add_repeat_options(CLI::App& app, Options& o) {
  app.add_flag("--vfr", o.vfr,
               "videos at a variable frame rate: a frame that repeats the one before is not "
               "written, the one before lasts longer");
  app.add_flag("--copy-repeats", o.copy_repeats,
               "PNG sequences: a frame that repeats the one before is a copy of its file, not a "
               "hard link to it");
}

// The look of the frames: the window's knobs, or the sticks style and how
// it draws.
void add_sticks_options(CLI::App& app, Reads& reads, Options& o) {
#ifdef DAVRINEX_EXPORT_LOOKS
  constexpr const char* kOntoStyle = " (the default with --onto)";
#else
  constexpr const char* kOntoStyle = "";  // the window's look everywhere
#endif
  add_choice(app, "--style", o.style, {{"window", Style::window}, {"sticks", Style::sticks}},
             std::string("window: the window's knobs; sticks: gimbal frames, travel limits, "
                         "dots and trails") +
                 kOntoStyle);
  add_choice(app, "--layout", o.layout, {{"mode2", Layout::mode2}, {"mode1", Layout::mode1}},
             "mode2: yaw and gas on the left stick, as the window; mode1: yaw and nick");
  add_choice(app, "--frame", o.sticks.shape,
             {{"square", GimbalShape::square}, {"circle", GimbalShape::circle}},
             "sticks: the gimbal frame, square or circle");
  app.add_option("--trail", o.sticks.trail_seconds,
                 "sticks: seconds of fading trail behind each stick, 0 for none")
      ->check(CLI::Range(0.0, 10.0))
      ->capture_default_str();
  reads
      .add_text(
          app, "--color", "#ffffff", "sticks: colour of frames and dots, #RRGGBB or #RRGGBBAA",
          Unset::read_start,
          [](const std::string& text, Options& options) {
            options.sticks.colour = colour_option("--color", text);
          },
          Turn::colours)
      ->capture_default_str();
  reads
      .add_text(
          app, "--trail-color", "#ffbe28", "sticks: colour of the trails", Unset::read_start,
          [](const std::string& text, Options& options) {
            options.sticks.trail_colour = colour_option("--trail-color", text);
          },
          Turn::colours)
      ->capture_default_str();
  app.add_option("--line-width", o.sticks.line_width,
                 "sticks: line width in pixels of the 637-pixel view (grows with the size)")
      ->check(CLI::Range(0.25, 20.0))
      ->capture_default_str();
  add_choice(
      app, "--values", o.sticks.values,
      {{"none", ValueText::none}, {"mapped", ValueText::mapped}, {"percent", ValueText::percent}},
      "sticks: numbers under each gimbal: none, mapped (-110..110) or percent");
}

// Frames of any width, drawn at that size: the other way to size them
// than --scale.
void add_width_option(CLI::App& app, Reads& reads, Options& o) {
  app.add_option("--width", o.width,
                 "frame width in pixels, drawn at that size with smooth edges (instead of "
                 "--scale)")
      ->check(CLI::Range(16, 7680));
  reads.add_check(
      [&app](Options& options) {
        // On a video the overlay's width is a share of the video's or pixels.
        if (options.onto && options.width) {
          throw UsageError("--width: with --onto the overlay's width is given with --size");
        }
        if (options.width && app.count("--scale") > 0) {
          throw UsageError("--width and --scale both give the size: give one of them");
        }
      },
      Turn::size);
#ifndef DAVRINEX_EXPORT_LOOKS
  reads.add_check(
      [](Options& options) {
        if (options.style == Style::sticks || options.width) {
          throw UsageError(std::string(options.width ? "--width" : "--style sticks") +
                           ": this build draws only the window's look at whole scales (--scale); "
                           "the other looks need cairo, which the Windows build lacks");
        }
      },
      Turn::looks);
#endif
}

// --onto and its options, read once the rest of the command line is known,
// and --opacity without --onto.
void add_composite_options(CLI::App& app, Reads& reads, OntoArgs& onto) {
  add_onto_options(app, onto);
  reads.add_check(
      [&app, &onto](Options& options) {
        options.onto = read_onto_options(
            app, onto, {options.inputs, options.output, options.crf, options.print_mapping});
      },
      Turn::onto);
  // On a video the sticks style reads best, sized to the video (a third
  // of its width) rather than to the window's 637 pixels. The window's
  // look keeps its own size, the view at --scale, drawn crisp by the
  // rasteriser; the Windows build draws only that look.
  reads.add_check(
      [&app](Options& options) {
        if (!options.onto) {
          return;
        }
#ifdef DAVRINEX_EXPORT_LOOKS
        if (app.count("--style") == 0) {
          options.style = Style::sticks;
        }
#endif
        if (options.style == Style::sticks && !options.onto->width && app.count("--scale") == 0) {
          options.onto->width = OverlayWidth{kOntoSizePercent, true};
        }
      },
      Turn::onto);
  // --opacity is the overlay's: on the video with --onto, else of
  // everything the sticks style draws.
  reads.add_check(
      [&app, &onto](Options& options) {
        if (!options.onto && app.count("--opacity") > 0) {
          if (options.style != Style::sticks) {
            throw UsageError("--opacity: goes with --onto or --style sticks");
          }
          options.sticks.opacity = read_opacity(onto.opacity);
        }
      },
      Turn::opacity);
}

// The Windows build's FFmpeg program.
void add_ffmpeg_option(CLI::App& app, [[maybe_unused]] Reads& reads, Options& o) {
  app.add_option("--ffmpeg", o.ffmpeg,
                 "Windows: FFmpeg's ffmpeg.exe, which writes the videos (default: the one beside "
                 "davrinex-export.exe, else on PATH)");
#ifdef DAVRINEX_EXPORT_VIDEO
  reads.add_check(
      [](Options& options) {
        if (options.ffmpeg) {
          throw UsageError(
              "--ffmpeg: this build writes videos with FFmpeg's libraries and runs no ffmpeg "
              "program");
        }
      },
      Turn::ffmpeg);
#endif
}

// No log is replaced by its own output or another's: a video or a folder
// of them named as a log given is refused, with --force too. (Raw frames go
// to standard output, and a PNG sequence's numbered names are no log's;
// --onto checks its own output.)
void check_logs_kept(const Options& o, const OutputPlan& outputs) {
  if (o.print_mapping || o.onto || outputs.kind != OutputKind::video) {
    return;
  }
  for (const std::string& input : o.inputs) {
    const std::string output = output_for(outputs, input).path;
    for (const std::string& log : o.inputs) {
      if (same_file(output, log)) {
        throw UsageError("-o " + o.output + ": " +
                         (outputs.folder ? output + ", the output of " + input + "," : "that") +
                         " is the log " + log + "; the output would replace it");
      }
    }
  }
}

// Where the frames go; nothing is planned for the mappings alone nor for a
// composite, whose output --onto checks.
OutputPlan output_plan(const Options& o) {
  OutputPlan outputs;
  if (!o.print_mapping && !o.onto) {
    if (o.output.empty()) {
      throw UsageError("no output: give one with -o");
    }
    outputs = plan_outputs(o);
  }
#ifndef DAVRINEX_EXPORT_VIDEO
  // Windows: FFmpeg's program decodes and encodes the video.
  if (o.onto && !o.print_mapping) {
    outputs.ffmpeg = find_ffmpeg(o.ffmpeg);
  }
#endif
  return outputs;
}

CommandLine usage_error(const std::string& message) {
  CommandLine result;
  result.status = kExitUsage;
  result.err_text =
      std::string(kProgramName) + ": " + message + "\nRun with --help for more information.\n";
  return result;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv, int default_jobs) {
  CLI::App app{
      "Composite a log onto a flight video: davrinex-export LOG --onto VIDEO -o OUT.mp4\n"
      "Or render stick logs to overlay videos or image sequences: the two knobs of the "
      "Davrinex window, over its transmitter picture, a colour or nothing.",
      std::string(kProgramName)};
  app.footer(
      "Examples:\n"
      "  davrinex-export flight.csv --onto dvr.mp4 -o flight-sticks.mp4\n"
      "  davrinex-export flight.csv --onto dvr.mp4 -o out.mp4 --offset 12.4 --size 40%\n"
      "  davrinex-export flight.csv --onto dvr.mp4 -o knobs.mp4 --style window --margin 0\n"
      "  davrinex-export flight.csv -o frames/frame_%05d.png --background transparent");
  app.get_formatter()->column_width(34);
  // A path such as /work/log.csv is a path, on Windows too, not an option.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string(kProgramName) + " " + DAVRINEX_VERSION,
                       "print the program's name and version and exit");

  // In the order of the help; the reads and checks have turns of their own.
  Options o;
  o.jobs = default_jobs;
  Reads reads;
  OntoArgs onto;
  add_input_options(app, o);
  add_output_options(app, o);
  add_mapping_options(app, reads, o);
  add_timing_options(app, reads, o);
  add_look_options(app, reads);
  add_encoder_options(app, o);
  add_run_options(app, o);
  add_range_option(app, reads);
  add_repeat_options(app, o);
  add_sticks_options(app, reads, o);
  add_width_option(app, reads, o);
  add_composite_options(app, reads, onto);
  add_ffmpeg_option(app, reads, o);

  CommandLine result;
  try {
    app.parse(argc, argv);
    reads.run(o);
    result.outputs = output_plan(o);
    check_logs_kept(o, result.outputs);
  } catch (const CLI::CallForHelp&) {
    result.out_text = app.help();
    return result;
  } catch (const CLI::CallForVersion& version) {
    result.out_text = std::string(version.what()) + "\n";
    return result;
  } catch (const std::exception& error) {  // CLI11's usage errors, and ours
    return usage_error(error.what());
  }
  result.options = std::move(o);
  return result;
}

}  // namespace davrinex::exporter
