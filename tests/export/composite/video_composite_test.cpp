// Compositing onto videos made here with FFmpeg's libraries: the frames,
// their time stamps, the copied audio and the metadata come out as the
// source has them; the overlay lands where it is put, in the video's own
// colours, and nothing else changes beyond what re-encoding does.
#include "export/composite/video_composite.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "export/composite/compose.h"
#include "export/look/placement.h"
#include "support/decoded_video.h"
#include "support/scratch_folder.h"
#include "video_fixture.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using testing::DecodedFrame;
using testing::DecodedVideo;
using testing::PacketOf;
using testing::VideoRecipe;

// The three components are equal, so the gray has no colour of its own and its expected chroma is
// the neutral middle in whichever matrix the video uses. block_overlay writes only the red value
// into all three channels, so this has to stay a gray.
constexpr Rgb kGray{128, 128, 128};

// A 48 x 20 overlay: an opaque gray block with a transparent hole in its
// middle, which shows the video through it.
RgbaFrame block_overlay() {
  // The pixels of the hole are never written below, so the hole is transparent only because a new
  // frame starts out that way.
  RgbaFrame overlay({48, 20});
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 48; ++x) {
      // The stride counts bytes, not pixels, and a pixel is four bytes: red, green, blue, alpha.
      std::uint8_t* p = overlay.data() + y * overlay.stride() + x * 4;
      // The hole is 8 x 8 pixels, columns 20 to 27 and rows 6 to 13. The variants test probes it
      // at (24, 10), which leaves at least three transparent pixels on each side of the probe.
      const bool hole = x >= 20 && x < 28 && y >= 6 && y < 14;
      if (!hole) {
        p[0] = p[1] = p[2] = kGray.r;
        p[3] = 255;
      }
    }
  }
  return overlay;
}

// What one run returned, together with what its overlay callback recorded, so that a test can
// compare the moments asked for with the source's time stamps.
struct Composited {
  CompositeResult result;
  std::vector<double> asked;  // the moments the overlay was asked for
};

// Runs composite_video from one file to another and lets it go to its end. A null overlay makes
// the callback answer with nothing for each frame, which gives a plain re-encode to compare a
// drawn one with. The overlay is handed on by pointer, so it has to outlive the call.
Composited composite(const fs::path& source, const fs::path& output, const RgbaFrame* overlay,
                     Point corner, int crf) {
  VideoSource video(source.string());
  CompositeTarget target{output.string(), output.string(), crf, std::nullopt};
  Composited out;
  // This is never set, so the run ends only with the source or with an error.
  const std::atomic<bool> stop{false};
  out.result = composite_video(
      video, target,
      [&](double seconds) -> std::optional<PlacedOverlay> {
        // The moment is recorded before the null check, so the list fills in a plain run too.
        out.asked.push_back(seconds);
        if (overlay == nullptr) {
          return std::nullopt;
        }
        return PlacedOverlay{overlay, corner, 1.0};
      },
      stop, [](std::int64_t) {});
  return out;
}

// One source to try. The name goes into the scratch folder's name, and the extension of the file
// is used again for both outputs, so source and outputs have the same kind of container.
struct Variant {
  const char* name;
  const char* file;
  VideoRecipe recipe;
};

class CompositeVariants : public ::testing::TestWithParam<Variant> {};

