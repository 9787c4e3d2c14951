#include "platform/file_registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace davrinex::platform {

// The store keeps the settings library's registry model.
using settings::parse_reg_file;
using settings::RegistryKey;
using settings::RegKeyData;
using settings::RegModel;
using settings::RegRoot;
using settings::RegValue;
using settings::ValueRead;
namespace reg_type = settings::reg_type;

namespace {

struct StoreFile {
  enum class State {
    absent,      // no file (or no folder): an empty store
    ok,          // parsed into `model`
    damaged,     // there, but it does not parse
    unreadable,  // there, but it cannot be read
  };
  State state = State::absent;
  RegModel model;
};

// Far more than the program's eight values and many other programs' keys
// beside them; a larger file is not a settings store, and reading it whole
// could take all the memory there is.
constexpr std::size_t kMaxStoreSize = std::size_t{8} << 20;

// A save's new file is written under the store's name followed by this and
// six random characters; no other file is so named.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::size_t kTempRandomLength = 6;

// How often a save that waits for another running copy tries the lock again.
constexpr auto kLockPoll = std::chrono::milliseconds(2);

// The bytes of the store file, not yet parsed.
struct StoreBytes {
  StoreFile::State state = StoreFile::State::absent;  // ok: `bytes` read
  std::string bytes;
};

StoreBytes read_store(const std::filesystem::path& file) {
  StoreBytes store;
  // Without blocking, so that a FIFO without a writer cannot hang the open.
  int fd;
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    store.state = (errno == ENOENT || errno == ENOTDIR) ? StoreFile::State::absent
                                                        : StoreFile::State::unreadable;
    return store;
  }
  // A FIFO, a device or a folder in the store's place holds no settings and
  // could be read for ever: it reads as no keys, and it is never moved or
  // written through.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    store.state = StoreFile::State::unreadable;
    return store;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxStoreSize) {
    ::close(fd);
    store.state = StoreFile::State::damaged;
    return store;
  }
  // One byte more than the limit tells a file that has grown meanwhile.
  std::string bytes(std::min(static_cast<std::size_t>(st.st_size), kMaxStoreSize) + 1, '\0');
  std::size_t size = 0;
  while (true) {
    if (size == bytes.size()) {
      if (size > kMaxStoreSize) {
        ::close(fd);
        store.state = StoreFile::State::damaged;
        return store;
      }
      bytes.resize(std::min(bytes.size() * 2, kMaxStoreSize + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      ::close(fd);
      store.state = StoreFile::State::unreadable;
      return store;
    }
    if (n == 0) {
      break;
    }
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(size);
  store.state = StoreFile::State::ok;
  store.bytes = std::move(bytes);
  return store;
}

StoreFile parse_store(const StoreBytes& read) {
  StoreFile store;
  store.state = read.state;
  if (read.state == StoreFile::State::ok) {
    if (auto model = parse_reg_file(read.bytes)) {
      store.model = std::move(*model);
    } else {
      store.state = StoreFile::State::damaged;
    }
  }
  return store;
}

StoreFile load_store(const std::filesystem::path& file) {
  return parse_store(read_store(file));
}

// A store may be written unless its file exists without the owner's write
// bit (the Windows read-only attribute, which binds root as well) or cannot
// be written by us at all. A folder that turns out unwritable makes the save
// itself fail.
bool store_writable(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR;
  }
  return (st.st_mode & S_IWUSR) != 0 && ::access(file.c_str(), R_OK | W_OK) == 0;
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::filesystem::path with_suffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += std::string(suffix);
  return result;
}

// An exclusive lock on the store's folder, held by a save from re-reading
// the file until its new file has replaced it, so that two running copies
// never save at once and each value written lands. The folder is locked
// rather than the file, which every save replaces. The system drops the
// lock of a copy that dies.
class FolderLock {
 public:
  // Waits up to `wait` for another copy's save to end; false when the lock
  // could not be had.
  bool take(const std::filesystem::path& folder, std::chrono::milliseconds wait) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        return false;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(kLockPoll);
    }
    return true;
  }
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }

 private:
  int fd_ = -1;
};

