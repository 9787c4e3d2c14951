// Videos written through FFmpeg's libraries and read back through them.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/memory_registry.h"
#include "assets.h"
#include "export/log/sampling.h"
#include "export/log/timeline.h"
#include "export/look/window_look.h"
#include "export/output/output_plan.h"
#include "export/run/export_run.h"
#include "export/video/encoder.h"
#include "export/video/vp9_frames.h"
#include "presentation/bmp.h"
#include "stick_log/load_log.h"
#include "support/decoded_video.h"
#include "support/memory_source.h"
#include "support/scratch_folder.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using testing::RgbaConversion;
using testing::RgbaVideo;

const Bitmap& picture() {
  static const Bitmap bitmap = read_bmp(assets::transmitter_bmp());
  return bitmap;
}

constexpr std::string_view kLog =
    "Time;Roll;Nick;Yaw;Gas\r\n0;1500;1500;1500;440\r\n1;2000;1000;1500;900\r\n"
    "2;1000;2000;1800;1200\r\n3;1500;1500;1500;440\r\n";

struct Packet {
  std::int64_t pts = 0;
  std::int64_t duration = 0;
  bool key = false;
  std::vector<std::uint8_t> data;
};

// The packets of the file's video stream as they are stored, with their
// time stamps in frames of `fps`.
std::vector<Packet> read_packets(const fs::path& file, int fps) {
  std::vector<Packet> packets;
  const AVRational frames{1, fps};
  const testing::VideoFile read = testing::read_video_file(
      file, {}, {}, [&](const AVPacket& packet, const AVStream& stream, testing::PacketOf of) {
        if (of == testing::PacketOf::the_video) {
          packets.push_back({av_rescale_q(packet.pts, stream.time_base, frames),
                             av_rescale_q(packet.duration, stream.time_base, frames),
                             (packet.flags & AV_PKT_FLAG_KEY) != 0,
                             {packet.data, packet.data + packet.size}});
        }
      });
  EXPECT_EQ(read.errors, 0) << file << ": " << read.first_error;
  return packets;
}

// Every frame of the file's video stream as RGBA, through the named
// decoder or FFmpeg's own for the stream.
RgbaVideo decode_video(const fs::path& file, const std::string& decoder = "") {
  return testing::decode_rgba(file, RgbaConversion::swscale_defaults, decoder);
}

// What a transparent ProRes file made with prores_ks says on standard
// error: the warning where this FFmpeg's prores_ks writes alpha that
// Apple silicon decoders show as opaque (before libavcodec 61).
std::string prores_alpha_warning() {
  if (avcodec_version() >= AV_VERSION_INT(61, 0, 0)) {
    return "";
  }
  return "davrinex-export: warning: prores_ks of this FFmpeg writes an alpha channel that Final "
         "Cut Pro, DaVinci Resolve and Premiere Pro on Apple silicon Macs show as opaque; "
         "without --codec a transparent .mov is QuickTime Animation, which they read with its "
         "alpha.\n";
}

// The first video sample description of a QuickTime file, as its bytes
// say: the codec tag and the depth (32 for a picture with alpha, 24
// without), which editors read to decide whether a clip has alpha.
struct SampleDescription {
  std::string tag;
  int depth = 0;
};

SampleDescription sample_description(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t stsd = bytes.find("stsd");
  // 'stsd', version and flags, entry count; then the entry: size, format,
  // 6 reserved, data reference, version, revision, vendor, temporal and
  // spatial quality, width, height, resolutions, data size, frame count,
  // the 32-byte compressor name and the depth.
  const std::size_t entry = stsd + 12;
  if (stsd == std::string::npos || bytes.size() < entry + 84) {
    return {};
  }
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  return {bytes.substr(entry + 4, 4), byte(entry + 82) << 8 | byte(entry + 83)};
}