// Makes one source and composites it twice at crf 0, with the overlay and without. Times, audio
// and metadata are then compared with the source, pixels outside the overlay and in its hole with
// the plain run, and the opaque part with the gray computed for the video's colours.
TEST_P(CompositeVariants, KeepsFramesTimesAudioAndMetadataAndDrawsInTheVideosColours) {
  const Variant& variant = GetParam();
  const testing::ScratchFolder folder(std::string("composite-") + variant.name);
  const fs::path source = folder / variant.file;
  testing::make_source_video(source, variant.recipe);
  // A fatal assertion in a helper returns only from that helper, so the test itself has to stop
  // here before it reads a source that was not made.
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const fs::path drawn =
      folder / (std::string("drawn") + fs::path(variant.file).extension().string());
  const fs::path plain =
      folder / (std::string("plain") + fs::path(variant.file).extension().string());
  const RgbaFrame overlay = block_overlay();
  // The overlay covers columns 61 to 108 and rows 33 to 52. With chroma halved both ways, column
  // 61 shares its sample with column 60 and column 108 with 109, and the rows do likewise, so each
  // edge blends with the video beside it.
  const Point corner{61, 33};  // odd: chroma shared with the video around it
  const Composited with = composite(source, drawn, &overlay, corner, 0);
  const Composited without = composite(source, plain, nullptr, corner, 0);

  const DecodedVideo in = testing::read_video(source);
  const DecodedVideo out = testing::read_video(drawn);
  const DecodedVideo reference = testing::read_video(plain);
  ASSERT_EQ(in.frames.size(), static_cast<std::size_t>(variant.recipe.frames));
  // The loops below index both lists by one counter, so a difference in length has to end the test
  // here.
  ASSERT_EQ(out.frames.size(), in.frames.size());
  EXPECT_EQ(with.result.frames, variant.recipe.frames);
  EXPECT_EQ(out.seconds(), in.seconds());
  ASSERT_EQ(with.asked.size(), in.frames.size());
  for (std::size_t i = 0; i < in.frames.size(); ++i) {
    // The overlay is asked for by the time since the first frame, not by the container's own
    // stamp: if the first frame is stamped 0.5 s, it asks for 0 and a frame stamped 1.5 s asks for
    // 1.
    EXPECT_DOUBLE_EQ(with.asked[i], in.seconds()[i] - in.seconds()[0]);
  }
  EXPECT_EQ(av_q2d(out.frame_rate), av_q2d(in.frame_rate));
  EXPECT_EQ(out.clockwise, variant.recipe.clockwise);
  EXPECT_EQ(out.creation_time, in.creation_time);
  // The comparison above would also hold if neither file had a creation time.
  EXPECT_FALSE(out.creation_time.empty());
  if (variant.recipe.audio) {
    EXPECT_EQ(out.audio_language, "pol");
    ASSERT_EQ(out.audio.size(), in.audio.size());
    // Without this the loop would pass on a source that has no audio packets.
    ASSERT_FALSE(in.audio.empty());
    for (std::size_t i = 0; i < in.audio.size(); ++i) {
      // Equal bytes in each packet show that the audio was copied, since encoding it again would
      // change them.
      ASSERT_EQ(out.audio[i].data, in.audio[i].data) << "audio packet " << i;
      ASSERT_EQ(out.audio[i].pts, in.audio[i].pts) << "audio packet " << i;
    }
  }

  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(out.frames[0].format);
  const int depth = d->comp[0].depth;
  // One step of an 8-bit video in the codes of this one, so that the tolerances mean the same at
  // each depth. At 10 bits it is 1 << 2 = 4, and two steps allow 8 codes of 1023 where 8 bits
  // allow 2 of 255.
  const int unit = 1 << (depth - 8);
  // video_colour reads an AVFrame, so one is filled with just the format, size and colour fields
  // of the first output frame. It owns no buffers, so nothing has to be freed. The result stands
  // for all frames of the output.
  const VideoColour colour = video_colour([&] {
    AVFrame f{};
    f.format = out.frames[0].format;
    f.width = out.frames[0].width;
    f.height = out.frames[0].height;
    f.colorspace = out.frames[0].colorspace;
    f.color_range = out.frames[0].range;
    return f;
  }());
  // The gray as the output should store it, kept as fractions because it can fall between two
  // codes. In 8-bit limited range its luma is 16 + 128 * 219 / 255, about 125.9; in full range it
  // is 128.
  const std::array<double, 3> gray = code_values(kGray, colour, depth);
  for (std::size_t i = 0; i < out.frames.size(); ++i) {
    const DecodedFrame& o = out.frames[i];
    const DecodedFrame& r = reference.frames[i];
    const DecodedFrame& s = in.frames[i];
    ASSERT_EQ(o.width, s.width);
    ASSERT_EQ(o.height, s.height);
    // Equal counts would not show one frame lost and another doubled, or two exchanged; the number
    // of each frame does.
    EXPECT_EQ(o.number(), static_cast<int>(i));
    EXPECT_EQ(s.number(), static_cast<int>(i));
    // Outside the rectangle (and the chroma samples it shares): as the
    // plain re-encode, which at this quality is the source itself.
    long differences = 0;
    // Every third pixel each way is a ninth of the picture. As the step is odd, it meets even and
    // odd columns and rows alike, and so both sides of a shared chroma sample.
    for (int y = 0; y < o.height; y += 3) {
      for (int x = 0; x < o.width; x += 3) {
        // The overlay with two pixels of margin on each side: columns 59 to 110 and rows 31 to 54
        // are left out, which covers the chroma samples it shares.
        const bool near =
            x >= corner.x - 2 && x < corner.x + 50 && y >= corner.y - 2 && y < corner.y + 22;
        if (near) {
          continue;
        }
        for (int c = 0; c < 3; ++c) {
          // Adds one for each sample that is more than two steps off, so a bad frame is reported
          // once with its count and not once for each pixel.
          differences += std::abs(o.sample(c, x, y) - r.sample(c, x, y)) > 2 * unit;
        }
      }
    }
    EXPECT_EQ(differences, 0) << "frame " << i;
    // Inside: the gray in the video's matrix and range; the hole shows the
    // video, as the plain re-encode has it.
    for (const Point at :
         {Point{corner.x + 4, corner.y + 4}, Point{corner.x + 40, corner.y + 15}}) {
      // Both points are opaque and at least four pixels from the overlay's edges and from the
      // hole, so their chroma is not mixed with the video's.
      for (int c = 0; c < 3; ++c) {
        EXPECT_LE(std::abs(o.sample(c, at.x, at.y) - gray[c]), 2.0 * unit)
            << "frame " << i << " component " << c;
      }
    }
    EXPECT_LE(std::abs(o.sample(0, corner.x + 24, corner.y + 10) -
                       r.sample(0, corner.x + 24, corner.y + 10)),
              2 * unit)
        << "frame " << i;
  }
}

