#include "settings/file_registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace davrinex::settings {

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

StoreFile load_store(const std::filesystem::path& file) {
  StoreFile store;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    store.state = (errno == ENOENT || errno == ENOTDIR) ? StoreFile::State::absent
                                                        : StoreFile::State::unreadable;
    return store;
  }
  std::string bytes;
  char buffer[16384];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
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
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (auto model = parse_reg_file(bytes)) {
    store.state = StoreFile::State::ok;
    store.model = std::move(*model);
  } else {
    store.state = StoreFile::State::damaged;
  }
  return store;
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
                           std::function<void(const std::string&)> notify)
    : file_(std::move(file)), notify_(std::move(notify)) {}

std::unique_ptr<RegistryKey> FileRegistry::create_key(RegRoot root, std::string_view path) {
  const std::string full = key_path(root, path);
  StoreFile store = load_store(file_);
  if (!store_writable(file_) || store.state == StoreFile::State::unreadable) {
    return std::make_unique<FileRegistryKey>(nullptr, full, RegKeyData{});
  }
  // The key reaches the file with its first value; a damaged file is read
  // as holding no keys.
  RegKeyData data = settings::create_key(store.model, full);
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
  // Another running copy may have saved since this key was opened: start
  // from the file as it is now, so that only this one value changes.
  StoreFile store = load_store(file_);
  if (store.state == StoreFile::State::unreadable || !store_writable(file_)) {
    return false;
  }
  const std::filesystem::path folder = file_.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return false;
  }
  if (store.state == StoreFile::State::damaged) {
    const std::filesystem::path aside = with_suffix(file_, ".damaged");
    if (::rename(file_.c_str(), aside.c_str()) != 0) {
      return false;
    }
    if (notify_) {
      notify_("The settings file '" + file_.string() +
              "' could not be read. It has been moved to '" + aside.string() +
              "' and a new settings file is written in its place.");
    }
  }
  RegKeyData& saved = settings::create_key(store.model, path);
  set_value(saved, std::move(value));
  const RegKeyData result = saved;
  const std::string text = format_reg_file(store.model);

  // A complete new file beside the old one, on disk before it replaces it.
  // The folder is not synced after the rename: a crash may then lose this
  // save, but never leaves a half-written store, and typing in a selector
  // saves at every keystroke.
  std::string temp = with_suffix(file_, ".XXXXXX").string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    return false;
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
    return false;
  }
  key = result;
  return true;
}

}  // namespace davrinex::settings
