// davrinex-export: renders stick logs to overlay videos, PNG sequences or
// raw frames. This entry point only wires the process to the library: the
// settings store, the embedded picture, standard output, the terminal,
// Ctrl-C and SIGTERM.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "assets.h"
#include "export/cli/command_line.h"
#include "export/core/errors.h"
#include "export/run/export_run.h"
#include "platform/output_file.h"
#include "platform/regional.h"
#include "presentation/bmp.h"

#ifdef _WIN32
#include "platform/win_registry.h"
#else
#include "platform/file_registry.h"
#endif

namespace {

std::atomic<bool> stop_requested{false};
std::atomic<int> stop_signal{0};  // the signal that asked to stop

extern "C" void on_interrupt(int signal) {
  stop_signal.store(signal);
  stop_requested.store(true);
}

// A run stopped by SIGTERM ends as the shell reports a process it ended.
int status_after(int status) {
  return status == davrinex::exporter::kExitInterrupted && stop_signal.load() == SIGTERM
             ? davrinex::exporter::kExitTerminated
             : status;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace davrinex;
  using exporter::kProgramName;
  // Raw frames are bytes, not lines: fully buffered whatever the caller
  // asked for (stdbuf -oL would split every frame at each byte 10).
  std::setvbuf(stdout, nullptr, _IOFBF, std::size_t{1} << 16);
  const unsigned cores = std::thread::hardware_concurrency();
  const exporter::CommandLine command =
      exporter::parse_command_line(argc, argv, cores == 0 ? 1 : static_cast<int>(cores));
  std::cout << command.out_text << std::flush;
  std::cerr << command.err_text << std::flush;
  if (!command.options) {
    return command.status;
  }
  exporter::Options options = *command.options;
  // Times in messages are written as the window's read-out writes them.
  options.decimal_separator = platform::read_decimal_separator();

  static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  // Standard output carries raw frames: bytes, and a closed pipe is a
  // write error.
  platform::use_stdout_for_bytes();
  // A file size limit is an output's error like a full disk.
  platform::let_file_size_limit_fail_writes();
#ifdef _WIN32
  platform::WinRegistry registry;
#else
  platform::FileRegistry registry(platform::default_store_path(), [](const std::string& notice) {
    std::cerr << kProgramName << ": " << notice << "\n";
  });
#endif

  try {
    const Bitmap picture = read_bmp(assets::transmitter_bmp());
    exporter::RunEnvironment environment{registry,
                                         picture,
                                         stdout,
                                         std::cout,
                                         std::cerr,
                                         platform::stderr_is_terminal()
                                             ? exporter::ProgressMode::bar
                                             : exporter::ProgressMode::lines,
                                         stop_requested};
    return status_after(exporter::run_export(options, command.outputs, environment));
  } catch (const std::exception& error) {
    std::cerr << kProgramName << ": " << error.what() << "\n";
    return exporter::kExitOutputFailed;
  }
}