// A video of the log at six frames a record, to see its repeats.
struct RepeatCase {
  std::string file;
  std::optional<std::string> codec;
  Background background;
};

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(dir_ / "log.csv", std::ios::binary) << kLog; }

  // The options of a case of repeated frames, at `jobs` threads.
  Options repeating(const RepeatCase& c, int jobs) const {
    Options options;
    options.output = (dir_ / c.file).string();
    options.force = true;
    options.fps = 60;  // six frames a record
    options.codec = c.codec;
    options.background = c.background;
    options.jobs = jobs;
    return options;
  }

  // Renders the log as the options say; standard error must hold `err`
  // alone (nothing, unless a case expects a warning).
  int render(Options options, const std::string& err_wanted = "") {
    options.inputs = {(dir_ / "log.csv").string()};
    options.quiet = true;
    // Each axis its own column: nothing to warn of.
    options.overrides.columns = {"0", "1", "2", "3"};
    std::ostringstream out;
    std::ostringstream err;
    const std::atomic<bool> stop{false};
    RunEnvironment environment{registry_, picture(), stdout, out, err, ProgressMode::quiet, stop};
    const int status = run_export(options, plan_outputs(options), environment);
    EXPECT_EQ(err.str(), err_wanted);
    return status;
  }

  // The frames the renderer makes for the log with the default mapping.
  std::vector<RgbaFrame> expected(const Options& options, FrameSize size) {
    LineStore store;
    MemorySource source(kLog);
    const std::size_t records = static_cast<std::size_t>(Load_log(source, store)) - 1;
    ChannelMapping mapping;
    mapping.selector_index = {0, 1, 2, 3};
    const auto decoded = decode_records(store, records, mapping);
    const Timeline timeline = Timeline::uniform(records, options.period_ms);
    const FrameClock clock{0, timeline.end_ms(), options.fps};
    const OverlayRenderer renderer(picture(), options.background, options.scale, size);
    std::vector<RgbaFrame> frames;
    for (std::int64_t k = 0; k < clock.frame_count(); ++k) {
      RgbaFrame frame;
      renderer.render(
          sample_at(decoded, timeline.position_at(clock.frame_ms(k)), options.interpolation),
          frame);
      frames.push_back(std::move(frame));
    }
    return frames;
  }

  const testing::ScratchFolder scratch_{"video-test"};
  const fs::path& dir_ = scratch_.path();
  davrinex::testing::MemoryRegistry registry_;
};

TEST_F(VideoTest, FfV1InMatroskaIsLosslessFrameByFrame) {
  struct Case {
    Background background;
    Interpolation interpolation;
    std::string pixel_format;
  };
  const Case cases[] = {
      {{BackgroundKind::picture, {}}, Interpolation::linear, "bgr0"},
      {{BackgroundKind::transparent, {}}, Interpolation::none, "bgra"},
  };
  for (const Case& c : cases) {
    Options options;
    options.output = (dir_ / "out.mkv").string();
    options.force = true;
    options.fps = 20;
    options.interpolation = c.interpolation;
    options.background = c.background;
    options.jobs = 3;
    ASSERT_EQ(render(options), 0);
    const RgbaVideo decoded = decode_video(options.output);
    EXPECT_EQ(decoded.pixel_format, c.pixel_format);
    const std::vector<RgbaFrame> frames = expected(options, kViewSize);
    ASSERT_EQ(decoded.frames.size(), frames.size());
    ASSERT_EQ(frames.size(), 8u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
      ASSERT_EQ(decoded.frames[k].size(), kViewSize);
      const std::uint8_t* a = decoded.frames[k].data();
      const std::uint8_t* b = frames[k].data();
      for (std::size_t i = 0; i < frames[k].size_bytes(); i += 4) {
        // bgr0 keeps no alpha; what it decodes to says nothing.
        const bool same = a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2] &&
                          (c.pixel_format == "bgr0" || a[i + 3] == b[i + 3]);
        ASSERT_TRUE(same) << c.pixel_format << ", frame " << k << ", byte " << i;
      }
    }
  }
}

