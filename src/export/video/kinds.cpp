/*
 * Decides from fixed tables which encoder, container and pixel format an export uses, without
 * calling FFmpeg. choose_known_video ties the lookups together: it lowers the file's extension,
 * finds the type and the encoder, checks container, constant quality and alpha in turn, and
 * returns a VideoChoice or throws EncoderError. The lookups return pointers into constant tables,
 * null for no match, so callers own nothing and the pointers last as long as the tables.
 * Extensions are compared exactly, in lower case with their dot, so names go through
 * lower_extension first.
 */
#include "export/video/kinds.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace davrinex::exporter {
namespace {

// clang-format off
const std::vector<PixelFormat> kPixelFormats = {
    {"yuv420p", false, true, 1, 1},
    {"yuva420p", true, true, 1, 1},
    {"yuv444p10le", false, true, 0, 0},
    {"yuva444p10le", true, true, 0, 0},
    {"bgr0", false, false, 0, 0},
    {"bgra", true, false, 0, 0},
    {"rgb24", false, false, 0, 0},
    {"rgba", true, false, 0, 0},
    {"argb", true, false, 0, 0},
};

const std::vector<VideoType> kVideoTypes = {
    {".mp4", "mp4"}, {".m4v", "ipod"}, {".webm", "webm"}, {".mov", "mov"}, {".mkv", "matroska"},
};

// Order matters: default_encoder takes the first entry whose default_for holds the extension.
// Empty strings only fill up the fixed-size lists, and a crf_max of -1 marks an encoder without
// constant quality. Both pixel format names must stand in kPixelFormats; an encoder without alpha
// repeats its opaque format, as libx264 does. The large-frame option is kept as a name and a value
// because its value has a colon of its own, at which tuning_options would split it.
const std::vector<KnownEncoder> kEncoders = {
    {"libx264", {".mp4", ".m4v"}, "yuv420p", "yuv420p", false, "preset=fast", false, 0, 51,
     {".mp4", ".m4v", ".mov", ".mkv", ""},
     // Threads on slices of one frame, and no look-ahead: frame threads
     // and a look-ahead of 30 hold some 60 frames at once.
     {"x264-params", "sliced-threads=1:rc-lookahead=0"}},
    // Constant quality rather than libvpx's default bit rate, at a speed
    // that keeps up with the renderer.
    {"libvpx-vp9", {".webm", ""}, "yuv420p", "yuva420p", true,
     "crf=31:deadline=good:cpu-used=4:row-mt=1", false, 0, 63,
     {".mp4", ".webm", ".mkv", "", ""}, {"", ""}},
    {"prores_ks", {".mov", ""}, "yuv444p10le", "yuva444p10le", false, "profile=4444", true, 0, -1,
     {".mov", ".mkv", "", "", ""}, {"", ""}},
    {"ffv1", {".mkv", ""}, "bgr0", "bgra", false, "", true, 0, -1,
     {".mov", ".mkv", "", "", ""}, {"", ""}},
    {"png", {"", ""}, "rgb24", "rgba", false, "", true, 0, -1,
     {".mp4", ".mov", ".mkv", "", ""}, {"", ""}},
    // QuickTime Animation: lossless, each frame coded against the one before.
    {"qtrle", {"", ""}, "rgb24", "argb", false, "", false, 0, -1,
     {".mov", ".mkv", "", "", ""}, {"", ""}},
};
// clang-format on

// The transparent default of a type whose own encoder writes alpha that
// editors do not all read. prores_ks before FFmpeg 7.0 (libavcodec 61)
// writes ProRes 4444 with alpha as bitstream version 0, which allows no
// alpha, and sets a reserved bit beside the alpha channel type (0x42 for
// 16-bit alpha, not 0x02); the ProRes decoders of Apple silicon Macs then
// show the overlay opaque in Final Cut Pro, DaVinci Resolve and Premiere
// Pro. QuickTime Animation keeps every alpha value, and is the codec with
// alpha that Final Cut Pro and Premiere Pro name beside ProRes 4444.
struct TransparentDefault {
  std::string_view extension;
  // Must be a name from kEncoders, since default_encoder passes on the result of the lookup
  // unchecked.
  std::string_view encoder;
};
// Looked at before default_for, so an opaque .mov gets prores_ks and a transparent one qtrle.
const std::vector<TransparentDefault> kTransparentDefaults = {{".mov", "qtrle"}};

// An empty item is refused first, or a file without an extension would match the empty strings
// that fill up the list.
bool listed(const std::array<std::string_view, 5>& list, std::string_view item) {
  return !item.empty() && std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

const std::vector<KnownEncoder>& known_encoders() {
  return kEncoders;
}

const std::vector<VideoType>& video_types() {
  return kVideoTypes;
}

const KnownEncoder* known_encoder(std::string_view name) {
  const auto known = std::find_if(kEncoders.begin(), kEncoders.end(),
                                  [&](const KnownEncoder& e) { return e.name == name; });
  return known == kEncoders.end() ? nullptr : &*known;
}

const KnownEncoder* default_encoder(std::string_view extension, bool transparent) {
  // The empty filler in default_for would otherwise match here, and a name without an extension
  // would get libvpx-vp9.
  if (extension.empty()) {
    return nullptr;
  }
  if (transparent) {
    for (const TransparentDefault& d : kTransparentDefaults) {
      if (d.extension == extension) {
        return known_encoder(d.encoder);
      }
    }
  }
  const auto known = std::find_if(kEncoders.begin(), kEncoders.end(), [&](const KnownEncoder& e) {
    return std::find(e.default_for.begin(), e.default_for.end(), extension) != e.default_for.end();
  });
  return known == kEncoders.end() ? nullptr : &*known;
}

const VideoType* video_type(std::string_view extension) {
  const auto type = std::find_if(kVideoTypes.begin(), kVideoTypes.end(),
                                 [&](const VideoType& t) { return t.extension == extension; });
  return type == kVideoTypes.end() ? nullptr : &*type;
}

const PixelFormat* pixel_format_named(std::string_view name) {
  const auto format = std::find_if(kPixelFormats.begin(), kPixelFormats.end(),
                                   [&](const PixelFormat& f) { return f.name == name; });
  return format == kPixelFormats.end() ? nullptr : &*format;
}

// "Flight.MP4" gives ".mp4", and a name without an extension gives an empty string. The lambda
// takes unsigned char because std::tolower is undefined for negative values, which bytes beyond
// ASCII can be as plain char.
std::string lower_extension(const std::string& file_name) {
  std::string ext = std::filesystem::path(file_name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Dereferences the lookup without a check, relying on each encoder's format names being in
// kPixelFormats.
const PixelFormat& encoder_pixels(const KnownEncoder& encoder, bool alpha) {
  return *pixel_format_named(alpha ? encoder.alpha : encoder.opaque);
}

// Rounds each side up to a multiple of two to the power of its chroma shift. With shifts of 1,
// 1921x1080 becomes 1922x1080; with shifts of 0 the masks are 0 and the size stays as it is.
FrameSize size_for(const PixelFormat& format, FrameSize size) {
  const int w = (1 << format.chroma_shift_w) - 1;
  const int h = (1 << format.chroma_shift_h) - 1;
  return {(size.width + w) & ~w, (size.height + h) & ~h};
}

// Two seconds of frames, rounded down: 30000/1001 gives 59. The lower bound of 1 catches slow
// rates, such as 1/4, where the division gives 0.
int gop_size(bool standalone_frames, FrameRate fps) {
  return standalone_frames ? 1 : std::max(1, static_cast<int>(2 * fps.num / fps.den));
}

bool needs_large_frame_option(const KnownEncoder& encoder, FrameSize size, unsigned cores) {
  // A core count of 0, which the standard library reports when it cannot tell, counts as 1. Eight
  // cores give 50 frames. Being a double, this also keeps the product below from overflowing int
  // at large sizes.
  const double frames_held = 1.5 * std::max(1u, cores) + 38;
  return !encoder.large_frames[0].empty() &&
         frames_held * 6 * static_cast<double>(size.width) * size.height > kEncoderBudget;
}

// Splits "crf=31:deadline=good" into {crf, 31} and {deadline, good}, in order. Only the first
// equals sign of a pair divides it, and a pair without one gets an empty value.
std::vector<std::pair<std::string, std::string>> tuning_options(std::string_view tuning) {
  std::vector<std::pair<std::string, std::string>> options;
  while (!tuning.empty()) {
    const std::size_t end = std::min(tuning.find(':'), tuning.size());
    const std::string_view pair = tuning.substr(0, end);
    const std::size_t equals = std::min(pair.find('='), pair.size());
    // Without an equals sign, equals + 1 lies past the end, where substr would throw; the clamp
    // yields an empty value instead.
    options.emplace_back(std::string(pair.substr(0, equals)),
                         std::string(pair.substr(std::min(equals + 1, pair.size()))));
    // Drops the pair and its colon. The last pair has no colon, so the clamp stops at the end and
    // leaves the view empty, which ends the loop.
    tuning.remove_prefix(std::min(end + 1, tuning.size()));
  }
  return options;
}

std::string no_transparency_message(std::string_view encoder) {
  return std::string(encoder) + " keeps no transparency: use .webm, .mov, .mkv or a PNG sequence";
}

std::string container_message(std::string_view extension, std::string_view encoder) {
  return "a \"" + std::string(extension) + "\" file cannot hold what " + std::string(encoder) +
         " makes: give another --codec or type";
}

std::string prores_alpha_warning() {
  return "prores_ks of this FFmpeg writes an alpha channel that Final Cut Pro, DaVinci "
         "Resolve and Premiere Pro on Apple silicon Macs show as opaque; without --codec a "
         "transparent .mov is QuickTime Animation, which they read with its alpha";
}

std::string crf_range_message(std::string_view encoder, int lowest, int highest) {
  return "--crf: " + std::string(encoder) + " takes " + std::to_string(lowest) + " to " +
         std::to_string(highest);
}

VideoChoice choose_known_video(const std::string& file_name,
                               const std::optional<std::string>& codec, bool transparent,
                               std::optional<int> crf) {
  const std::string ext = lower_extension(file_name);
  if (video_type(ext) == nullptr) {
    std::string types;
    for (const VideoType& type : kVideoTypes) {
      types += (types.empty() ? "" : ", ") + std::string(type.extension);
    }
    throw EncoderError("no video type for \"" + ext + "\" here: give one of " + types);
  }
  // Null can only come from a given codec, because every entry of kVideoTypes has a default
  // encoder. The message below relies on that when it reads *codec, so a new type needs a
  // default_for entry too.
  const KnownEncoder* encoder = codec ? known_encoder(*codec) : default_encoder(ext, transparent);
  if (encoder == nullptr) {
    std::string names;
    for (const KnownEncoder& known : kEncoders) {
      names += (names.empty() ? "" : ", ") + std::string(known.name);
    }
    throw EncoderError("--codec: \"" + *codec +
                       "\" is none of the encoders written here: " + names);
  }
  // Only a codec the caller named is checked; a default comes from the table already paired with
  // its extension.
  if (codec && !listed(encoder->containers, ext)) {
    throw EncoderError(container_message(ext, encoder->name));
  }
  // Has to come before the range check, which would otherwise report a range of 0 to -1.
  if (crf && encoder->crf_max < 0) {
    throw EncoderError(std::string(encoder->name) + " takes no --crf");
  }
  // Both ends are allowed: libx264 takes 51 and refuses 52. The value is only checked here, not
  // stored in the choice.
  if (crf && (*crf < encoder->crf_min || *crf > encoder->crf_max)) {
    throw EncoderError(crf_range_message(encoder->name, encoder->crf_min, encoder->crf_max));
  }
  VideoChoice choice;
  choice.codec = std::string(encoder->name);
  if (transparent) {
    // A transparent .mp4 without a codec ends here: its default is libx264, whose format for alpha
    // is yuv420p, which has none.
    if (!encoder_pixels(*encoder, true).alpha) {
      throw EncoderError(no_transparency_message(encoder->name));
    }
    choice.alpha = true;
    // FFmpeg's program says nothing of its version before it runs.
    if (choice.codec == "prores_ks") {
      // Reached only when the caller names prores_ks, as the transparent default for .mov is
      // another encoder. The choice still stands; the warning just travels with it.
      choice.warning = prores_alpha_warning();
    }
  }
  return choice;
}

}  // namespace davrinex::exporter
