/*
 * Runs a child process for the tests and collects what it writes and how it ends. The command line
 * is split into words, then the arguments, environment, files and pipes are prepared in the
 * parent, so that after the fork the child only rewires descriptors and executes. The handle that
 * comes back owns the process id and the pipes' reading ends. Finishing it drains both pipes first
 * and only then waits for the process. The process id doubles as the state: above zero a run is
 * still to be waited for, and -1 marks one finished or moved from.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace davrinex::exporter::testing {

namespace fs = std::filesystem;

// Goes through the line once, one character at a time. Quotes may open and close inside a word, so
// pre'fix 'post gathers "pre", then "fix " with its blank, then "post", and ends as the single
// word "prefix post".
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> result;
  std::string word;
  // Kept apart from whether `word` is empty: an opening quote alone sets it, so '' still yields an
  // empty word, while a run of blanks yields none.
  bool in_word = false;
  bool quoting = false;
  for (const char c : line) {
    if (quoting) {
      if (c == '\'') {
        quoting = false;
      } else {
        word += c;
      }
    } else if (c == '\'') {
      quoting = true;
      in_word = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) {
        result.push_back(std::move(word));
        // A string moved from holds an unspecified value, so it is cleared before the next word
        // gathers in it.
        word.clear();
        in_word = false;
      }
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoting) {
    throw std::invalid_argument("a quote left open in: " + std::string(line));
  }
  // The last word has no blank after it to end it.
  if (in_word) {
    result.push_back(std::move(word));
  }
  return result;
}

std::string quoted_word(std::string_view text) {
  if (text.find('\'') != std::string_view::npos) {
    throw std::invalid_argument("no word of a command line can hold a quote: " + std::string(text));
  }
  // Apart: g++ -O3 misreads "'" + a temporary (-Wrestrict).
  std::string word(1, '\'');
  word += text;
  word += '\'';
  return word;
}

namespace {

// The reading end of a pipe left open in the test, the writing end given
// to the program; both closed on every exec.
struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe for the program's output");
  }
  return {ends[0], ends[1]};
}

// The tests' environment with XDG_CONFIG_HOME and the variables of
// `options` set, as NAME=value.
std::vector<std::string> program_environment(const fs::path& folder, const RunOptions& options) {
  // The names to replace are collected first, so that an inherited entry of the same name is
  // dropped below: with LC_ALL=C in the options, the tests' own LC_ALL is left out and only
  // LC_ALL=C is passed on.
  std::vector<std::pair<std::string, std::string>> set = options.environment;
  set.emplace_back("XDG_CONFIG_HOME", (folder / "config").string());
  std::vector<std::string> result;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [key, value] : set) {
      replaced = replaced || name == key;
    }
    if (!replaced) {
      result.emplace_back(entry);
    }
  }
  for (const auto& [key, value] : set) {
    result.push_back(key + "=" + value);
  }
  return result;
}

// The pointers lead into `strings`, which must outlive them and stay unchanged until the exec; the
// closing null is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) {
    result.push_back(s.data());
  }
  result.push_back(nullptr);
  return result;
}

fs::path in_folder(const fs::path& folder, const fs::path& file) {
  return file.is_absolute() ? file : folder / file;
}

// The child's side, between fork and exec: only what is safe there.
[[noreturn]] void become_program(const char* folder, int input, int output, int err,
                                 const rlimit* limit, char* const* argv, char* const* envp) {
  // dup2 gives copies without the close-on-exec flag, so descriptors 0, 1 and 2 survive the exec
  // while the originals close. _exit leaves without running the exit handlers or flushing the
  // stdio buffers copied from the test process.
  if (input < 0 || output < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
      ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::chdir(folder) != 0 ||
      (limit != nullptr && ::setrlimit(RLIMIT_FSIZE, limit) != 0)) {
    ::_exit(127);
  }
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

}  // namespace

RunningProgram start_program(const fs::path& folder, std::string_view args,
                             const RunOptions& options) {
  // Everything the child needs is made here, before the fork.
  std::vector<std::string> argv_strings = words(args);
  // The program's path goes first: it is both argv[0] and what execve runs.
  argv_strings.insert(argv_strings.begin(), DAVRINEX_EXPORT_EXE);
  std::vector<std::string> env_strings = program_environment(folder, options);
  const std::vector<char*> argv = pointers(argv_strings);
  const std::vector<char*> envp = pointers(env_strings);
  const std::string folder_text = folder.string();
  // The parent opens these files from its own working folder, so relative names are joined to
  // `folder` here rather than left to the child's chdir.
  const fs::path input = options.input.empty() ? "/dev/null" : in_folder(folder, options.input);
  const int input_fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  // With an output file both ends stay -1: nothing is read back, and Outcome::out stays empty.
  const Pipe out = options.output.empty() ? make_pipe() : Pipe{};
  const fs::path output = in_folder(folder, options.output);
  const int output_fd =
      options.output.empty()
          ? out.write
          : ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // Without either the program ends at once with status 127; the test is
  // told why.
  if (input_fd < 0) {
    ADD_FAILURE() << "no standard input " << input;
  }
  if (output_fd < 0) {
    ADD_FAILURE() << "no standard output " << output;
  }
  const Pipe err = make_pipe();
  rlimit limit{};
  if (options.file_size_limit) {
    // Soft and hard limit alike, set in the child only, so the test process keeps its own.
    limit = {static_cast<rlim_t>(*options.file_size_limit),
             static_cast<rlim_t>(*options.file_size_limit)};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    become_program(folder_text.c_str(), input_fd, output_fd, err.write,
                   options.file_size_limit ? &limit : nullptr, argv.data(), envp.data());
  }
  // The parent must let go of the writing ends: while it held one, the pipe would never report its
  // end and finish() would wait forever.
  for (const int fd : {input_fd, output_fd, err.write}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  if (pid < 0) {
    for (const int fd : {out.read, err.read}) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
    throw std::runtime_error("the program could not be started");
  }
  return RunningProgram(pid, out.read, err.read);
}

Outcome run_program(const fs::path& folder, std::string_view args, const RunOptions& options) {
  return start_program(folder, args, options).finish();
}

RunningProgram::~RunningProgram() {
  // A run finished or moved from has -1 here and is left alone. Otherwise finish() after the kill
  // also reaps the process and closes the pipes; its outcome is dropped.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    finish();
  }
}

RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_(std::exchange(other.out_, -1)),
      err_(std::exchange(other.err_, -1)) {}

RunningProgram& RunningProgram::operator=(RunningProgram&& other) noexcept {
  if (this != &other) {
    // Takes over the run held so far, whose destructor kills and waits for it at the end of this
    // block, after the new run has moved in.
    RunningProgram gone(std::move(*this));
    pid_ = std::exchange(other.pid_, -1);
    out_ = std::exchange(other.out_, -1);
    err_ = std::exchange(other.err_, -1);
  }
  return *this;
}

void RunningProgram::stop(int signal) const {
  ::kill(pid_, signal);
}

namespace {

// What comes through both pipes until the program closes them; each end
// is closed and set to -1. Both at once: a program that fills one while
// the test waits on the other would never end.
void read_until_closed(int& out_fd, std::string& out, int& err_fd, std::string& err) {
  struct Stream {
    int& fd;
    std::string& text;
  };
  Stream streams[] = {{out_fd, out}, {err_fd, err}};
  for (;;) {
    pollfd polled[2];
    Stream* polled_streams[2];
    nfds_t count = 0;
    // Only open streams are polled, so the places shift: with standard output in a file, polled[0]
    // is standard error. polled_streams keeps track of which is which.
    for (Stream& s : streams) {
      if (s.fd >= 0) {
        polled_streams[count] = &s;
        polled[count++] = {s.fd, POLLIN, 0};
      }
    }
    if (count == 0) {
      return;
    }
    // An interrupted poll falls through with every revents still 0 from its initialization, so
    // nothing is read and the loop polls again.
    if (::poll(polled, count, -1) < 0 && errno != EINTR) {
      ADD_FAILURE() << "the program's output cannot be read";
      return;
    }
    for (nfds_t i = 0; i < count; ++i) {
      // Any event leads to a read, not just POLLIN: a closed writing end may come as POLLHUP
      // alone, and the read then returns 0.
      if (polled[i].revents == 0) {
        continue;
      }
      Stream& s = *polled_streams[i];
      char buffer[65536];
      const ssize_t got = ::read(s.fd, buffer, sizeof buffer);
      if (got > 0) {
        // One read per round, at most 65536 bytes; anything left makes the next poll return at
        // once.
        s.text.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(s.fd);
        // `fd` refers to the caller's descriptor, so this also marks it closed there and drops the
        // stream from the next round.
        s.fd = -1;
      }
    }
  }
}

// How the program ended: its exit status, or the signal that ended it.
void wait_for(pid_t pid, Outcome& outcome) {
  int raw = 0;
  pid_t waited = 0;
  // A signal caught by the test process can interrupt the wait, which is then simply repeated.
  while ((waited = ::waitpid(pid, &raw, 0)) < 0 && errno == EINTR) {
  }
  if (waited != pid) {
    ADD_FAILURE() << "no program " << pid << " to wait for";
  } else if (WIFEXITED(raw)) {
    outcome.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    outcome.signal = WTERMSIG(raw);
  }
}

}  // namespace

Outcome RunningProgram::finish() {
  Outcome outcome;
  if (pid_ <= 0) {
    ADD_FAILURE() << "a run of the program finished twice";
    return outcome;
  }
  // Before the wait, not after: a program blocked on a full pipe would never end. It also means
  // that a descendant holding a writing end open delays the return.
  read_until_closed(out_, outcome.out, err_, outcome.err);
  // Still open only when polling failed and the reading stopped early.
  for (int* fd : {&out_, &err_}) {
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
  }
  wait_for(pid_, outcome);
  // Once waited for, the id may be given to another process; -1 keeps the destructor from killing
  // that one.
  pid_ = -1;
  return outcome;
}

}  // namespace davrinex::exporter::testing