TEST_F(VideoTest, EachTypeGetsItsEncoderAndKeepsAlphaWhereAsked) {
  struct Case {
    std::string file;
    Background background;
    std::optional<std::string> codec;
    std::string pixel_format;
    FrameSize size;
    std::string decoder = "";  // empty for FFmpeg's own
  };
  const Case cases[] = {
      {"a.mp4", {}, {}, "yuv420p", {638, 210}},  // made even for the halved colour planes
      // A transparent .mov is QuickTime Animation unless another encoder is
      // given; ProRes 4444 with alpha as the ProRes decoder gives it back.
      {"a.mov", {BackgroundKind::transparent, {}}, {}, "argb", {637, 210}},
      {"b.mov", {}, std::string("png"), "rgb24", {637, 210}},
      {"c.mov", {BackgroundKind::transparent, {}}, std::string("png"), "rgba", {637, 210}},
      {"d.mov",
       {BackgroundKind::transparent, {}},
       std::string("prores_ks"),
       "yuva444p12le",
       {637, 210}},
      {"e.mov", {}, {}, "yuv444p12le", {637, 210}},  // ProRes 4444 without alpha
      {"a.webm", {BackgroundKind::colour, {0, 255, 0}}, {}, "yuv420p", {638, 210}},
      // VP9's alpha travels beside the picture; libvpx's decoder joins them.
      {"b.webm", {BackgroundKind::transparent, {}}, {}, "yuva420p", {638, 210}, "libvpx-vp9"},
  };
  for (const Case& c : cases) {
    Options options;
    options.output = (dir_ / c.file).string();
    options.fps = 5;
    options.background = c.background;
    options.codec = c.codec;
    options.jobs = 2;
    const bool prores_alpha =
        c.codec == "prores_ks" && c.background.kind == BackgroundKind::transparent;
    ASSERT_EQ(render(options, prores_alpha ? prores_alpha_warning() : ""), 0) << c.file;
    const RgbaVideo decoded = decode_video(options.output, c.decoder);
    EXPECT_EQ(decoded.pixel_format, c.pixel_format) << c.file;
    EXPECT_EQ(decoded.size, c.size) << c.file;
    EXPECT_EQ(decoded.frames.size(), 2u) << c.file;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      EXPECT_NE(entry.path().extension(), ".part") << c.file;  // no temporary file left
    }
  }
}

// A transparent .mov carries its alpha where editors look for it: the
// sample description says 32 bits deep, the codec tag names the encoder,
// and the alpha decodes back as it was drawn. By default that is QuickTime
// Animation, lossless, as is QuickTime PNG (--codec png); ProRes 4444 with
// --codec prores_ks marks its 16-bit alpha
// in each frame header, and this FFmpeg's prores_ks writes that header as
// Apple silicon decoders do not read it (bitstream version 0, a reserved
// bit set beside the alpha channel type), which the run warns of.
TEST_F(VideoTest, ATransparentMovCarriesAlphaWhereEditorsReadIt) {
  struct Case {
    std::string file;
    std::optional<std::string> codec;
    std::string tag;
    int alpha_tolerance;  // of each decoded alpha value
  };
  const Case cases[] = {
      {"default.mov", {}, "rle ", 0},
      {"png.mov", std::string("png"), "png ", 0},
      {"prores.mov", std::string("prores_ks"), "ap4h", 0},
  };
  for (const Case& c : cases) {
    Options options;
    options.output = (dir_ / c.file).string();
    options.fps = 5;
    options.background = {BackgroundKind::transparent, {}};
    options.codec = c.codec;
    const bool prores = c.tag == "ap4h";
    ASSERT_EQ(render(options, prores ? prores_alpha_warning() : ""), 0) << c.file;
    const SampleDescription description = sample_description(options.output);
    EXPECT_EQ(description.tag, c.tag) << c.file;
    EXPECT_EQ(description.depth, 32) << c.file;
    if (prores) {
      for (const Packet& packet : read_packets(options.output, 5)) {
        // Frame size and 'icpf', then the frame header: its size, a
        // reserved byte, the bitstream version, ..., at 17 four reserved
        // bits and the alpha channel type (2: 16 bits).
        ASSERT_GT(packet.data.size(), 26u);
        ASSERT_EQ(std::string(packet.data.begin() + 4, packet.data.begin() + 8), "icpf");
        const std::uint8_t* header = packet.data.data() + 8;
        EXPECT_EQ(header[17] & 0x0f, 2) << c.file;
        const bool as_apple_reads = header[3] == 1 && (header[17] & 0xf0) == 0;
        EXPECT_EQ(as_apple_reads, prores_alpha_warning().empty()) << c.file;
      }
    }
    const RgbaVideo decoded = decode_video(options.output);
    const std::vector<RgbaFrame> frames = expected(options, kViewSize);
    ASSERT_EQ(decoded.frames.size(), frames.size()) << c.file;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      ASSERT_EQ(decoded.frames[k].size(), kViewSize) << c.file;
      const std::uint8_t* a = decoded.frames[k].data();
      const std::uint8_t* b = frames[k].data();
      for (std::size_t i = 3; i < frames[k].size_bytes(); i += 4) {
        ASSERT_NEAR(a[i], b[i], c.alpha_tolerance) << c.file << ", frame " << k << ", byte " << i;
      }
    }
  }
}

