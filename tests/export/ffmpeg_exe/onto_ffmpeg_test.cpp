// Compositing through FFmpeg's program: what `ffmpeg -i` says of a video,
// the encoder's arguments with the source's audio, and the blend of the
// overlay into decoded RGBA frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/ffmpeg_exe/onto_ffmpeg.h"

namespace davrinex::exporter {
namespace {

// As FFmpeg 5.1 prints it (Debian's), with audio.
const char* const kWithAudio =
    "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'flight.mp4':\n"
    "  Metadata:\n"
    "    major_brand     : isom\n"
    "  Duration: 00:00:02.00, start: 0.000000, bitrate: 145 kb/s\n"
    "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, "
    "progressive), 640x360 [SAR 1:1 DAR 16:9], 62 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\n"
    "    Metadata:\n"
    "      handler_name    : VideoHandler\n"
    "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 "
    "kb/s (default)\n"
    "At least one output file must be specified\n";

// As FFmpeg 4.1 prints a phone's upright video, CR LF ended as on Windows.
const char* const kTurned =
    "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'C:\\videos\\phone.mov':\r\n"
    "  Duration: 00:01:02.50, start: 0.000000, bitrate: 16000 kb/s\r\n"
    "    Stream #0:0(und): Video: hevc (Main) (hvc1 / 0x31637668), yuv420p(tv, bt709), "
    "1920x1080, 15000 kb/s, 29.97 fps, 29.97 tbr, 600 tbn, 600 tbc (default)\r\n"
    "    Metadata:\r\n"
    "      rotate          : 90\r\n"
    "    Side data:\r\n"
    "      displaymatrix: rotation of -90.00 degrees\r\n"
    "At least one output file must be specified\r\n";

// Each case runs one printed text through read_probe. The phone's 1920x1080 is turned by 90
// degrees and so must come out as 1080x1920, its 29.97 fps as the exact 30000/1001, and
// 00:01:02.50 as 62.5 seconds. It has no audio stream line, hence false.
TEST(OntoFfmpegTest, TheProbeGivesTheUprightSizeRateDurationAndAudio) {
  struct Case {
    const char* text;
    FrameSize size;
    FrameRate rate;
    double duration_s;
    bool audio;
  };
  const Case cases[] = {
      {kWithAudio, {640, 360}, {25, 1}, 2.0, true},
      {kTurned, {1080, 1920}, {30000, 1001}, 62.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<ProbedVideo> video = read_probe(c.text);
    // Stops the test here on a failed probe, since the checks below dereference the optional.
    ASSERT_TRUE(video);
    EXPECT_EQ(video->size, c.size);
    EXPECT_EQ(video->rate, c.rate);
    EXPECT_DOUBLE_EQ(video->duration_s, c.duration_s);
    EXPECT_EQ(video->audio, c.audio);
  }
  // 2.0 s at 25 frames a second.
  EXPECT_EQ(probed_frames(*read_probe(kWithAudio)), 50);
  // 62.5 * 30000 / 1001 is 1873.13, which gives 1873 whole frames.
  EXPECT_EQ(probed_frames(*read_probe(kTurned)), 1873);  // 62.5 s at 29.97
}

// A text without a video stream gives no ProbedVideo, whether the file couldn't be opened or holds
// only sound; probe_failure then picks the reason from the same text.
TEST(OntoFfmpegTest, AFileWithoutVideoIsNoneAndItsReasonIsFfmpegs) {
  const std::string missing = "C:\\videos\\gone.mp4: No such file or directory\r\n";
  EXPECT_FALSE(read_probe(missing));
  // The file's name and the colon after it are taken off, and so is the CR LF. The path has a
  // colon of its own after the drive letter, so cutting at the first colon would leave part of the
  // path in the reason.
  EXPECT_EQ(probe_failure(missing, "C:\\videos\\gone.mp4"), "No such file or directory");
  const std::string sound =
      "Input #0, wav, from 'sound.wav':\n"
      "  Duration: 00:00:03.00, bitrate: 705 kb/s\n"
      "    Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, mono, s16, 705 kb/s\n"
      "At least one output file must be specified\n";
  EXPECT_FALSE(read_probe(sound));
  // Here the last line doesn't start with the file's name and is given whole.
  EXPECT_EQ(probe_failure(sound, "sound.wav"), "At least one output file must be specified");
}

// The iterator points into the caller's vector, so the tests keep each argument list in a named
// variable while using it. An absent text gives end(), which must not be dereferenced.
std::vector<std::string>::const_iterator find_in(const std::vector<std::string>& a,
                                                 const std::string& text) {
  return std::find(a.begin(), a.end(), text);
}

TEST(OntoFfmpegTest, TheEncoderTakesTheFramesAndCopiesTheSourcesAudio) {
  PipeVideo out;
  out.file_name = "C:\\out\\flight sticks.mp4";
  out.path = "C:\\out\\.flight sticks.abc.part";
  out.choice = VideoChoice{"libx264", false, ""};
  out.crf = 18;
  out.fps = {25, 1};
  out.size = {640, 360};
  const std::string video = "C:\\videos\\flight.mp4";

  // No preset is given, and the source has audio to copy.
  const std::vector<std::string> with = composite_arguments(out, video, std::nullopt, true);
  const auto pipe = find_in(with, "pipe:0");
  ASSERT_NE(pipe, with.end());
  // Makes sure that two more arguments follow before they are read.
  ASSERT_LT(pipe + 2, with.end());
  EXPECT_EQ(*(pipe + 1), "-i");
  // The pipe is input 0 and the source video input 1; the "-map" numbers checked below rely on
  // that order.
  EXPECT_EQ(*(pipe + 2), video);
  const auto map = find_in(with, "-map");
  ASSERT_NE(map, with.end());
  // Picture from the first input, all audio from the second, copied without encoding it again.
  EXPECT_EQ(std::vector<std::string>(map, map + 6),
            (std::vector<std::string>{"-map", "0:v:0", "-map", "1:a", "-c:a", "copy"}));
  EXPECT_EQ(find_in(with, "-an"), with.end());
  EXPECT_EQ(with.back(), out.path);
  EXPECT_EQ(*(find_in(with, "-preset:v") + 1), "fast");  // the encoder's own
  EXPECT_EQ(*(find_in(with, "-crf") + 1), "18");

  const std::vector<std::string> without = composite_arguments(out, video, "slow", false);
  // Without audio the source isn't an input of the encoder at all, and "-an" takes the place of
  // the audio maps.
  EXPECT_EQ(find_in(without, video), without.end());
  EXPECT_NE(find_in(without, "-an"), without.end());
  // A given preset replaces the encoder's "fast".
  EXPECT_EQ(*(find_in(without, "-preset:v") + 1), "slow");

  const std::vector<std::string> decode = decode_arguments(video);
  EXPECT_EQ(*(find_in(decode, "-i") + 1), video);
  // The decoder writes raw RGBA to its standard output, the same pixel format that the blend below
  // works on.
  EXPECT_EQ(std::vector<std::string>(decode.end() - 5, decode.end()),
            (std::vector<std::string>{"-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"}));
}

// Each colour becomes image * opacity + frame * (1 - alpha * opacity). The image is premultiplied,
// so its colours aren't multiplied by alpha again. The first blend checks the cutting at the
// edges, the second the arithmetic.
TEST(OntoFfmpegTest, TheBlendCoversByAlphaTimesOpacityAndCutsAtTheEdges) {
  RgbaFrame frame({4, 2});
  std::fill(frame.data(), frame.data() + frame.size_bytes(), std::uint8_t{100});
  RgbaFrame image({2, 2});
  // Premultiplied: opaque white, half-covering red, nothing, opaque black.
  const std::uint8_t pixels[] = {255, 255, 255, 255, 128, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0, 255};
  // Copied in one run, which relies on the image's two rows lying next to each other without
  // padding.
  std::copy(std::begin(pixels), std::end(pixels), image.data());
  // Made after the pixels are in place, as the runs describe what the image covers.
  const CoverRuns cover = cover_runs(image);
  // Its top row above the frame, its right column beyond it.
  blend(frame, PlacedOverlay{&image, {3, -1}, 0.5, &cover});
  // Four bytes a pixel, so pixel x starts at byte 4 * x: bytes 12 to 15 are the last pixel of the
  // row.
  const std::uint8_t* row0 = frame.data();
  const std::uint8_t* row1 = frame.data() + frame.stride();
  // Frame (3, 0) is the image's (0, 1): nothing there.
  EXPECT_EQ(std::vector<int>(row0 + 12, row0 + 16), (std::vector<int>{100, 100, 100, 100}));
  // The image ends at row 0, so row 1 must be untouched. This also catches an overlay that isn't
  // cut at the right edge and runs on into the next row with its opaque black pixel.
  EXPECT_TRUE(std::all_of(row1, row1 + frame.stride(), [](std::uint8_t v) { return v == 100; }));

  // The first blend changed nothing, so the frame is still 100 throughout and the sums below start
  // from that.
  blend(frame, PlacedOverlay{&image, {0, 0}, 0.5, &cover});
  // White at half: 255 / 2 + 100 / 2; half-covering red at half: 64 + 75.
  EXPECT_EQ(std::vector<int>(row0, row0 + 3), (std::vector<int>{178, 178, 178}));
  // Alpha 128 at half opacity covers about a quarter, leaving 75 of the frame's 100; only red adds
  // the image's 64.
  EXPECT_EQ(std::vector<int>(row0 + 4, row0 + 7), (std::vector<int>{139, 75, 75}));
  // A fully transparent pixel leaves the frame as it was.
  EXPECT_EQ(std::vector<int>(row1, row1 + 3), (std::vector<int>{100, 100, 100}));
  // Opaque black at half opacity adds nothing and keeps half of 100.
  EXPECT_EQ(std::vector<int>(row1 + 4, row1 + 7), (std::vector<int>{50, 50, 50}));
  EXPECT_EQ(row0[3], 100);  // the frame's alpha is left alone
}

}  // namespace
}  // namespace davrinex::exporter
