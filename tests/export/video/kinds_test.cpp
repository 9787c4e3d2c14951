// The description of the video kinds against FFmpeg's libraries: the pixel
// formats, muxers, containers and quality ranges the table gives are the
// libraries' own, and the choice made from the table alone (as the Windows
// build makes it for ffmpeg.exe) is the libraries' choice, message for
// message.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <string>

#include "export/video/encoder.h"
#include "export/video/kinds.h"

namespace davrinex::exporter {
namespace {

TEST(VideoKinds, PixelFormatsAreFfmpegsOwn) {
  for (const KnownEncoder& encoder : known_encoders()) {
    for (const bool alpha : {false, true}) {
      const PixelFormat& format = encoder_pixels(encoder, alpha);
      SCOPED_TRACE(std::string(encoder.name) + " " + std::string(format.name));
      const AVPixFmtDescriptor* d =
          av_pix_fmt_desc_get(av_get_pix_fmt(std::string(format.name).c_str()));
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(format.alpha, (d->flags & AV_PIX_FMT_FLAG_ALPHA) != 0);
      EXPECT_EQ(format.yuv, (d->flags & AV_PIX_FMT_FLAG_RGB) == 0 && d->nb_components >= 3);
      EXPECT_EQ(format.chroma_shift_w, d->log2_chroma_w);
      EXPECT_EQ(format.chroma_shift_h, d->log2_chroma_h);
      // The frame size either way of encoding.
      const VideoChoice choice{std::string(encoder.name), alpha, ""};
      for (const FrameSize size : {FrameSize{637, 210}, FrameSize{1275, 421}}) {
        const FrameSize made = video_frame_size(choice, size);
        const FrameSize described = size_for(format, size);
        EXPECT_EQ(made.width, described.width);
        EXPECT_EQ(made.height, described.height);
      }
    }
  }
}

TEST(VideoKinds, MuxersAreThoseFfmpegGuesses) {
  for (const VideoType& type : video_types()) {
    const std::string name = "flight" + std::string(type.extension);
    const AVOutputFormat* format = av_guess_format(nullptr, name.c_str(), nullptr);
    ASSERT_NE(format, nullptr) << name;
    EXPECT_EQ(format->name, type.muxer) << name;
  }
}

struct Outcome {
  bool chosen = false;
  VideoChoice choice;
  std::string message;
};

template <typename Choose>
Outcome outcome_of(Choose choose) {
  Outcome outcome;
  try {
    outcome.choice = choose();
    outcome.chosen = true;
  } catch (const EncoderError& error) {
    outcome.message = error.what();
  }
  return outcome;
}

// Every known encoder in every type, with and without alpha, without a
// --crf and at the ends of its range and beyond: the same outcome.
TEST(VideoKinds, TheTablesChoiceIsTheLibrariesChoice) {
  std::vector<std::optional<std::string>> codecs = {std::nullopt};
  for (const KnownEncoder& encoder : known_encoders()) {
    codecs.emplace_back(std::string(encoder.name));
  }
  for (const VideoType& type : video_types()) {
    const std::string name = "flight" + std::string(type.extension);
    for (const auto& codec : codecs) {
      for (const bool alpha : {false, true}) {
        for (const std::optional<int> crf :
             {std::optional<int>{}, std::optional<int>{-1}, std::optional<int>{0},
              std::optional<int>{51}, std::optional<int>{52}, std::optional<int>{63},
              std::optional<int>{64}}) {
          SCOPED_TRACE(name + " " + codec.value_or("(default)") + (alpha ? " alpha" : "") +
                       " crf " + (crf ? std::to_string(*crf) : "none"));
          const Outcome libraries =
              outcome_of([&] { return choose_video(name, codec, alpha, crf); });
          const Outcome table =
              outcome_of([&] { return choose_known_video(name, codec, alpha, crf); });
          EXPECT_EQ(table.chosen, libraries.chosen);
          EXPECT_EQ(table.message, libraries.message);
          EXPECT_EQ(table.choice.codec, libraries.choice.codec);
          EXPECT_EQ(table.choice.alpha, libraries.choice.alpha);
        }
      }
    }
  }
}

TEST(VideoKinds, TheTableKnowsOnlyItsOwnTypesAndEncoders) {
  EXPECT_THROW(choose_known_video("flight.avi", std::nullopt, false, std::nullopt), EncoderError);
  EXPECT_THROW(choose_known_video("flight.mkv", std::string("mpeg4"), false, std::nullopt),
               EncoderError);
}

}  // namespace
}  // namespace davrinex::exporter