// Every frame of the file's video stream converted to RGBA as its tags
// say: matrix and range of each frame.
RgbaVideo decode_with_tags(const fs::path& file, const std::string& decoder = "") {
  return testing::decode_rgba(file, RgbaConversion::as_tagged, decoder);
}

// The mean difference of the colour channels between a decoded frame and
// the RGB frame it was made from, over the opaque pixels whose neighbours
// all have their colour (where halved colour planes keep it whole and a
// lossy encoder has little to lose).
double mean_difference(const RgbaFrame& decoded, const RgbaFrame& made) {
  const FrameSize size = made.size();
  const auto at = [](const RgbaFrame& frame, int x, int y) {
    return frame.data() + (static_cast<std::size_t>(y) * frame.size().width + x) * 4;
  };
  double sum = 0;
  std::size_t count = 0;
  for (int y = 2; y + 2 < size.height; ++y) {
    for (int x = 2; x + 2 < size.width; ++x) {
      const std::uint8_t* p = at(made, x, y);
      bool flat = p[3] == 255;
      for (int dy = -2; dy <= 2 && flat; ++dy) {
        for (int dx = -2; dx <= 2 && flat; ++dx) {
          flat = std::memcmp(at(made, x + dx, y + dy), p, 4) == 0;
        }
      }
      if (!flat) {
        continue;
      }
      const std::uint8_t* q = at(decoded, x, y);
      for (int c = 0; c < 3; ++c) {
        sum += std::abs(int{q[c]} - int{p[c]});
        ++count;
      }
    }
  }
  return count == 0 ? 0 : sum / static_cast<double>(count);
}

// Every video of luma and colour planes is converted with the BT.709
// matrix and tagged so (matrix, primaries, transfer, limited range): read
// back as its tags say, its colours are those of the RGB frames.
TEST_F(VideoTest, EveryYuvVideoIsBt709AndTaggedSo) {
  struct Case {
    std::string file;
    Background background;
    std::string decoder = "";  // empty for FFmpeg's own
    std::optional<std::string> codec = std::nullopt;
  };
  const Case cases[] = {
      {"green.mp4", {BackgroundKind::colour, {0, 192, 0}}},
      {"red.mp4", {BackgroundKind::colour, {205, 63, 56}}},
      {"picture.mp4", {}},
      {"green.webm", {BackgroundKind::colour, {0, 192, 0}}},
      {"picture.mov", {}},
      {"red.mov", {BackgroundKind::colour, {205, 63, 56}}},
      {"alpha.webm", {BackgroundKind::transparent, {}}, "libvpx-vp9"},
      // A transparent .mov is QuickTime Animation (RGB) by default: ProRes given.
      {"alpha.mov", {BackgroundKind::transparent, {}}, "", std::string("prores_ks")},
  };
  for (const Case& c : cases) {
    Options options;
    options.output = (dir_ / c.file).string();
    options.fps = 10;
    options.background = c.background;
    options.codec = c.codec;
    ASSERT_EQ(render(options, c.codec ? prores_alpha_warning() : ""), 0) << c.file;
    const RgbaVideo decoded = decode_with_tags(options.output, c.decoder);
    EXPECT_EQ(decoded.matrix, AVCOL_SPC_BT709) << c.file;
    EXPECT_EQ(decoded.primaries, AVCOL_PRI_BT709) << c.file;
    EXPECT_EQ(decoded.transfer, AVCOL_TRC_BT709) << c.file;
    EXPECT_EQ(decoded.range, AVCOL_RANGE_MPEG) << c.file;
    ASSERT_FALSE(decoded.frames.empty()) << c.file;
    const std::vector<RgbaFrame> frames = expected(options, decoded.frames[0].size());
    ASSERT_EQ(decoded.frames.size(), frames.size()) << c.file;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      EXPECT_LE(mean_difference(decoded.frames[k], frames[k]), 2.0) << c.file << ", frame " << k;
    }
    if (c.background.kind == BackgroundKind::colour) {
      const std::uint8_t* corner = decoded.frames[0].data();
      for (int channel = 0; channel < 3; ++channel) {
        const std::uint8_t want = channel == 0   ? c.background.colour.r
                                  : channel == 1 ? c.background.colour.g
                                                 : c.background.colour.b;
        EXPECT_NEAR(corner[channel], want, 3) << c.file << ", channel " << channel;
      }
    }
  }
}

