#include "export/cli/onto_options.h"

#include "export/cli/option_values.h"
#include "export/output/output_plan.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <filesystem>
#include <stdexcept>

#ifdef DAVRINEX_EXPORT_VIDEO
#include "export/sync/clock/log_clock.h"
#include "export/video/encoder.h"
#else
#include "export/video/kinds.h"
#endif

namespace davrinex::exporter {
namespace {

// The options that only mean something with --onto, and those that it
// replaces by the video's own.
// (--opacity is the sticks style's too: options.cpp reads it without --onto.)
constexpr const char* kOntoOnly[] = {"--offset",      "--position",   "--margin", "--size",
                                     "--preset",      "--sync",       "--log-tz", "--flight-gap",
                                     "--video-clock", "--print-sync", "--search"};
constexpr const char* kNotWithOnto[] = {"--fps", "--from", "--to", "--codec", "--format"};

// Seconds with an optional sign and decimal point, e.g. -12.4.
std::optional<double> seconds_of(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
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

}  // namespace

void add_onto_options(CLI::App& app, OntoArgs& args) {
  app.add_option("--onto", args.video,
                 "composite the overlay onto this flight video, written to -o as one video");
  app.add_option("--offset", args.offset,
                 "with --onto: the log's time in seconds at the video's first frame "
                 "(negative when the log starts later)")
      ->capture_default_str();
  app.add_option("--position", args.position,
                 "with --onto: top-left, top-center, top-right, bottom-left, bottom-center, "
                 "bottom-right, center, or X,Y in pixels")
      ->capture_default_str();
  app.add_option("--margin", args.margin, "with --onto: pixels from the edges")
      ->capture_default_str();
  app.add_option("--size", args.size,
                 "with --onto: the overlay's width in pixels or as a percentage of the "
                 "video's (40%); default the view at --scale");
  app.add_option("--opacity", args.opacity,
                 "the overlay's opacity, 0 to 1: on the video with --onto, else of everything "
                 "--style sticks draws")
      ->capture_default_str();
  app.add_option("--preset", args.preset,
                 "with --onto: the encoder's preset (default its fast one)");
  app.add_option("--sync", args.sync,
                 "with --onto: the offset by the log's and the video's clocks refined by the "
                 "video's motion (auto, unless --offset is given), by the clocks alone (clock), "
                 "or by the motion alone (motion)")
      ->check(CLI::IsMember({"auto", "clock", "motion"}))
      ->capture_default_str();
  app.add_option("--search", args.search,
                 "with --sync auto: seconds either side of the clocks' offset that the "
                 "video's motion is matched within")
      ->capture_default_str();
  app.add_option("--log-tz", args.log_tz,
                 "with --onto: the zone of the log's Date and Time, an IANA name "
                 "(Europe/Berlin) or +hh:mm; default the machine's");
  app.add_option("--flight-gap", args.flight_gap,
                 "with --onto: seconds of silence in a log that begin another flight")
      ->capture_default_str();
  app.add_option("--video-clock", args.video_clock,
                 "with --onto: whether the video's creation time is its start or its end")
      ->check(CLI::IsMember({"start", "end"}))
      ->capture_default_str();
  app.add_flag("--print-sync", args.print_sync,
               "with --onto: print each video with its flight, their times and offset, and stop");
}

std::optional<OntoSettings> read_onto_options(const CLI::App& app, const OntoArgs& args,
                                              const OntoContext& context) {
  if (app.count("--onto") == 0) {
    for (const char* option : kOntoOnly) {
      if (app.count(option) > 0) {
        throw std::invalid_argument(std::string(option) + " needs --onto");
      }
    }
    return std::nullopt;
  }
  for (const char* option : kNotWithOnto) {
    if (app.count(option) > 0) {
      throw std::invalid_argument(std::string(option) +
                                  ": --onto keeps the video's own frames, times and encoder");
    }
  }
  // By the clocks unless --offset gives the offset; then the logs and
  // the videos may be many, each video paired with its flight.
  const bool by_hand = app.count("--offset") > 0;
#ifndef DAVRINEX_EXPORT_VIDEO
  if (app.count("--sync") > 0 && args.sync == "motion") {
    throw std::invalid_argument(
        "--sync motion: the Windows build cannot measure the video's motion (it has no "
        "OpenCV); give the offset with --offset");
  }
  if (!by_hand || app.count("--sync") > 0 || app.count("--search") > 0 || args.print_sync) {
    throw std::invalid_argument(
        std::string(args.print_sync             ? "--print-sync"
                    : app.count("--sync") > 0   ? "--sync"
                    : app.count("--search") > 0 ? "--search"
                                                : "--onto") +
        ": the Windows build cannot pair logs and videos by their clocks (it has no zone "
        "database); give the offset with --offset");
  }
#endif
  if (by_hand && (app.count("--sync") > 0 || app.count("--search") > 0 || args.print_sync)) {
    throw std::invalid_argument(std::string(args.print_sync           ? "--print-sync"
                                            : app.count("--sync") > 0 ? "--sync"
                                                                      : "--search") +
                                ": --offset gives the offset by hand; leave out one of them");
  }
  std::error_code no_folder;
  const bool video_folder = std::filesystem::is_directory(args.video, no_folder);
  bool log_folder = false;
  for (const std::string& input : context.inputs) {
    log_folder = log_folder || std::filesystem::is_directory(input, no_folder);
  }
  if (by_hand && (context.inputs.size() > 1 || video_folder || log_folder)) {
    throw std::invalid_argument(
        "several logs or videos with --offset: composite one log at a time, or leave out "
        "--offset to pair them by their clocks");
  }
  if (args.video.empty()) {
    throw std::invalid_argument("--onto: no video named");
  }
  const std::string& output = context.output;
  const bool makes_nothing = args.print_sync || context.print_mapping;
  if (output.empty() && !makes_nothing) {
    throw std::invalid_argument("no output: give one with -o");
  }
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
  OntoSettings onto;
  onto.video = args.video;
  const std::optional<double> offset = seconds_of(args.offset);
  if (!offset) {
    throw std::invalid_argument("--offset: \"" + args.offset + "\" is no number of seconds");
  }
  onto.time_map = TimeMap{*offset, 1.0};
  const std::optional<OverlayPosition> position = parse_position(args.position);
  if (!position) {
    throw std::invalid_argument("--position: \"" + args.position +
                                "\" is none of top-left, top-center, top-right, bottom-left, "
                                "bottom-center, bottom-right, center or X,Y");
  }
  onto.position = *position;
  if (args.margin < 0) {
    throw std::invalid_argument("--margin: no negative margins; place it with --position X,Y");
  }
  onto.margin = args.margin;
  if (app.count("--size") > 0) {
    onto.width = parse_overlay_width(args.size);
    if (!onto.width) {
      throw std::invalid_argument("--size: \"" + args.size +
                                  "\" is neither whole pixels (800) nor a percentage (40%)");
    }
  }
  const std::optional<double> opacity = parse_opacity(args.opacity);
  if (!opacity) {
    throw std::invalid_argument("--opacity: \"" + args.opacity + "\" is no number from 0 to 1");
  }
  onto.opacity = *opacity;
  if (!args.preset.empty()) {
    onto.preset = args.preset;
  }
  onto.crf = context.crf.value_or(kOntoCrf);
  if (onto.crf > 51) {
    throw std::invalid_argument("--crf: at most 51 with --onto");
  }
#ifdef DAVRINEX_EXPORT_VIDEO
  if (!by_hand) {
    SyncSettings sync;
    if (!parse_log_zone(args.log_tz)) {
      throw std::invalid_argument("--log-tz: \"" + args.log_tz +
                                  "\" is neither a zone of the zone database (Europe/Berlin) "
                                  "nor an offset such as +02:00");
    }
    sync.log_tz = args.log_tz;
    const std::optional<double> gap = seconds_of(args.flight_gap);
    if (!gap || *gap <= 0) {
      throw std::invalid_argument("--flight-gap: \"" + args.flight_gap +
                                  "\" is no positive number of seconds");
    }
    sync.flight_gap_ms = static_cast<std::int64_t>(*gap * 1000 + 0.5);
    sync.video_stamps_end = args.video_clock == "end";
    sync.print = args.print_sync;
    sync.method = args.sync == "clock"    ? SyncSettings::Method::clock
                  : args.sync == "motion" ? SyncSettings::Method::motion
                                          : SyncSettings::Method::automatic;
    if (app.count("--search") > 0) {
      const std::optional<double> search = seconds_of(args.search);
      if (!search || *search <= 0) {
        throw std::invalid_argument("--search: \"" + args.search +
                                    "\" is no positive number of seconds");
      }
      if (sync.method != SyncSettings::Method::automatic) {
        throw std::invalid_argument(
            "--search: only with --sync auto, where the video's motion "
            "refines the clocks' offset");
      }
      sync.search_s = *search;
    }
    if (sync.method == SyncSettings::Method::motion &&
        (context.inputs.size() > 1 || video_folder || log_folder)) {
      throw std::invalid_argument(
          "--sync motion: one log onto one video; pair several by their clocks with --sync auto");
    }
    onto.sync = sync;
  }
#endif
  return onto;
}

}  // namespace davrinex::exporter
