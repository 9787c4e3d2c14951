// The registry-style store kept in one text file in the registry editor's
// export format ("REGEDIT4"), so that a user can read and edit it and move
// it to or from a Windows registry export. Keys and values the program does
// not know survive every save. A save locks the store's folder against other
// running copies, writes a complete new file, flushes it and renames it over
// the old one.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "settings/reg_file.h"
#include "settings/registry.h"

namespace davrinex::platform {

// $XDG_CONFIG_HOME/davrinex/registry.reg, or ~/.config/davrinex/registry.reg
// when XDG_CONFIG_HOME is unset, empty or not an absolute path.
std::filesystem::path default_store_path();

class FileRegistry : public settings::Registry {
 public:
  // `notify` receives messages the user should see that are no errors,
  // such as a damaged file moved aside, once the save that found it is
  // over and the folder's lock released. A file whose owner may not write it
  // is read-only for everyone, root included: it gives its values, but every
  // write fails. A write waits up to `lock_wait` for another running copy's
  // save to end, and fails after that.
  explicit FileRegistry(std::filesystem::path file,
                        std::function<void(const std::string&)> notify = {},
                        std::chrono::milliseconds lock_wait = std::chrono::seconds(3));

  std::unique_ptr<settings::RegistryKey> create_key(settings::RegRoot root,
                                                    std::string_view path) override;
  std::unique_ptr<settings::RegistryKey> open_key(settings::RegRoot root,
                                                  std::string_view path) override;

  const std::filesystem::path& file() const { return file_; }

 protected:
  // Puts the finished temporary file in place of the store. The last step of
  // every save; tests stand in for it to stop a save just before it.
  virtual bool replace_file(const std::filesystem::path& temp, const std::filesystem::path& target);

 private:
  friend class FileRegistryKey;

  // Re-reads the file, sets the one value and saves the whole file again,
  // then gives the notice, if any. On success `key` gets the key as saved,
  // other programs' values included.
  bool save_value(const std::string& path, settings::RegValue value, settings::RegKeyData& key);

  // What a save did: whether the value was saved, and what the user should
  // be told about it (a damaged file moved aside, saved or not).
  struct SaveOutcome {
    bool saved = false;
    std::optional<std::string> notice;
  };
  // The save itself, from taking the folder's lock to releasing it.
  SaveOutcome save_locked(const std::string& path, settings::RegValue value,
                          settings::RegKeyData& key);

  std::filesystem::path file_;
  std::function<void(const std::string&)> notify_;
  std::chrono::milliseconds lock_wait_;
  // The store's text as this registry last read or saved it, and its model.
  struct KnownStore {
    std::string text;
    settings::RegModel model;
  };
  std::optional<KnownStore> known_;
};

}  // namespace davrinex::platform