// A rate of 60000/1001 is written as it is: MP4 and QuickTime keep it
// exactly, frame k at k x 1001/60000 s; Matroska keeps each frame's time to
// the millisecond, which is all its time stamps hold.
TEST_F(VideoTest, AFractionalRateIsWrittenExactly) {
  for (const std::string file : {"a.mp4", "a.mov", "a.mkv", "a.webm"}) {
    Options options;
    options.output = (dir_ / file).string();
    options.fps = FrameRate{60000, 1001};
    ASSERT_EQ(render(options), 0) << file;
    const RgbaVideo decoded = decode_with_tags(options.output);
    ASSERT_EQ(decoded.pts.size(), 24u) << file;  // 400 ms at 59.94 fps
    const bool exact = file == "a.mp4" || file == "a.mov";
    if (exact) {
      EXPECT_EQ(av_cmp_q(decoded.file.real_rate, AVRational{60000, 1001}), 0)
          << file << ": " << decoded.file.real_rate.num << "/" << decoded.file.real_rate.den;
    }
    for (std::size_t k = 0; k < decoded.pts.size(); ++k) {
      const AVRational time =
          av_mul_q(AVRational{static_cast<int>(decoded.pts[k]), 1}, decoded.file.time_base);
      const AVRational want{static_cast<int>(k) * 1001, 60000};
      if (exact) {
        EXPECT_EQ(av_cmp_q(time, want), 0) << file << ", frame " << k;
      } else {
        EXPECT_NEAR(av_q2d(time), av_q2d(want), 0.0005) << file << ", frame " << k;
      }
    }
  }
}

// Encoders that code each frame alone write a repeated frame as the packet
// before once more, at its own time, and it decodes as the frame it repeats.
TEST_F(VideoTest, IntraOnlyVideosRepeatThePacketOfARepeatedFrame) {
  const RepeatCase cases[] = {
      {"a.mov", {}, {}},                                                       // ProRes 4444
      {"b.mov", std::string("prores_ks"), {BackgroundKind::transparent, {}}},  // with alpha
      {"c.mkv", {}, {}},                                                       // FFV1
      {"d.mov", std::string("png"), {BackgroundKind::transparent, {}}},
  };
  for (const RepeatCase& c : cases) {
    for (const int jobs : {1, 4}) {
      const Options options = repeating(c, jobs);
      const bool prores_alpha = c.codec == "prores_ks";
      ASSERT_EQ(render(options, prores_alpha ? prores_alpha_warning() : ""), 0) << c.file;
      const std::vector<Packet> packets =
          read_packets(options.output, static_cast<int>(options.fps.num));
      ASSERT_EQ(packets.size(), 24u) << c.file;
      for (std::size_t k = 0; k < packets.size(); ++k) {
        const Packet& p = packets[k];
        EXPECT_EQ(p.pts, static_cast<std::int64_t>(k)) << c.file << ", packet " << k;
        EXPECT_TRUE(p.key) << c.file << ", packet " << k;
        const Packet& first = packets[k / 6 * 6];  // the first frame of its record
        EXPECT_EQ(p.data, first.data) << c.file << ", packet " << k;
        if (k % 6 == 0 && k > 0) {
          EXPECT_NE(p.data, packets[k - 1].data) << c.file << ", packet " << k;
        }
      }
      const RgbaVideo decoded = decode_video(options.output);
      ASSERT_EQ(decoded.frames.size(), 24u) << c.file;
      for (std::size_t k = 0; k < decoded.frames.size(); ++k) {
        const RgbaFrame& a = decoded.frames[k];
        const RgbaFrame& b = decoded.frames[k / 6 * 6];
        EXPECT_TRUE(std::equal(a.data(), a.data() + a.size_bytes(), b.data()))
            << c.file << ", frame " << k;
      }
    }
  }
}