// Starts from the default recipe and lets the caller change it, so a variant states only what is
// different about it. The parameter is a plain function pointer, so the lambdas passed in cannot
// capture anything.
VideoRecipe recipe_with(void (*change)(VideoRecipe&)) {
  VideoRecipe recipe;
  change(recipe);
  return recipe;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CompositeVariants,
    ::testing::Values(Variant{"fps30", "dvr.mp4", VideoRecipe{}},
                      Variant{"fps5994", "dvr.mp4", recipe_with([](VideoRecipe& s) {
                                // One tick is exactly one frame, as the time base is the inverse
                                // of the rate of 60000/1001.
                                s.time_base = {1001, 60000};
                                s.frame_rate = {60000, 1001};
                                s.colorspace = AVCOL_SPC_BT709;
                              })},
                      Variant{"vfr", "dvr.mkv", recipe_with([](VideoRecipe& s) {
                                s.time_base = {1, 60};
                                s.variable_rate = true;
                              })},
                      Variant{"rotated", "dvr.mov",
                              recipe_with([](VideoRecipe& s) { s.clockwise = 90; })},
                      Variant{"tenbit", "dvr.mp4", recipe_with([](VideoRecipe& s) {
                                s.pixels = AV_PIX_FMT_YUV420P10LE;
                                s.colorspace = AVCOL_SPC_BT709;
                              })},
                      Variant{"tenbit422", "dvr.mkv", recipe_with([](VideoRecipe& s) {
                                s.pixels = AV_PIX_FMT_YUV422P10LE;
                                s.colorspace = AVCOL_SPC_SMPTE170M;
                              })},
                      Variant{"odd", "dvr.mkv", recipe_with([](VideoRecipe& s) {
                                s.encoder = "ffv1";
                                s.width = 641;
                                s.height = 361;
                              })},
                      // RGB frames (PNG): converted to Y'CbCr for the encoder, then drawn.
                      Variant{"rgb", "dvr.mkv", recipe_with([](VideoRecipe& s) {
                                s.encoder = "png";
                                s.pixels = AV_PIX_FMT_RGB24;
                              })},
                      Variant{"fullrange", "dvr.mp4", recipe_with([](VideoRecipe& s) {
                                s.range = AVCOL_RANGE_JPEG;
                                s.colorspace = AVCOL_SPC_BT470BG;
                              })}));

