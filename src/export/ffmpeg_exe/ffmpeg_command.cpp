#include "export/ffmpeg_exe/ffmpeg_command.h"

#include <filesystem>

#include "export/video/kinds.h"

namespace davrinex::exporter {
namespace {

std::string rate_text(FrameRate fps) {
  return std::to_string(fps.num) + "/" + std::to_string(fps.den);
}

const KnownEncoder& encoder_of(const VideoChoice& choice) {
  const KnownEncoder* known = known_encoder(choice.codec);
  if (known == nullptr) {
    throw EncoderError("no known encoder \"" + choice.codec + "\"");
  }
  return *known;
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) {
    return name;
  }
  std::string place = folder;
  if (place.back() != '\\' && place.back() != '/') {
    place += '\\';
  }
  place += name;
  return place;
}

}  // namespace

FrameSize pipe_frame_size(const VideoChoice& choice, FrameSize size) {
  return size_for(encoder_pixels(encoder_of(choice), choice.alpha), size);
}

std::vector<std::string> ffmpeg_arguments(const PipeVideo& video) {
  const KnownEncoder& encoder = encoder_of(video.choice);
  const PixelFormat& pixels = encoder_pixels(encoder, video.choice.alpha);
  const VideoType* type = video_type(lower_extension(video.file_name));
  if (type == nullptr) {
    throw EncoderError("no video type for \"" + lower_extension(video.file_name) + "\"");
  }
  std::vector<std::string> a = {"-hide_banner", "-nostdin", "-nostats", "-loglevel",
                                video.verbose ? "info" : "error"};
  const std::string size =
      std::to_string(video.size.width) + "x" + std::to_string(video.size.height);
  a.insert(a.end(), {"-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-framerate",
                     rate_text(video.fps), "-i", "pipe:0"});
  // The conversion the libraries' encoder makes: bilinear, accurate
  // rounding, and for luma and colour planes the BT.709 matrix in limited
  // range, as the stream is tagged.
  std::string filter = "scale=flags=bilinear+accurate_rnd";
  if (pixels.yuv) {
    filter += ":out_color_matrix=bt709:out_range=tv";
  }
  filter += ",format=" + std::string(pixels.name);
  if (pixels.yuv) {
    // The tags on each frame too: some encoders (ProRes) write the frame's
    // rather than the stream's.
    filter += ",setparams=color_primaries=bt709:color_trc=bt709:colorspace=bt709:range=tv";
  }
  a.insert(a.end(),
           {"-vf", filter, "-c:v", std::string(encoder.name), "-pix_fmt", std::string(pixels.name),
            "-g", std::to_string(gop_size(encoder.standalone_frames, video.fps))});
  if (encoder.quality_only) {
    a.insert(a.end(), {"-b:v", "0"});
  }
  for (const auto& [name, value] : tuning_options(encoder.tuning)) {
    // The encoder's own option, not the one of every encoder by that name
    // (ProRes's profile).
    std::string option = "-";
    option.append(name).append(":v");
    a.insert(a.end(), {option, value});
  }
  if (needs_large_frame_option(encoder, video.size, video.cores)) {
    std::string option = "-";
    option.append(encoder.large_frames[0]);
    a.insert(a.end(), {option, std::string(encoder.large_frames[1])});
  }
  if (video.crf) {
    a.insert(a.end(), {"-crf", std::to_string(*video.crf)});
  }
  if (pixels.yuv) {
    a.insert(a.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                       "-color_range", "tv"});
  }
  // The temporary name says nothing of the type, and is ours to replace.
  a.insert(a.end(), {"-an", "-f", std::string(type->muxer), "-y", video.path});
  return a;
}

std::string windows_command_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) {
      line += ' ';
    }
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += argument;
      continue;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      if (c == '"') {
        line.append(2 * backslashes + 1, '\\');
      } else {
        line.append(backslashes, '\\');
      }
      backslashes = 0;
      line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
  }
  return line;
}

std::vector<std::string> ffmpeg_places(const std::optional<std::string>& given,
                                       const std::string& own_folder, const std::string& path,
                                       char separator) {
  if (given) {
    return {*given};
  }
  std::vector<std::string> places = {joined(own_folder, "ffmpeg.exe")};
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(separator, start), path.size());
    std::string folder = path.substr(start, end - start);
    // A folder of PATH may stand in quotes.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    if (!folder.empty()) {
      places.push_back(joined(folder, "ffmpeg.exe"));
    }
    start = end + 1;
  }
  return places;
}

std::string no_ffmpeg_message(const std::optional<std::string>& given,
                              const std::string& own_folder) {
  if (given) {
    return "--ffmpeg: no file " + *given;
  }
  return "videos are written by FFmpeg's ffmpeg.exe, found neither beside davrinex-export.exe (" +
         joined(own_folder, "ffmpeg.exe") +
         ") nor in a folder of PATH: put it there or give its place with --ffmpeg";
}

}  // namespace davrinex::exporter
