// davrinex-export: renders stick logs to overlay videos, PNG sequences or
// raw frames. This entry point only wires the process to the library: the
// settings store, the embedded picture, standard output, the terminal and
// Ctrl-C.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "assets.h"
#include "export/export_run.h"
#include "export/options.h"
#include "platform/output_file.h"
#include "presentation/bmp.h"

#ifdef _WIN32
#include "platform/win_registry.h"
#else
#include "platform/file_registry.h"
#endif

namespace {

std::atomic<bool> stop_requested{false};

extern "C" void on_interrupt(int) {
  stop_requested.store(true);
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

  static_assert(std::atomic<bool>::is_always_lock_free);
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  // Standard output carries raw frames: bytes, and a closed pipe is a
  // write error.
  platform::use_stdout_for_bytes();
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
    return exporter::run_export(*command.options, command.outputs, environment);
  } catch (const std::exception& error) {
    std::cerr << kProgramName << ": " << error.what() << "\n";
    return exporter::kExitOutputFailed;
  }
}