TEST(Composite, BadSourcesAreNamedAsSuch) {
  const testing::ScratchFolder folder("composite-bad");
  { std::ofstream(folder / "notes.mp4") << "not a video at all\n"; }
  // The stream above is a temporary in a statement of its own, so the text is written out and the
  // file closed before it is opened here.
  EXPECT_THROW(VideoSource((folder / "notes.mp4").string()), VideoInputError);
  VideoRecipe audio_only;
  audio_only.video = false;
  testing::make_source_video(folder / "audio.m4a", audio_only);
  // Caught by hand and not with EXPECT_THROW because the wording is checked as well. The failure
  // inside the block is reached only if the constructor does not throw.
  try {
    VideoSource source((folder / "audio.m4a").string());
    ADD_FAILURE() << "an audio file opened as a video";
  } catch (const VideoInputError& error) {
    EXPECT_STREQ(error.what(), "holds no video stream");
  }
  // Cut in half: the index at the end is gone, or (with the index first)
  // the frames it lists are.
  for (const bool fast_start : {false, true}) {
    VideoRecipe recipe;
    recipe.fast_start = fast_start;
    recipe.frames = 30;
    const fs::path whole = folder / "whole.mp4";
    const fs::path cut = folder / "cut.mp4";
    testing::make_source_video(whole, recipe);
    fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, fs::file_size(whole) / 2);
    // Opening and compositing both belong to the statement, since the error may come from either:
    // without its index the file cannot be opened, while with the index first it may open and fail
    // only when the lost frames are read.
    EXPECT_THROW(
        {
          VideoSource source(cut.string());
          composite(cut, folder / "out.mp4", nullptr, {}, 18);
        },
        VideoInputError)
        << (fast_start ? "index first" : "index last");
  }
}

TEST(Composite, StopsBetweenFrames) {
  const testing::ScratchFolder folder("composite-stop");
  testing::make_source_video(folder / "dvr.mp4", VideoRecipe{});
  VideoSource video((folder / "dvr.mp4").string());
  // The request stands before the run begins, so not even the first frame is made, and the run
  // reports that it was stopped and does not throw.
  const std::atomic<bool> stop{true};
  const fs::path out = folder / "out.mp4";
  const CompositeResult result = composite_video(
      video, {out.string(), out.string(), 18, std::nullopt}, [](double) { return std::nullopt; },
      stop, [](std::int64_t) {});
  EXPECT_EQ(result.end, PipelineEnd::stopped);
  EXPECT_EQ(result.frames, 0);
}