// The start of a VP9 frame at profile 0 that is no key frame: shown or
// hidden, and the slots it refreshes.
std::vector<std::uint8_t> vp9_inter_frame(bool shown, std::uint8_t refresh) {
  std::vector<bool> bits = {1, 0, 0, 0, 0, 1, shown, 0};  // marker, profile, no show_existing
  if (!shown) {
    bits.push_back(0);  // intra_only
  }
  bits.insert(bits.end(), {0, 0});  // reset_frame_context
  for (int i = 7; i >= 0; --i) {
    bits.push_back(((refresh >> i) & 1) != 0);
  }
  std::vector<std::uint8_t> bytes((bits.size() + 7) / 8 + 4, 0);  // and some frame data
  for (std::size_t i = 0; i < bits.size(); ++i) {
    bytes[i / 8] |= static_cast<std::uint8_t>(bits[i] << (7 - i % 8));
  }
  return bytes;
}

// Packets and the slot left holding the picture shown last, if any.
TEST(Vp9Frames, TheSlotOfThePictureShownFollowsEachFrameOfAPacket) {
  const std::vector<std::uint8_t> key = {0x82, 0x49, 0x83, 0x42, 0, 0};
  const std::vector<std::uint8_t> hidden = vp9_inter_frame(false, 0x04);  // an alt-ref
  const std::vector<std::uint8_t> last = vp9_inter_frame(true, 0x01);
  std::vector<std::uint8_t> superframe = hidden;
  superframe.insert(superframe.end(), last.begin(), last.end());
  // two frames, sizes of one byte
  superframe.insert(superframe.end(), {0xc1, static_cast<std::uint8_t>(hidden.size()),
                                       static_cast<std::uint8_t>(last.size()), 0xc1});
  struct Case {
    const char* what;
    std::vector<std::vector<std::uint8_t>> packets;
    std::optional<int> slot;
  };
  const Case cases[] = {
      {"a key frame", {key}, 0},
      {"a frame into slot 5", {key, vp9_inter_frame(true, 0x20)}, 5},
      {"a frame that refreshes nothing", {key, vp9_inter_frame(true, 0)}, std::nullopt},
      {"a hidden frame, then one into slot 0", {key, superframe}, 0},
      {"the hidden frame shown", {key, superframe, vp9_show_existing(0, 2)}, 2},
      {"no VP9 frame", {key, {0x00, 0x01}}, std::nullopt},
      {"nothing yet", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    Vp9Slots slots;
    for (const std::vector<std::uint8_t>& p : c.packets) {
      slots = after_vp9_packet(slots, p);
    }
    EXPECT_EQ(vp9_slot_of_shown(slots), c.slot) << c.what;
  }
  EXPECT_EQ(vp9_frames(superframe).size(), 2u);
}

// The frame that shows a slot again reads back as that slot, at each profile.
TEST(Vp9Frames, AShowExistingFrameNamesItsSlot) {
  for (int profile = 0; profile < 4; ++profile) {
    for (int slot = 0; slot < 8; ++slot) {
      const std::vector<std::uint8_t> frame = vp9_show_existing(profile, slot);
      EXPECT_EQ(frame.size(), profile == 3 ? 2u : 1u);
      const std::optional<Vp9Header> h = read_vp9_header(frame);
      ASSERT_TRUE(h.has_value()) << profile << ", " << slot;
      EXPECT_EQ(h->profile, profile);
      EXPECT_TRUE(h->show_existing);
      EXPECT_EQ(h->existing_slot, slot);
    }
  }
  EXPECT_EQ(vp9_show_existing(0, 3), (std::vector<std::uint8_t>{0x8b}));
}

// VP9 writes a repeated frame as a frame of one byte that shows the picture
// before again from the decoder's reference slot: every repeat decodes as
// the frame it repeats, through FFmpeg's decoder and libvpx's, alpha too.
TEST_F(VideoTest, Vp9RepeatsShowThePictureBeforeFromItsSlot) {
  const RepeatCase cases[] = {
      {"a.webm", {}, {}},
      {"b.webm", {}, {BackgroundKind::transparent, {}}},
      {"c.mkv", std::string("libvpx-vp9"), {}},
  };
  for (const RepeatCase& c : cases) {
    const bool alpha = c.background.kind == BackgroundKind::transparent;
    for (const int jobs : {1, 4}) {
      const Options options = repeating(c, jobs);
      ASSERT_EQ(render(options), 0) << c.file;
      const std::vector<Packet> packets =
          read_packets(options.output, static_cast<int>(options.fps.num));
      ASSERT_EQ(packets.size(), 24u) << c.file;
      for (std::size_t k = 0; k < packets.size(); ++k) {
        const Packet& p = packets[k];
        EXPECT_EQ(p.pts, static_cast<std::int64_t>(k)) << c.file << ", packet " << k;
        if (k % 6 != 0) {
          // frame_marker 2, profile 0, show_existing_frame, a slot
          ASSERT_EQ(p.data.size(), 1u) << c.file << ", packet " << k;
          EXPECT_EQ(p.data[0] & 0xf8, 0x88) << c.file << ", packet " << k;
          EXPECT_FALSE(p.key) << c.file << ", packet " << k;
        } else {
          EXPECT_GT(p.data.size(), 1u) << c.file << ", packet " << k;
        }
      }
      for (const char* decoder : {"vp9", "libvpx-vp9"}) {
        const RgbaVideo decoded = decode_video(options.output, decoder);
        ASSERT_EQ(decoded.frames.size(), 24u) << c.file << ", " << decoder;
        EXPECT_EQ(decoded.pixel_format,
                  alpha && std::string(decoder) == "libvpx-vp9" ? "yuva420p" : "yuv420p")
            << c.file << ", " << decoder;
        for (std::size_t k = 0; k < decoded.frames.size(); ++k) {
          const RgbaFrame& a = decoded.frames[k];
          const RgbaFrame& b = decoded.frames[k / 6 * 6];
          EXPECT_TRUE(std::equal(a.data(), a.data() + a.size_bytes(), b.data()))
              << c.file << ", " << decoder << ", frame " << k;
          if (k % 6 == 0 && k > 0) {
            const RgbaFrame& before = decoded.frames[k - 1];
            EXPECT_FALSE(std::equal(a.data(), a.data() + a.size_bytes(), before.data()))
                << c.file << ", " << decoder << ", frame " << k;
          }
        }
      }
    }
  }
}

// At a variable frame rate each distinct frame is written once, at its own
// start, and the video lasts as long as at the constant rate.
TEST_F(VideoTest, VariableFrameRateWritesEachDistinctFrameOnceAtItsStart) {
  // Four records, the second and third alike: three distinct frames.
  std::ofstream(dir_ / "log.csv", std::ios::binary)
      << "Time;Roll;Nick;Yaw;Gas\r\n0;1500;1500;1500;440\r\n1;2000;1000;1500;900\r\n"
         "2;2000;1000;1500;900\r\n3;1000;2000;1800;1200\r\n";
  for (const char* file : {"a.mp4", "b.webm", "c.mov", "d.mkv"}) {
    for (const int jobs : {1, 4}) {
      Options options;
      options.output = (dir_ / file).string();
      options.force = true;
      options.fps = 60;
      options.vfr = true;
      options.jobs = jobs;
      ASSERT_EQ(render(options), 0) << file;
      std::vector<Packet> packets = read_packets(options.output, static_cast<int>(options.fps.num));
      std::sort(packets.begin(), packets.end(),
                [](const Packet& a, const Packet& b) { return a.pts < b.pts; });
      std::vector<std::int64_t> starts;
      for (const Packet& p : packets) {
        starts.push_back(p.pts);
      }
      EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 6, 18})) << file;
      const RgbaVideo decoded = decode_video(options.output);
      EXPECT_EQ(av_rescale(decoded.file.duration, options.fps.num, AV_TIME_BASE), 24) << file;
      EXPECT_EQ(decoded.frames.size(), 3u) << file;
    }
  }
}

