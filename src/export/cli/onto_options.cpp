/*
 * Declares the options of --onto and, once CLI11 has parsed them, turns them into OntoSettings or
 * a usage error. Declaring an option also queues a read of its text, either for the placement or
 * for the clocks, while choices and flags are stored during parsing. Reading first refuses options
 * that do not go together, then checks the output and that no input would be replaced, and only
 * then runs the placement reads. The clocks' reads come last, and only when no --offset is given.
 * The caller must therefore add the options, parse, and read, in that order, with the same app and
 * args.
 */
#include "export/cli/onto_options.h"

#include "export/cli/option_values.h"
#include "export/output/output_plan.h"
#include "export/video/kinds.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <filesystem>
#include <stdexcept>

#ifdef DAVRINEX_EXPORT_VIDEO
#include "export/sync/clock/log_clock.h"
#include "export/video/encoder.h"
#endif

namespace davrinex::exporter {
namespace {

// The options that only mean something with --onto, and those that it
// replaces by the video's own, in the order they are told of.
// (--opacity is the sticks style's too: command_line.cpp reads it without
// --onto.)
constexpr const char* kOntoOnly[] = {"--offset",      "--position",   "--margin", "--size",
                                     "--preset",      "--sync",       "--log-tz", "--flight-gap",
                                     "--video-clock", "--print-sync", "--search", "--sync-report"};
// Refused when given, in this order, so a command with both --fps and --codec is told of --fps.
constexpr const char* kNotWithOnto[] = {"--fps", "--from", "--to", "--codec", "--format"};

// Seconds with an optional sign and decimal point, e.g. -12.4.
std::optional<double> seconds_of(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // std::from_chars would also take exponents, inf and nan; the letters refused here keep 1e3 and
  // nan out. A leading plus fails as well, because std::from_chars takes only a minus.
  if (text.empty() || text.size() > 32 || text.find_first_of("eExXpPnNiI") != std::string::npos) {
    return std::nullopt;
  }
  const auto [ptr, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

#ifndef DAVRINEX_EXPORT_VIDEO
// The types FFmpeg's program writes the composite as: the MP4 family's
// H.264 holders (FFmpeg 4.1's Matroska muxer stalls on the copied audio).
bool composite_type(const std::string& output) {
  const std::string type = lower_extension(output);
  return type == ".mp4" || type == ".m4v" || type == ".mov";
}
#endif

// Where the overlay goes on the video, how large and how opaque.
void add_placement_options(CLI::App& app, OntoArgs& args) {
  // These reads give no turn, so they all share the default one and run in the order they are
  // added here: a bad --offset is told of before a bad --position.
  OptionReads<OntoSettings>& reads = args.placement;
  reads.add_text(
      app, "--offset", "0",
      "with --onto: the log's time in seconds at the video's first frame "
      "(negative when the log starts later); without it the clocks give it (not on "
      "Windows)",
      Unset::read_start, [](const std::string& text, OntoSettings& onto) {
        // With Unset::read_start this also runs on the start text "0", so time_map is set to
        // offset 0 even when --offset is not given. Whether it was given is decided by app.count
        // in read_onto_options, not by this value.
        const std::optional<double> offset = seconds_of(text);
        if (!offset) {
          throw std::invalid_argument("--offset: \"" + text + "\" is no number of seconds");
        }
        onto.time_map = TimeMap{*offset, 1.0};
      });
  reads
      .add_text(app, "--position", "bottom-center",
                "with --onto: top-left, top-center, top-right, bottom-left, bottom-center, "
                "bottom-right, center, or X,Y in pixels",
                Unset::read_start,
                [](const std::string& text, OntoSettings& onto) {
                  // The start text bottom-center goes through the same parser as a given one, so
                  // it has to remain a name that parse_position knows.
                  const std::optional<OverlayPosition> position = parse_position(text);
                  if (!position) {
                    throw std::invalid_argument(
                        "--position: \"" + text +
                        "\" is none of top-left, top-center, top-right, bottom-left, "
                        "bottom-center, bottom-right, center or X,Y");
                  }
                  onto.position = *position;
                })
      ->capture_default_str();
  // Without --margin the placement takes a share of the video's height,
  // which only the video's size turns into pixels.
  reads.add_value<int>(app, "--margin", 0,
                       "with --onto: pixels from the edges; default 3% of the video's height",
                       Unset::skip, [](const int& margin, OntoSettings& onto) {
                         if (margin < 0) {
                           throw std::invalid_argument(
                               "--margin: no negative margins; place it with --position X,Y");
                         }
                         onto.margin = margin;
                       });
  reads.add_text(
      app, "--size", "",
      "with --onto: the overlay's width in pixels or as a percentage of the "
      "video's (40%); default 33% for the sticks style, the view at --scale for --style "
      "window or with --scale",
      Unset::skip, [](const std::string& text, OntoSettings& onto) {
        // The result is stored before it is checked. That is harmless, since a failed parse throws
        // and read_onto_options then returns no settings. Without --size this does not run, and
        // the width stays as OntoSettings starts it.
        onto.width = parse_overlay_width(text);
        if (!onto.width) {
          throw std::invalid_argument("--size: \"" + text +
                                      "\" is neither whole pixels (800) nor a percentage (40%)");
        }
      });
  // The text is kept where the sticks style finds it as well.
  app.add_option("--opacity", args.opacity,
                 "the overlay's opacity, 0 to 1: on the video with --onto, else of everything "
                 "--style sticks draws")
      ->capture_default_str();
  // The text lives in args and not in OptionReads, so the read is queued as a check of its own. It
  // holds a reference to args.opacity, and it runs on the start text "1" as well when --opacity is
  // not given.
  reads.add_check(
      [&text = args.opacity](OntoSettings& onto) { onto.opacity = read_opacity(text); });
  reads.add_text(app, "--preset", "", "with --onto: the encoder's preset (default its fast one)",
                 Unset::read_start, [](const std::string& text, OntoSettings& onto) {
                   // The empty start text means no preset was chosen, and onto.preset is then left
                   // as it is.
                   if (!text.empty()) {
                     onto.preset = text;
                   }
                 });
}

// How the log's and the video's clocks, and the video's motion, pair them.
void add_sync_options(CLI::App& app, OntoArgs& args) {
  using Method = SyncSettings::Method;
  // The method is stored while CLI11 parses, before any queued read runs. The reads of --search
  // and --sync-report below rely on this when they test sync.method, wherever --sync stands on the
  // command line.
  add_choice(app, "--sync", args.sync.method,
             {{"auto", Method::automatic}, {"clock", Method::clock}, {"motion", Method::motion}},
             "with --onto: the offset by the log's and the video's clocks refined by the "
             "video's motion (auto, unless --offset is given), by the clocks alone (clock), "
             "or by the motion alone (motion)");
  // These reads run on a copy of args.sync, and only when the clocks pair log and video. Those at
  // ClockTurn::clocks run before those at ClockTurn::search, although --search is added first:
  // with a bad --log-tz and a bad --search, the user is told of --log-tz.
  OptionReads<SyncSettings, ClockTurn>& reads = args.clocks;
  reads
      .add_text(
          app, "--search", "30",
          "with --sync auto: seconds either side of the clocks' offset that the "
          "video's motion is matched within",
          Unset::skip,
          [](const std::string& text, SyncSettings& sync) {
            // Runs only when --search is given, so the start value 30 raises no error with --sync
            // clock or motion. The number is checked before the method: --search 0 with --sync
            // clock is told that 0 is not positive.
            const std::optional<double> search = seconds_of(text);
            if (!search || *search <= 0) {
              throw std::invalid_argument("--search: \"" + text +
                                          "\" is no positive number of seconds");
            }
            if (sync.method != Method::automatic) {
              throw std::invalid_argument(
                  "--search: only with --sync auto, where the video's motion "
                  "refines the clocks' offset");
            }
            sync.search_s = *search;
          },
          ClockTurn::search)
      ->capture_default_str();
  reads.add_text(
      app, "--sync-report", "",
      "with --sync motion or auto: draw the motion's evidence for each video into this PNG "
      "(for a folder of videos, one each, the video's name added)",
      Unset::skip,
      [](const std::string& text, SyncSettings& sync) {
        // Only the clock method is refused, as it measures no motion to draw; both auto and motion
        // may have a report.
        if (sync.method == Method::clock) {
          throw std::invalid_argument(
              "--sync-report: only with --sync motion or auto, where the video's motion is "
              "measured");
        }
        if (lower_extension(text) != ".png") {
          throw std::invalid_argument("--sync-report: \"" + text +
                                      "\" is no PNG file: give a name such as report.png");
        }
        sync.report = text;
      },
      ClockTurn::search);
  reads.add_text(
      app, "--log-tz", "",
      "with --onto: the zone of the log's Date and Time, an IANA name "
      "(Europe/Berlin) or +hh:mm; default the machine's",
      Unset::read_start,
      [](const std::string& text, SyncSettings& sync) {
#ifdef DAVRINEX_EXPORT_VIDEO
        // (The Windows build refuses the clocks before they are read.)
        if (!parse_log_zone(text)) {
          throw std::invalid_argument("--log-tz: \"" + text +
                                      "\" is neither a zone of the zone database (Europe/Berlin) "
                                      "nor an offset such as +02:00");
        }
#endif
        sync.log_tz = text;
      },
      ClockTurn::clocks);
  reads
      .add_text(
          app, "--flight-gap", "10",
          "with --onto: seconds of silence in a log that begin another flight", Unset::read_start,
          [](const std::string& text, SyncSettings& sync) {
            // The start text "10" is read here too, so flight_gap_ms is set from this option
            // whether or not it is given.
            const std::optional<double> gap = seconds_of(text);
            if (!gap || *gap <= 0) {
              throw std::invalid_argument("--flight-gap: \"" + text +
                                          "\" is no positive number of seconds");
            }
            // Seconds become whole milliseconds; adding 0.5 before the cast, which cuts off the
            // fraction, rounds to the nearest. A gap of 1.2346 s is 1234.6 ms and is kept as 1235.
            // The value is positive by the check above, so a half rounds up.
            sync.flight_gap_ms = static_cast<std::int64_t>(*gap * 1000 + 0.5);
          },
          ClockTurn::clocks)
      ->capture_default_str();
  using VideoStamp = SyncSettings::VideoStamp;
  // Stored during parsing like --sync, so it reaches the settings through the copy of args.sync in
  // read_onto_options and needs no queued read.
  add_choice(app, "--video-clock", args.sync.video_stamp,
             {{"start", VideoStamp::start}, {"end", VideoStamp::end}, {"local", VideoStamp::local}},
             "with --onto: whether the video's creation time is its start, its end, or its start "
             "in the --log-tz zone's local time written as UTC (as many action cameras and "
             "drones write it)");
  app.add_flag("--print-sync", args.sync.print,
               "with --onto: print each video with its flight, their times and offset, and stop");
}

// Each of `options` given raises the usage error `why`, the option's name
// before it.
void refuse_given(const CLI::App& app, const auto& options, const std::string& why) {
  // The first option given in the order of the list is the one reported, not the first on the
  // command line. CLI11's count raises an error of its own for a name the app does not have, so
  // each name listed must have been added to the app, including those declared outside
  // add_onto_options.
  for (const char* option : options) {
    if (app.count(option) > 0) {
      throw std::invalid_argument(std::string(option) + why);
    }
  }
}

// Decided once in read_onto_options by whether --offset is given. It settles whether several logs
// or videos are allowed and whether the clocks' reads run.
enum class Pairing {
  by_clocks,  // the clocks, refined by the motion: many logs and videos may be paired
  by_hand,    // --offset: one log onto one video
};

// What this build and --offset leave of the pairing options.
void check_pairing(const CLI::App& app, const OntoArgs& args, Pairing pairing) {
  // Asked of the app because args.sync.method holds a value even when --sync is not given; the
  // value alone cannot tell a chosen auto from the default.
  const bool sync_given = app.count("--sync") > 0;
  const bool search_given = app.count("--search") > 0;
#ifndef DAVRINEX_EXPORT_VIDEO
  // Tested before the general refusal below, which would also catch it, so that --sync motion is
  // told of the motion and not of the clocks.
  if (sync_given && args.sync.method == SyncSettings::Method::motion) {
    throw std::invalid_argument(
        "--sync motion: the Windows build cannot measure the video's motion (it has no "
        "OpenCV); give the offset with --offset");
  }
  // Pairing by clocks is refused even when none of these options is given, so --onto needs
  // --offset in this build. The message names the first that applies of --print-sync, --sync and
  // --search, and --onto when it is only the offset that is lacking.
  if (pairing == Pairing::by_clocks || sync_given || search_given || args.sync.print) {
    throw std::invalid_argument(std::string(args.sync.print ? "--print-sync"
                                            : sync_given    ? "--sync"
                                            : search_given  ? "--search"
                                                            : "--onto") +
                                ": the Windows build cannot pair logs and videos by their clocks "
                                "(it has no zone database); give the offset with --offset");
  }
#endif
  const bool report_given = app.count("--sync-report") > 0;
  // An offset given by hand leaves nothing to search, measure or print, so these four options
  // contradict it. The message names one of them, in the order tested below, even when several are
  // given.
  if (pairing == Pairing::by_hand &&
      (sync_given || search_given || report_given || args.sync.print)) {
    throw std::invalid_argument(std::string(args.sync.print ? "--print-sync"
                                            : sync_given    ? "--sync"
                                            : search_given  ? "--search"
                                                            : "--sync-report") +
                                ": --offset gives the offset by hand; leave out one of them");
  }
}

// Where the composite goes: a video file, or a folder for a folder of
// videos; nothing for the mappings or the pairing alone.
void check_output(const OntoArgs& args, const OntoContext& context, bool video_folder) {
  const std::string& output = context.output;
  const bool makes_nothing = args.sync.print || context.print_mapping;
  // An empty output passes only when nothing is made. The tests of output.back() further down
  // depend on this, since back() must not be called on an empty string.
  if (output.empty() && !makes_nothing) {
    throw std::invalid_argument("no output: give one with -o");
  }
  // Needed because the branch below accepts whatever output a folder of videos has: without this
  // test, several composites would be sent to one file name such as out.mp4.
  if (video_folder && !makes_nothing && !is_folder_output(output)) {
    throw std::invalid_argument("--onto " + args.video +
                                ": a folder of videos makes one output each: give -o a folder, "
                                "such as out/");
  }
  if (video_folder || makes_nothing) {
    // The outputs are named after the videos, or none is made.
  } else if (output == "-" || output.find('%') != std::string::npos || output.back() == '/' ||
             output.back() == '\\' ||
#ifdef DAVRINEX_EXPORT_VIDEO
             !names_video_container(output)
#else
             !composite_type(output)
#endif
  ) {
    throw std::invalid_argument(
#ifdef DAVRINEX_EXPORT_VIDEO
        "--onto writes a video file: give -o a name such as out.mp4, "
        "out.mkv or out.mov, not \"" +
#else
        "--onto writes a video file: give -o a name such as out.mp4, "
        "out.m4v or out.mov, not \"" +
#endif
        output + "\"");
  }
}

// The composite never replaces the video or a log: an output that is one
// of them is refused, with --force too. A folder of videos is composited
// into the output folder under each video's name, so the output folder may
// not be the videos' own, nor hold a log under a video's name.
void check_inputs_kept(const OntoArgs& args, const OntoContext& context, bool video_folder) {
  namespace fs = std::filesystem;
  const std::string& output = context.output;
  if (!video_folder) {
    // The file itself is compared with the output, and a folder of videos with the output folder
    // in the branch below, where a match would put each composite on top of its own source.
    if (same_file(output, args.video)) {
      throw std::invalid_argument("-o " + output +
                                  ": that is the video given to --onto; the composite would "
                                  "replace it");
    }
  } else if (same_file(output, args.video)) {
    throw std::invalid_argument("-o " + output +
                                ": that is the folder of videos given to --onto; each "
                                "composite would replace its video");
  }
  // Passing an error code keeps the filesystem calls from throwing. A path that cannot be examined
  // then counts as no folder or as not existing, and the loop goes on.
  std::error_code no_file;
  for (const std::string& input : context.inputs) {
    if (fs::is_directory(input, no_file)) {
      continue;  // its logs are named .csv, never as a video
    }
    const std::string name = fs::path(input).filename().string();
    // For a folder, a log is at risk only if a video there has the log's file name and the output
    // folder's file of that name is the log itself. With --onto clips, -o out and a log
    // out/f1.mp4, the log is refused if clips/f1.mp4 exists and accepted if it does not. For a
    // single video, the log is compared with the output directly.
    const bool replaced = video_folder ? fs::exists(fs::path(args.video) / name, no_file) &&
                                             same_file((fs::path(output) / name).string(), input)
                                       : same_file(output, input);
    if (replaced) {
      throw std::invalid_argument(
          "-o " + output + ": " +
          (video_folder ? "the composite of the video " + name + " there" : std::string("that")) +
          " is the log " + input + "; the composite would replace it");
    }
  }
}

}  // namespace

// Nothing is checked or converted here. CLI11 and the queued reads keep references into args, so
// args has to outlive both the parsing and read_onto_options. The order of the calls is the order
// of the options in the help.
void add_onto_options(CLI::App& app, OntoArgs& args) {
  app.add_option("--onto", args.video,
                 "composite the overlay onto this flight video, written to -o as one video");
  add_placement_options(app, args);
  add_sync_options(app, args);
}

// Kept apart from the queued read so that a caller without --onto gets the same range and the same
// message.
double read_opacity(const std::string& text) {
  const std::optional<double> opacity = parse_opacity(text);
  if (!opacity) {
    throw std::invalid_argument("--opacity: \"" + text + "\" is no number from 0 to 1");
  }
  return *opacity;
}

std::optional<OntoSettings> read_onto_options(const CLI::App& app, const OntoArgs& args,
                                              const OntoContext& context) {
  // Asked by count and not by args.video being empty, so that an --onto given with an empty name
  // reaches its own error below instead of counting as not given.
  if (app.count("--onto") == 0) {
    refuse_given(app, kOntoOnly, " needs --onto");
    return std::nullopt;
  }
  refuse_given(app, kNotWithOnto, ": --onto keeps the video's own frames, times and encoder");
  // By the clocks unless --offset gives the offset; then the logs and
  // the videos may be many, each video paired with its flight.
  const Pairing pairing = app.count("--offset") > 0 ? Pairing::by_hand : Pairing::by_clocks;
  check_pairing(app, args, pairing);
  // With the error code a path that does not exist is simply no folder, and is treated as a single
  // video; a missing video is not reported here.
  std::error_code no_folder;
  const bool video_folder = std::filesystem::is_directory(args.video, no_folder);
  // A folder counts as several whatever it holds, even a single log, because its contents are not
  // looked at here.
  bool several = context.inputs.size() > 1 || video_folder;
  for (const std::string& input : context.inputs) {
    several = several || std::filesystem::is_directory(input, no_folder);
  }
  if (pairing == Pairing::by_hand && several) {
    throw std::invalid_argument(
        "several logs or videos with --offset: composite one log at a time, or leave out "
        "--offset to pair them by their clocks");
  }
  if (args.video.empty()) {
    throw std::invalid_argument("--onto: no video named");
  }
  check_output(args, context, video_folder);
  // Skipped when nothing is written: no file can be replaced then, and the output may be empty.
  if (!args.sync.print && !context.print_mapping) {
    check_inputs_kept(args, context, video_folder);
  }
  OntoSettings onto;
  onto.video = args.video;
  // The settings are filled only after the combinations and paths have passed, so a command with
  // both a bad output and a bad --position is told of the output.
  args.placement.run(onto);
  onto.crf = context.crf.value_or(kOntoCrf);
  // Tested after the default is filled in, so kOntoCrf must keep to this limit too. Only the upper
  // end is checked here.
  if (onto.crf > 51) {
    throw std::invalid_argument("--crf: at most 51 with --onto");
  }
#ifdef DAVRINEX_EXPORT_VIDEO
  if (pairing == Pairing::by_clocks) {
    // A copy, since args is const here. It brings along the method, the video stamp and the print
    // flag stored during parsing, and the reads then add the rest.
    SyncSettings sync = args.sync;
    args.clocks.run(sync);
    // Comes after the clocks' reads, so a bad --log-tz or --search is told of before this. Several
    // logs or videos stay possible with auto and clock.
    if (sync.method == SyncSettings::Method::motion && several) {
      throw std::invalid_argument(
          "--sync motion: one log onto one video; pair several by their clocks with --sync auto");
    }
    // Set only on this path; with --offset, onto.sync is left as it starts and the time map from
    // the placement reads holds the offset.
    onto.sync = sync;
  }
#endif
  return onto;
}

}  // namespace davrinex::exporter
