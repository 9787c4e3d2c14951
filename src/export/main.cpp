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
#include "presentation/bmp.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "platform/win_registry.h"
#else
#include <unistd.h>

#include "platform/file_registry.h"
#endif

namespace {

std::atomic<bool> stop_requested{false};

extern "C" void on_interrupt(int) {
  stop_requested.store(true);
}

bool stderr_is_terminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return ::isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace davrinex;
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
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  platform::WinRegistry registry;
#else
  // A closed pipe on standard output is reported as a write error.
  std::signal(SIGPIPE, SIG_IGN);
  platform::FileRegistry registry(platform::default_store_path(), [](const std::string& notice) {
    std::cerr << "davrinex-export: " << notice << "\n";
  });
#endif

  try {
    const Bitmap picture = read_bmp(assets::transmitter_bmp());
    exporter::RunEnvironment environment{
        registry,
        picture,
        stdout,
        std::cout,
        std::cerr,
        stderr_is_terminal() ? exporter::ProgressMode::bar : exporter::ProgressMode::lines,
        stop_requested};
    return exporter::run_export(*command.options, environment);
  } catch (const std::exception& error) {
    std::cerr << "davrinex-export: " << error.what() << "\n";
    return exporter::kExitOutputFailed;
  }
}