// A picture converted again only round the boxes that changed since the
// frame it was converted from holds what a whole conversion gives: the
// videos of both ways are the same, packet for packet, in every type and
// with alpha; boxes at the first and last rows, on odd rows, a single
// pixel, two far apart, and one too large to be worth it.
TEST_F(VideoTest, ConvertingOnlyTheChangedPixelsGivesTheWholeConversion) {
  struct Case {
    std::string file;
    std::optional<std::string> codec;
    bool transparent;
  };
  const Case cases[] = {{"a.mp4", {}, false},        {"b.webm", {}, true}, {"c.mov", {}, true},
                        {"d.mov", {}, false},        {"e.mkv", {}, true},  {"f.mov", "png", true},
                        {"g.mov", "prores_ks", true}};
  const std::vector<std::vector<PixelBox>> changes = {
      {{0, 0, 637, 3}},
      {{10, 5, 50, 9}, {600, 201, 637, 209}},
      {{100, 101, 101, 102}},
      {{0, 207, 300, 210}},
      {{20, 3, 40, 17}, {30, 11, 90, 60}},
      {{0, 0, 637, 180}},
      {{317, 99, 333, 117}},
      // Parts of rows: a pixel at an odd column, two areas side by side in
      // the same rows, one that reaches the right edge, one across a
      // boundary of the converter's column blocks, and a column of the
      // whole height.
      {{131, 41, 132, 42}},
      {{70, 20, 200, 30}, {330, 24, 460, 36}},
      {{501, 100, 637, 141}},
      {{63, 150, 65, 153}},
      {{251, 0, 389, 210}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<Packet>> videos;
    for (const bool only_changes : {true, false}) {
      VideoSettings settings;
      settings.file_name = (dir_ / ((only_changes ? "part-" : "whole-") + c.file)).string();
      settings.path = settings.file_name;
      settings.choice = choose_video(settings.file_name, c.codec, c.transparent);
      settings.fps = 30;
      settings.size = video_frame_size(settings.choice, kViewSize);
      VideoEncoder encoder(settings);
      const auto picture = encoder.make_picture();
      // Every pixel its own value, so that a row converted from the wrong
      // place shows.
      RgbaFrame frame(encoder.frame_size());
      std::uint32_t seed = 7;
      const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
      };
      for (std::size_t i = 0; i < frame.size_bytes(); ++i) {
        frame.data()[i] = noise();
      }
      encoder.convert(frame, *picture);
      encoder.encode(*picture, 0);
      for (std::size_t k = 0; k < changes.size(); ++k) {
        for (const PixelBox& b : changes[k]) {
          for (int y = b.top; y < std::min(b.bottom, frame.size().height); ++y) {
            for (int x = b.left * 4; x < std::min(b.right, frame.size().width) * 4; ++x) {
              frame.data()[static_cast<std::size_t>(y) * frame.stride() + x] = noise();
            }
          }
        }
        if (only_changes) {
          encoder.convert(frame, *picture, Redrawn{false, changes[k]});
        } else {
          encoder.convert(frame, *picture);
        }
        encoder.encode(*picture, static_cast<std::int64_t>(k) + 1);
      }
      encoder.finish();
      videos.push_back(read_packets(settings.file_name, 30));
    }
    ASSERT_EQ(videos[0].size(), changes.size() + 1) << c.file;
    ASSERT_EQ(videos[1].size(), videos[0].size()) << c.file;
    for (std::size_t k = 0; k < videos[0].size(); ++k) {
      EXPECT_EQ(videos[0][k].data, videos[1][k].data) << c.file << ", frame " << k;
    }
  }
}

}  // namespace
}  // namespace davrinex::exporter
