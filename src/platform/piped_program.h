// Windows: another program run with its standard input fed from this one
// through a pipe and its standard error (and output) captured, as the
// exporter runs FFmpeg's ffmpeg.exe; and the folder of this program's own
// exe. No shell is involved: the program is started by its path with the
// command line given.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace davrinex::platform {

// The folder that holds the running exe, without a separator at its end.
std::string own_program_folder();

// Whether a regular file stands under the name.
bool is_file(const std::string& path);

class PipedProgram {
 public:
  // Starts `program` with `command_line` (its whole command line, the
  // program's name first, quoted as the C runtime splits it). With
  // `capture` its standard error and output are kept for errors(), else
  // they go where this program's standard error goes. The program ignores
  // Ctrl-C: the caller ends it. With `read_output` its standard output
  // comes to read() instead, and only its standard error is captured.
  // Raises std::runtime_error with the system's reason.
  PipedProgram(const std::string& program, const std::string& command_line, bool capture,
               bool read_output = false);
  // Ends the program if it still runs.
  ~PipedProgram();
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  // Writes the bytes to its standard input; false when it no longer reads
  // (it has ended).
  bool write(const void* data, std::size_t size);
  // Reads its standard output (started with `read_output`) until `size`
  // bytes came or it ended: the bytes read.
  std::size_t read(void* data, std::size_t size);
  // Closes its standard input and waits for it to end: its exit code.
  unsigned long finish();
  // Ends it at once and waits until it has.
  void end();
  // What it wrote while captured, once it has ended.
  std::string errors() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace davrinex::platform
