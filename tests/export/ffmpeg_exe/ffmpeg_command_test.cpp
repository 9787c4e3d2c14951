// FFmpeg's program as the encoder: its arguments from the description of
// the video kinds, the Windows command line that carries them, and the
// places ffmpeg.exe is looked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/ffmpeg_exe/ffmpeg_command.h"
#include "export/video/kinds.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first
#include <shellapi.h>
#endif

namespace davrinex::exporter {
namespace {

// The value after `option`, "" when it is missing.
std::string value_of(const std::vector<std::string>& arguments, const std::string& option) {
  // Looks for the first occurrence only. This matters for options given twice, such as "-pix_fmt",
  // where the input's value comes before the encoder's.
  const auto found = std::find(arguments.begin(), arguments.end(), option);
  // The test for end must come first, because found + 1 may not be formed from end. An option
  // standing last has no value and gives "" too, so an expected "" can't tell a missing option
  // from one without a value.
  return found == arguments.end() || found + 1 == arguments.end() ? "" : *(found + 1);
}

// Builds the video that the tests start from. The path has a ".part" name unlike file_name, so a
// muxer read from the path would fail the checks. The width 637 is odd on purpose: kinds that need
// even sizes show 638, the others stay at 637.
PipeVideo video_of(const std::string& file_name, const std::string& codec, bool alpha) {
  PipeVideo video;
  video.file_name = file_name;
  video.path = "C:\\out\\.flight.abc123.part";
  video.choice = {codec, alpha, ""};
  video.fps = FrameRate{60000, 1001};
  // Needs the choice set above, since the frame size depends on the codec and alpha: 637x210
  // becomes 638x210 for libx264 and stays as it is for png.
  video.size = pipe_frame_size(video.choice, {637, 210});
  return video;
}

// One kind of video, with the argument values expected for it as text, just as they stand in the
// argument list.
struct KindCase {
  std::string file_name;
  std::string codec;
  bool alpha;
  std::string muxer;
  std::string pixels;
  std::string width;
  // The "119" in the cases agrees with two seconds of frames at 60000/1001 per second, 119.88, cut
  // to a whole number; "1" makes each frame a key frame.
  std::string gop;
  // Whether the bt709 arguments are expected. The cases that write RGB pixels (rgb24, bgra) have
  // it false, the YUV ones true.
  bool tagged;
};

TEST(FfmpegArguments, EachKindAsTheLibrariesWriteIt) {
  const std::vector<KindCase> cases = {
      {"a.mp4", "libx264", false, "mp4", "yuv420p", "638", "119", true},
      {"a.webm", "libvpx-vp9", false, "webm", "yuv420p", "638", "119", true},
      {"a.webm", "libvpx-vp9", true, "webm", "yuva420p", "638", "119", true},
      {"a.mov", "prores_ks", true, "mov", "yuva444p10le", "637", "1", true},
      {"a.mov", "png", false, "mov", "rgb24", "637", "1", false},
      {"a.MKV", "ffv1", true, "matroska", "bgra", "637", "1", false},
      {"a.m4v", "libx264", false, "ipod", "yuv420p", "638", "119", true},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.file_name + " " + c.codec);
    const PipeVideo video = video_of(c.file_name, c.codec, c.alpha);
    const std::vector<std::string> a = ffmpeg_arguments(video);
    EXPECT_EQ(value_of(a, "-i"), "pipe:0");
    EXPECT_EQ(value_of(a, "-s"), c.width + "x210");
    EXPECT_EQ(value_of(a, "-framerate"), "60000/1001");
    EXPECT_EQ(value_of(a, "-c:v"), c.codec);
    EXPECT_EQ(value_of(a, "-pix_fmt"), "rgba");  // the input's, first
    // value_of would find the input's "-pix_fmt" again, so the output's is reached by position:
    // "-c:v", the codec, "-pix_fmt", the pixel format.
    EXPECT_EQ(*(std::find(a.begin(), a.end(), "-c:v") + 2), "-pix_fmt");
    EXPECT_EQ(*(std::find(a.begin(), a.end(), "-c:v") + 3), c.pixels);
    EXPECT_EQ(value_of(a, "-g"), c.gop);
    EXPECT_EQ(value_of(a, "-colorspace") == "bt709", c.tagged);
    // Comparing the search result with the flag checks both ways: a tagged kind must have the
    // conversion and an untagged one must not.
    EXPECT_EQ(value_of(a, "-vf").find("out_color_matrix=bt709:out_range=tv") != std::string::npos,
              c.tagged);
    EXPECT_EQ(value_of(a, "-vf").find("setparams=color_primaries=bt709") != std::string::npos,
              c.tagged);
    // The muxer by name, as the temporary name has no type; ours to replace.
    EXPECT_EQ(a[a.size() - 4], "-f");
    EXPECT_EQ(a[a.size() - 3], c.muxer);
    EXPECT_EQ(a[a.size() - 2], "-y");
    EXPECT_EQ(a.back(), video.path);
    // Quiet unless asked.
    EXPECT_EQ(value_of(a, "-loglevel"), "error");
  }
}

// Checks the encoder's built-in tuning first, then what the video's own fields (crf, verbose,
// size, cores) change in it.
TEST(FfmpegArguments, TuningQualityAndLargeFrames) {
  PipeVideo vp9 = video_of("a.webm", "libvpx-vp9", false);
  std::vector<std::string> a = ffmpeg_arguments(vp9);
  EXPECT_EQ(value_of(a, "-b:v"), "0");
  EXPECT_EQ(value_of(a, "-crf:v"), "31");
  EXPECT_EQ(value_of(a, "-deadline:v"), "good");
  EXPECT_EQ(value_of(a, "-cpu-used:v"), "4");
  EXPECT_EQ(value_of(a, "-row-mt:v"), "1");
  vp9.crf = 20;
  vp9.verbose = true;
  a = ffmpeg_arguments(vp9);
  // The --crf given comes after the tuning's, and wins.
  EXPECT_GT(std::find(a.begin(), a.end(), "-crf") - a.begin(),
            std::find(a.begin(), a.end(), "-crf:v") - a.begin());
  // Also guards the order check above: with "-crf" absent, find would give the end, which lies
  // after "-crf:v" and would pass there.
  EXPECT_EQ(value_of(a, "-crf"), "20");
  EXPECT_EQ(value_of(a, "-loglevel"), "info");

  PipeVideo x264 = video_of("a.mp4", "libx264", false);
  EXPECT_EQ(value_of(ffmpeg_arguments(x264), "-preset:v"), "fast");
  EXPECT_EQ(value_of(ffmpeg_arguments(x264), "-x264-params"), "");
  // 5096x1680 with 15 cores brings in the x264 parameters that the 638x210 frame above goes
  // without. Both fields are changed together, so this doesn't show which of them decides.
  x264.size = {637 * 8, 210 * 8};
  x264.cores = 15;
  EXPECT_EQ(value_of(ffmpeg_arguments(x264), "-x264-params"), "sliced-threads=1:rc-lookahead=0");
  // The profile is 4444 even without alpha.
  EXPECT_EQ(value_of(ffmpeg_arguments(video_of("a.mov", "prores_ks", false)), "-profile:v"),
            "4444");
}

// Arguments and the one command line that must carry them.
struct QuotingCase {
  std::vector<std::string> arguments;
  std::string line;
};

const std::vector<QuotingCase>& quoting_cases() {
  static const std::vector<QuotingCase> cases = {
      {{"ffmpeg.exe", "-i", "pipe:0"}, "ffmpeg.exe -i pipe:0"},
      {{"C:\\Program Files\\ffmpeg.exe", ""}, "\"C:\\Program Files\\ffmpeg.exe\" \"\""},
      {{"a b", "c\td"}, "\"a b\" \"c\td\""},
      {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
      {{"C:\\dir\\"}, "C:\\dir\\"},
      {{"C:\\my dir\\"}, "\"C:\\my dir\\\\\""},
      {{"a\\\\\"b"}, "\"a\\\\\\\\\\\"b\""},
      {{"\\\\server\\share\\it's a.mp4"}, "\"\\\\server\\share\\it's a.mp4\""},
  };
  return cases;
}

TEST(WindowsCommandLine, QuotesWhatWouldSplit) {
  for (const QuotingCase& c : quoting_cases()) {
    EXPECT_EQ(windows_command_line(c.arguments), c.line);
  }
}

#ifdef _WIN32
// The system's own splitting gives every argument back, whole.
TEST(WindowsCommandLine, CommandLineToArgvGivesTheArgumentsBack) {
  for (const QuotingCase& c : quoting_cases()) {
    // CommandLineToArgvW reads the first argument by simpler rules, without backslash escapes, so
    // a plain program name goes first and the case's arguments follow it.
    std::vector<std::string> arguments = {"ffmpeg.exe"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const std::string line = windows_command_line(arguments);
    // Widening byte by byte is right only because the cases are plain ASCII; UTF-8 text would need
    // a real conversion.
    const std::wstring wide(line.begin(), line.end());
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(wide.c_str(), &count);
    // An ASSERT, not an EXPECT, as the loop below reads through the pointer.
    ASSERT_NE(split, nullptr);
    std::vector<std::string> back;
    for (int i = 0; i < count; ++i) {
      const std::wstring w = split[i];
      back.emplace_back(w.begin(), w.end());
    }
    // The array and its strings are one block owned by the caller, so it is freed once, after the
    // strings have been copied into `back`.
    LocalFree(split);
    EXPECT_EQ(back, arguments) << line;
  }
}
#endif

TEST(FfmpegPlaces, GivenAloneElseBesideThenPath) {
  // A given place is the whole list: neither the program's folder nor PATH is added as a fallback.
  EXPECT_EQ(ffmpeg_places(std::string("D:\\tools\\ffmpeg.exe"), "C:\\dx", "C:\\bin", ';'),
            std::vector<std::string>{"D:\\tools\\ffmpeg.exe"});
  EXPECT_EQ(ffmpeg_places(std::nullopt, "C:\\dx", "C:\\bin;;\"C:\\my tools\";D:\\ff\\", ';'),
            (std::vector<std::string>{"C:\\dx\\ffmpeg.exe", "C:\\bin\\ffmpeg.exe",
                                      "C:\\my tools\\ffmpeg.exe", "D:\\ff\\ffmpeg.exe"}));
  EXPECT_EQ(ffmpeg_places(std::nullopt, "C:\\dx", "", ';'),
            std::vector<std::string>{"C:\\dx\\ffmpeg.exe"});
}

TEST(FfmpegPlaces, TheUsageErrorSaysWhereItLooked) {
  // Without a given place the message names the full path tried beside the program; with one, as
  // below, it names only that file.
  EXPECT_EQ(no_ffmpeg_message(std::nullopt, "C:\\dx"),
            "videos are written by FFmpeg's ffmpeg.exe, found neither beside davrinex-export.exe "
            "(C:\\dx\\ffmpeg.exe) nor in a folder of PATH: put it there or give its place with "
            "--ffmpeg");
  EXPECT_EQ(no_ffmpeg_message(std::string("D:\\x.exe"), "C:\\dx"), "--ffmpeg: no file D:\\x.exe");
}

}  // namespace
}  // namespace davrinex::exporter