// The new files of saves that never finished: a copy killed while saving
// leaves one. Called with the folder locked, when no save of a live copy
// has a new file.
void remove_stale_temps(const std::filesystem::path& file) {
  const std::string prefix = file.filename().string() + std::string(kTempInfix);
  std::error_code error;
  for (std::filesystem::directory_iterator it(file.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + kTempRandomLength && name.starts_with(prefix)) {
      ::unlink(it->path().c_str());
    }
  }
}

// Moves a damaged store aside under the first free name of
// registry.reg.damaged, registry.reg.damaged.1, .2 and so on, never over an
// earlier one. Gives the name, or nothing when it could not be moved.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file) {
  for (unsigned n = 0; n < 10000; ++n) {
    const std::filesystem::path aside =
        with_suffix(file, n == 0 ? std::string(".damaged") : ".damaged." + std::to_string(n));
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      return aside;
    }
    if (errno == EEXIST) {
      continue;
    }
    if (errno != EINVAL && errno != ENOSYS) {
      return std::nullopt;
    }
    // A file system that cannot refuse to replace: look first. The folder
    // lock keeps other copies of the program away meanwhile.
    struct stat st {};
    if (::lstat(aside.c_str(), &st) == 0) {
      continue;
    }
    if (errno != ENOENT || ::rename(file.c_str(), aside.c_str()) != 0) {
      return std::nullopt;
    }
    return aside;
  }
  return std::nullopt;
}

RegValue dword_value(std::string_view name, std::int32_t number) {
  const auto bits = static_cast<std::uint32_t>(number);
  return RegValue{std::string(name),
                  reg_type::dword,
                  {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                   static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}};
}

}  // namespace

// A key of the file store. Reads come from the key as it stood when it was
// opened (or as this key last saved it); each write saves the whole file.
class FileRegistryKey : public RegistryKey {
 public:
  FileRegistryKey(FileRegistry* registry, std::string path, RegKeyData data)
      : registry_(registry), path_(std::move(path)), data_(std::move(data)) {}

  bool is_open() const override { return registry_ != nullptr; }

  bool value_exists(std::string_view name) override {
    return is_open() && find_value(data_, name) != nullptr;
  }

  ValueRead read_value(std::string_view name) override {
    ValueRead read;
    const RegValue* value = is_open() ? find_value(data_, name) : nullptr;
    if (value == nullptr) {
      return read;
    }
    read.type = value->type;
    read.size = static_cast<std::uint32_t>(value->data.size());
    if (value->data.size() > read.data.size()) {
      read.status = ValueRead::Status::more_data;
      return read;
    }
    std::copy(value->data.begin(), value->data.end(), read.data.begin());
    read.status = ValueRead::Status::ok;
    return read;
  }

  bool write_dword(std::string_view name, std::int32_t value) override {
    return is_open() && registry_->save_value(path_, dword_value(name, value), data_);
  }

  void close() override { registry_ = nullptr; }

 private:
  FileRegistry* registry_;  // null once closed, or when the open failed
  std::string path_;
  RegKeyData data_;
};

std::filesystem::path default_store_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      const passwd* user = ::getpwuid(::getuid());
      home = user != nullptr ? user->pw_dir : "";
    }
    base = std::filesystem::path(home) / ".config";
  }
  return base / "davrinex" / "registry.reg";
}

FileRegistry::FileRegistry(std::filesystem::path file,
                           std::function<void(const std::string&)> notify,
                           std::chrono::milliseconds lock_wait)
    : file_(std::move(file)), notify_(std::move(notify)), lock_wait_(lock_wait) {}

