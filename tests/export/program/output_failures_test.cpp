// The real davrinex-export program when its outputs meet trouble: another
// run making the same file at the same time, a file size limit, a full
// disk, a link to nothing under the output's name. Each test works in its own
// scratch folder with its own settings store; the programs run as child
// processes whose standard error comes back through a pipe.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/look/window_look.h"
#include "saved_mapping.h"
#include "support/text_files.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::HasSubstr;

// A run of the program in the background.
struct Child {
  pid_t pid = -1;
  int err = -1;  // the reading end of its standard error
};

struct Outcome {
  int status = -1;  // the exit status, or -1 when a signal ended it
  int signal = 0;   // the signal that ended it
  std::string err;
};

// Starts the program in `dir` with `args`, standard output to `out` (a file
// of `dir`, or /dev/null), and the file size limit in bytes where given.
Child start(const fs::path& dir, const std::vector<std::string>& args,
            const std::string& out = "/dev/null", std::optional<rlim_t> size_limit = {}) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_ends[1], STDERR_FILENO);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    if (::chdir(dir.c_str()) != 0) {
      std::_Exit(126);
    }
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(out_fd, STDOUT_FILENO);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    if (size_limit) {
      const rlimit limit{*size_limit, *size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(DAVRINEX_EXPORT_EXE));
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(DAVRINEX_EXPORT_EXE, argv.data());
    std::_Exit(127);
  }
  ::close(pipe_ends[1]);
  return {pid, pipe_ends[0]};
}

Outcome finish(const Child& child) {
  Outcome outcome;
  char buffer[4096];
  for (ssize_t got; (got = ::read(child.err, buffer, sizeof buffer)) > 0;) {
    outcome.err.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(child.err);
  int raw = 0;
  if (::waitpid(child.pid, &raw, 0) != child.pid) {
    ADD_FAILURE() << "no child " << child.pid;
  } else if (WIFEXITED(raw)) {
    outcome.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    outcome.signal = WTERMSIG(raw);
  }
  return outcome;
}

// What a video file holds, as FFmpeg's decoder finds it.
struct Decoded {
  int frames = 0;
  int errors = 0;  // packets or frames the decoder found damaged
  FrameSize size;
};

Decoded decode(const fs::path& file) {
  Decoded result;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) != 0) {
    result.errors = 1;
    return result;
  }
  avformat_find_stream_info(format, nullptr);
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) {
    avformat_close_input(&format);
    result.errors = 1;
    return result;
  }
  const AVCodecParameters* parameters = format->streams[stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, parameters);
  context->err_recognition = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_EXPLODE;
  avcodec_open2(context, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const auto receive = [&] {
    int status = 0;
    while ((status = avcodec_receive_frame(context, frame)) == 0) {
      ++result.frames;
      result.size = {frame->width, frame->height};
      if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
        ++result.errors;
      }
    }
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
      ++result.errors;
    }
  };
  int read = 0;
  while ((read = av_read_frame(format, packet)) == 0) {
    if (packet->stream_index == stream) {
      if (avcodec_send_packet(context, packet) != 0) {
        ++result.errors;
      }
      receive();
    }
    av_packet_unref(packet);
  }
  if (read != AVERROR_EOF) {
    ++result.errors;
  }
  avcodec_send_packet(context, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  return result;
}

// The names in `dir` that start with a dot and end in .part.
std::vector<std::string> temporary_files(const fs::path& dir) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.ends_with(".part")) {
      found.push_back(name);
    }
  }
  return found;
}

class OutputFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("davrinex-output-failures-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // 60 records at 100 ms, every one moving: 180 frames at 30 fps.
    std::string log = "Time;Roll;Nick;Yaw;Gas\r\n";
    for (int r = 0; r < 60; ++r) {
      log += std::to_string(r) + ";" + std::to_string(1000 + r * 37 % 1000) + ";" +
             std::to_string(1000 + r * 53 % 1000) + ";" + std::to_string(1000 + r * 29 % 1000) +
             ";" + std::to_string(1000 + r * 11 % 1000) + "\r\n";
    }
    write_text(dir_ / "moving.csv", log);
    write_text(dir_ / "config" / "davrinex" / "registry.reg", kShortMapping);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// Two runs make one video at once, at two scales: one publishes its own
// file, whole; the other fails with status 3, saying the name was taken, and
// leaves the winner's file as it is. Neither leaves a temporary file.
TEST_F(OutputFailuresTest, TwoRunsToOneNameLeaveTheWholeFileOfTheOneThatSucceeded) {
  const FrameSize sizes[2] = {{638, 210}, {1274, 420}};  // scales 1 and 2, made even
  for (int round = 0; round < 6; ++round) {
    fs::remove(dir_ / "same.mp4");
    // Each round another run starts first.
    const int first = round % 2;
    Child children[2];
    for (int k = 0; k < 2; ++k) {
      const int run = (first + k) % 2;
      children[run] = start(dir_, {"moving.csv", "-o", "same.mp4", "-q", "-j", "2", "--scale",
                                   std::to_string(run + 1)});
    }
    const Outcome outcomes[2] = {finish(children[0]), finish(children[1])};
    const std::string context =
        "round " + std::to_string(round) + ": " + outcomes[0].err + " / " + outcomes[1].err;
    ASSERT_EQ(outcomes[0].status + outcomes[1].status, 3) << context;
    const int winner = outcomes[0].status == 0 ? 0 : 1;
    ASSERT_EQ(outcomes[1 - winner].status, 3) << context;
    EXPECT_EQ(outcomes[winner].err, "") << context;
    EXPECT_THAT(outcomes[1 - winner].err,
                AnyOf(Eq("davrinex-export: same.mp4 was made meanwhile, and is kept (--force "
                         "replaces it)\n"),
                      Eq("davrinex-export: same.mp4 exists (--force replaces it)\n")))
        << context;
    const Decoded decoded = decode(dir_ / "same.mp4");
    EXPECT_EQ(decoded.errors, 0) << context;
    EXPECT_EQ(decoded.frames, 180) << context;
    EXPECT_EQ(decoded.size.width, sizes[winner].width) << context;
    EXPECT_EQ(decoded.size.height, sizes[winner].height) << context;
    EXPECT_EQ(temporary_files(dir_), std::vector<std::string>{}) << context;
  }
}

// Under a file size limit (ulimit -f) each output fails as on a full disk:
// status 3, the system's reason, and no file left of the output.
TEST_F(OutputFailuresTest, AFileSizeLimitIsAnOutputFailureThatLeavesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string out;      // standard output
    std::string message;  // a part of standard error
  };
  const Case cases[] = {
      {{"-o", "big.mkv"}, "/dev/null", "big.mkv: writing"},
      {{"-o", "big.mp4"}, "/dev/null", "big.mp4: writing"},
      {{"-o", "f_%03d.png"}, "/dev/null", "f_000.png: File too large.\n"},
      {{"-o", "-"}, "raw.bin", "davrinex-export: standard output: File too large.\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"moving.csv", "-q", "-j", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = finish(start(dir_, args, c.out, rlim_t{16} << 10));
    EXPECT_EQ(r.signal, 0) << c.args[1];
    EXPECT_EQ(r.status, 3) << c.args[1] << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args[1];
    EXPECT_THAT(r.err, HasSubstr(": File too large.\n")) << c.args[1];
    EXPECT_EQ(temporary_files(dir_), std::vector<std::string>{}) << c.args[1];
    for (const char* name : {"big.mkv", "big.mp4", "f_000.png"}) {
      EXPECT_FALSE(fs::exists(dir_ / name)) << c.args[1];
    }
    fs::remove(dir_ / "raw.bin");
  }
}

// An output's error names the output once: alone where the message begins
// with it, before the message where that names another file.
TEST_F(OutputFailuresTest, AnOutputErrorNamesTheOutputOnce) {
  write_text(dir_ / "keep.mp4", "mine");
  write_text(dir_ / "plain-file", "not a folder");
  struct Case {
    std::vector<std::string> args;
    std::string out;  // standard output
    std::string err;  // all of it
  };
  const Case cases[] = {
      {{"-o", "-"}, "/dev/full", "davrinex-export: standard output: No space left on device.\n"},
      {{"-o", "keep.mp4"}, "/dev/null", "davrinex-export: keep.mp4 exists (--force replaces it)\n"},
      {{"-o", "plain-file/a.mkv"},
       "/dev/null",
       "davrinex-export: plain-file/a.mkv: plain-file: Not a directory.\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"moving.csv", "-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = finish(start(dir_, args, c.out));
    EXPECT_EQ(r.status, 3) << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
  }
  EXPECT_EQ(read_text(dir_ / "keep.mp4"), "mine");
}

// A symbolic link to nothing under an output's name is an existing output:
// refused before anything is written (here nothing can be: the file size
// limit is 0), and left as it is.
TEST_F(OutputFailuresTest, ALinkToNothingIsRefusedBeforeAnythingIsWritten) {
  fs::create_symlink("nowhere.mkv", dir_ / "link.mkv");
  fs::create_symlink("nowhere.png", dir_ / "f_03.png");
  const std::pair<std::string, std::string> cases[] = {
      {"link.mkv", "davrinex-export: link.mkv exists (--force replaces it)\n"},
      {"f_%02d.png", "davrinex-export: f_%02d.png: f_03.png exists (--force replaces it)\n"},
  };
  for (const auto& [output, message] : cases) {
    const Outcome r = finish(start(dir_, {"moving.csv", "-q", "-o", output}, "/dev/null", 0));
    EXPECT_EQ(r.signal, 0) << output;
    EXPECT_EQ(r.status, 3) << output;
    EXPECT_EQ(r.err, message) << output;
  }
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"config", "f_03.png", "link.mkv", "moving.csv"}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.mkv"));
}

}  // namespace
}  // namespace davrinex::exporter
