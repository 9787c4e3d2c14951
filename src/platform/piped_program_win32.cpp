// Piped programs on Windows: CreatePipe for its standard input and error,
// CreateProcessW with the pipes' far ends as its standard handles, and a
// thread that reads its messages while it runs, so that a program with
// much to say never waits on a full pipe.
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/piped_program.h"

namespace davrinex::platform {
namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const int size =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

std::string system_message(DWORD error) {
  char* text = nullptr;
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = size > 0 && text != nullptr ? std::string(text, size) : std::string();
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(error) : message;
}

void close(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
  }
  handle = nullptr;
}

}  // namespace

struct PipedProgram::State {
  HANDLE process = nullptr;
  HANDLE input = nullptr;     // our end of its standard input
  HANDLE messages = nullptr;  // our end of its standard error
  HANDLE output = nullptr;    // our end of its standard output, when read
  std::thread reader;
  std::string errors;
  bool ended = false;

  void wait() {
    if (!ended) {
      close(input);
      close(output);  // what it would still write goes nowhere: it ends
      WaitForSingleObject(process, INFINITE);
      if (reader.joinable()) {
        reader.join();
      }
      ended = true;
    }
  }

  ~State() {
    if (!ended && process != nullptr) {
      TerminateProcess(process, 1);
      wait();
    }
    if (reader.joinable()) {
      reader.join();
    }
    close(input);
    close(messages);
    close(output);
    close(process);
  }
};

std::string own_program_folder() {
  std::vector<char> name(MAX_PATH);
  for (;;) {
    const DWORD size = GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size < name.size()) {
      std::string path(name.data(), size);
      const std::size_t slash = path.find_last_of("\\/");
      return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }
    name.resize(name.size() * 2);
  }
}

bool is_file(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

PipedProgram::PipedProgram(const std::string& program, const std::string& command_line,
                           bool capture, bool read_output)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE child_input = nullptr;
  HANDLE child_errors = nullptr;
  HANDLE child_output = nullptr;
  if (!CreatePipe(&child_input, &s.input, &inherited, 1 << 20)) {
    throw std::runtime_error("a pipe to " + program + ": " + system_message(GetLastError()));
  }
  // Our ends stay ours: the program inherits only its own.
  SetHandleInformation(s.input, HANDLE_FLAG_INHERIT, 0);
  if (capture) {
    if (!CreatePipe(&s.messages, &child_errors, &inherited, 0)) {
      const DWORD error = GetLastError();
      close(child_input);
      throw std::runtime_error("a pipe from " + program + ": " + system_message(error));
    }
    SetHandleInformation(s.messages, HANDLE_FLAG_INHERIT, 0);
  }
  if (read_output) {
    if (!CreatePipe(&s.output, &child_output, &inherited, 1 << 20)) {
      const DWORD error = GetLastError();
      close(child_input);
      close(child_errors);
      throw std::runtime_error("a pipe from " + program + ": " + system_message(error));
    }
    SetHandleInformation(s.output, HANDLE_FLAG_INHERIT, 0);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_input;
  startup.hStdOutput = read_output ? child_output
                       : capture   ? child_errors
                                   : GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdError = capture ? child_errors : GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line = wide(command_line);
  PROCESS_INFORMATION started{};
  // A process group of its own: Ctrl-C reaches this program alone, which
  // ends the other when it stops.
  const BOOL made = CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                   CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &started);
  const DWORD error = GetLastError();
  close(child_input);
  close(child_errors);
  close(child_output);
  if (!made) {
    throw std::runtime_error(program + ": " + system_message(error));
  }
  CloseHandle(started.hThread);
  s.process = started.hProcess;
  if (capture) {
    s.reader = std::thread([&s] {
      char buffer[4096];
      DWORD got = 0;
      while (ReadFile(s.messages, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        s.errors.append(buffer, got);
      }
    });
  }
}

PipedProgram::~PipedProgram() = default;

bool PipedProgram::write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 16));
    if (!WriteFile(state_->input, bytes, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

std::size_t PipedProgram::read(void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1 << 16));
    if (!ReadFile(state_->output, bytes + done, chunk, &got, nullptr) || got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

unsigned long PipedProgram::finish() {
  state_->wait();
  DWORD code = 1;
  GetExitCodeProcess(state_->process, &code);
  return code;
}

void PipedProgram::end() {
  if (!state_->ended) {
    TerminateProcess(state_->process, 1);
    state_->wait();
  }
}

std::string PipedProgram::errors() const {
  return state_->errors;
}

}  // namespace davrinex::platform
