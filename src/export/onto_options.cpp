#include "export/onto_options.h"

#include "export/placement.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <stdexcept>

#ifdef DAVRINEX_EXPORT_VIDEO
extern "C" {
#include <libavformat/avformat.h>
}
#endif

namespace davrinex::exporter {
namespace {

// The options that only mean something with --onto, and those that it
// replaces by the video's own.
// (--opacity is the sticks style's too: options.cpp reads it without --onto.)
constexpr const char* kOntoOnly[] = {"--offset", "--position", "--margin", "--size", "--preset"};
#ifdef DAVRINEX_EXPORT_VIDEO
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
#ifndef DAVRINEX_EXPORT_VIDEO
  (void)args;
  (void)context;
  throw std::invalid_argument(
      "--onto: the Windows exporter has no FFmpeg libraries to read or write videos with; "
      "composite on Linux, or pipe -o - into an FFmpeg of your own");
#else
  for (const char* option : kNotWithOnto) {
    if (app.count(option) > 0) {
      throw std::invalid_argument(std::string(option) +
                                  ": --onto keeps the video's own frames, times and encoder");
    }
  }
  if (context.inputs.size() > 1) {
    throw std::invalid_argument("several logs with one --onto: composite one log at a time");
  }
  if (args.video.empty()) {
    throw std::invalid_argument("--onto: no video named");
  }
  const std::string& output = context.output;
  if (output.empty()) {
    throw std::invalid_argument("no output: give one with -o");
  }
  if (output == "-" || output.find('%') != std::string::npos || output.back() == '/' ||
      output.back() == '\\' || av_guess_format(nullptr, output.c_str(), nullptr) == nullptr ||
      std::string_view(av_guess_format(nullptr, output.c_str(), nullptr)->name) == "image2") {
    throw std::invalid_argument(
        "--onto writes a video file: give -o a name such as out.mp4, "
        "out.mkv or out.mov, not \"" +
        output + "\"");
  }
  OntoSettings onto;
  onto.video = args.video;
  const std::optional<double> offset = seconds_of(args.offset);
  if (!offset) {
    throw std::invalid_argument("--offset: \"" + args.offset + "\" is no number of seconds");
  }
  onto.offset_s = *offset;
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
  return onto;
#endif
}

}  // namespace davrinex::exporter