// An HEVC source comes back as HEVC (libx265), frame for frame.
TEST(Composite, AnHevcSourceIsReencodedAsHevc) {
  const testing::ScratchFolder folder("composite-hevc");
  VideoRecipe recipe;
  recipe.encoder = "libx265";
  recipe.width = 320;
  recipe.height = 240;
  recipe.frames = 6;
  testing::make_source_video(folder / "dvr.mp4", recipe);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const RgbaFrame overlay = block_overlay();
  // At crf 18 the encoding loses detail, so only the codec, the times and the audio are compared
  // below, not the pixels.
  const Composited with = composite(folder / "dvr.mp4", folder / "out.mp4", &overlay, {8, 8}, 18);
  const DecodedVideo in = testing::read_video(folder / "dvr.mp4");
  const DecodedVideo out = testing::read_video(folder / "out.mp4");
  EXPECT_EQ(out.codec, "hevc");
  EXPECT_EQ(out.seconds(), in.seconds());
  EXPECT_EQ(out.audio, in.audio);
}

// The video stream's tag as the container stores it, in letters.
std::string stored_tag(const fs::path& file) {
  // Stays 0 if the file yields no video packet. Otherwise each video packet sets it again from its
  // stream, which has the same tag throughout.
  unsigned tag = 0;
  testing::read_video_file(file, {}, {}, [&](const AVPacket&, const AVStream& stream, PacketOf of) {
    if (of == PacketOf::the_video) {
      tag = stream.codecpar->codec_tag;
    }
  });
  // av_fourcc_make_string writes into this buffer, which must have at least this size, and returns
  // it; the std::string copies the letters before the buffer goes. The first letter is in the
  // lowest byte, so hvc1 is the number 0x31637668.
  char text[AV_FOURCC_MAX_STRING_SIZE] = {};
  return av_fourcc_make_string(text, tag);
}

// HEVC goes into MP4 and QuickTime files tagged hvc1, as cameras write it
// and as Apple's players take it (they refuse hev1, FFmpeg's own choice);
// H.264 keeps its avc1.
TEST(Composite, TagsTheVideoAsApplesPlayersTakeIt) {
  // Skips the whole test, the libx264 case included.
  if (avcodec_find_encoder_by_name("libx265") == nullptr) {
    GTEST_SKIP() << "this FFmpeg has no libx265";
  }
  // The extensions of source and output choose the containers, so a case can also cross from
  // QuickTime to MP4.
  struct Case {
    const char* encoder;
    const char* source;
    const char* output;
    const char* tag;
  };
  const Case cases[] = {
      {"libx265", "dvr.mp4", "out.mp4", "hvc1"},
      {"libx265", "dvr.mov", "out.mov", "hvc1"},
      {"libx265", "dvr.mov", "out.mp4", "hvc1"},
      {"libx264", "dvr.mp4", "out.mp4", "avc1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoder) + " " + c.source + " -> " + c.output);
    const testing::ScratchFolder folder("composite-tag");
    VideoRecipe recipe;
    recipe.encoder = c.encoder;
    recipe.width = 160;
    recipe.height = 120;
    recipe.frames = 4;
    testing::make_source_video(folder / c.source, recipe);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Composited with = composite(folder / c.source, folder / c.output, nullptr, {0, 0}, 18);
    EXPECT_EQ(with.result.end, PipelineEnd::done);
    EXPECT_EQ(stored_tag(folder / c.output), c.tag);
    const DecodedVideo out = testing::read_video(folder / c.output);
    EXPECT_EQ(out.frames.size(), 4U);
  }
}

// HEVC stays HEVC only when the second argument is true and falls back to libx264 when it is
// false. ProRes goes to libx264 even when it is true.
TEST(Composite, ReencodesInTheSourcesFamily) {
  EXPECT_EQ(reencoder_for(AV_CODEC_ID_H264, true).encoder, "libx264");
  EXPECT_EQ(reencoder_for(AV_CODEC_ID_HEVC, true).encoder, "libx265");
  EXPECT_EQ(reencoder_for(AV_CODEC_ID_HEVC, false).encoder, "libx264");
  EXPECT_EQ(reencoder_for(AV_CODEC_ID_PRORES, true).encoder, "libx264");
  EXPECT_EQ(reencoder_for(AV_CODEC_ID_H264, true).preset, "fast");
}

}  // namespace
}  // namespace davrinex::exporter