std::unique_ptr<RegistryKey> FileRegistry::create_key(RegRoot root, std::string_view path) {
  const std::string full = key_path(root, path);
  StoreBytes read = read_store(file_);
  if (!store_writable(file_) || read.state == StoreFile::State::unreadable) {
    return std::make_unique<FileRegistryKey>(nullptr, full, RegKeyData{});
  }
  // The key reaches the file with its first value; a damaged file is read
  // as holding no keys.
  const RegModel* model = nullptr;
  StoreFile store;
  if (known_ && read.state == StoreFile::State::ok && read.bytes == known_->text) {
    model = &known_->model;
  } else {
    store = parse_store(read);
    model = &store.model;
  }
  const RegKeyData* found = find_key(*model, full);
  RegKeyData data = found != nullptr ? *found : RegKeyData{full, {}};
  if (model == &store.model && store.state == StoreFile::State::ok) {
    known_ = KnownStore{std::move(read.bytes), std::move(store.model)};
  }
  return std::make_unique<FileRegistryKey>(this, full, std::move(data));
}

std::unique_ptr<RegistryKey> FileRegistry::open_key(RegRoot root, std::string_view path) {
  const std::string full = key_path(root, path);
  StoreFile store = load_store(file_);
  if (!key_exists(store.model, full)) {
    return std::make_unique<FileRegistryKey>(nullptr, full, RegKeyData{});
  }
  const RegKeyData* data = find_key(store.model, full);
  return std::make_unique<FileRegistryKey>(this, full, data ? *data : RegKeyData{full, {}});
}

bool FileRegistry::replace_file(const std::filesystem::path& temp,
                                const std::filesystem::path& target) {
  return ::rename(temp.c_str(), target.c_str()) == 0;
}

bool FileRegistry::save_value(const std::string& path, RegValue value, RegKeyData& key) {
  // The notice waits until the save is over and the lock released: while
  // the user reads it, the new store is in place and other copies can save.
  const SaveOutcome outcome = save_locked(path, std::move(value), key);
  if (outcome.notice && notify_) {
    notify_(*outcome.notice);
  }
  return outcome.saved;
}

FileRegistry::SaveOutcome FileRegistry::save_locked(const std::string& path, RegValue value,
                                                    RegKeyData& key) {
  SaveOutcome outcome;
  if (!store_writable(file_)) {
    return outcome;
  }
  const std::filesystem::path folder = file_.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return outcome;
  }
  FolderLock lock;
  if (!lock.take(folder, lock_wait_)) {
    return outcome;
  }
  remove_stale_temps(file_);
  // Another running copy may have saved since this key was opened: start
  // from the file as it is now, so that only this one value changes. While
  // it holds the text this registry last read or saved, that text's model
  // spares parsing it again.
  StoreBytes read = read_store(file_);
  StoreFile store;
  if (known_ && read.state == StoreFile::State::ok && read.bytes == known_->text) {
    store.state = StoreFile::State::ok;
    store.model = std::move(known_->model);
  } else {
    store = parse_store(read);
  }
  known_.reset();
  if (store.state == StoreFile::State::unreadable || !store_writable(file_)) {
    return outcome;
  }
  if (store.state == StoreFile::State::damaged) {
    const std::optional<std::filesystem::path> aside = move_aside(file_);
    if (!aside) {
      return outcome;
    }
    outcome.notice = "The settings file '" + file_.string() +
                     "' could not be read. It has been moved to '" + aside->string() +
                     "' and a new settings file is written in its place.";
  }
  RegKeyData& saved = settings::create_key(store.model, path);
  set_value(saved, std::move(value));
  const RegKeyData result = saved;
  std::string text = format_reg_file(store.model);

  // A complete new file beside the old one, on disk before it replaces it.
  // The folder is not synced after the rename: a crash may then lose this
  // save, but never leaves a half-written store, and typing in a selector
  // saves at every keystroke.
  std::string temp =
      with_suffix(file_, std::string(kTempInfix) + std::string(kTempRandomLength, 'X')).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    return outcome;
  }
  // A file the user has opened to others stays so; a new one is private.
  struct stat old {};
  bool ok = ::stat(file_.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 0777) == 0;
  ok = ok && write_all(fd, text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) {
    ok = replace_file(temp, file_);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return outcome;
  }
  key = result;
  known_ = KnownStore{std::move(text), std::move(store.model)};
  outcome.saved = true;
  return outcome;
}

}  // namespace davrinex::platform
