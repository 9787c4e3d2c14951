/*
 * Output bytes collect in a sibling of the final name and reach that name by a rename.
 * TemporaryFile owns the sibling from its creation until publish hands it to publish_file, which
 * moves it or removes it. write_file runs the whole path: create, write, publish. link_file gives
 * an existing file a second name instead of copying it, directly when nothing may be replaced,
 * otherwise through a temporary link that publish_file moves into place.
 */
#include "export/core/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "platform/output_file.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

// For errno values, as stdio and the platform calls report them; the overload below takes the
// std::filesystem errors.
OutputError system_reason(const fs::path& name, int error) {
  return OutputError(name.string(), name.string() + ": " + std::strerror(error));
}

OutputError system_reason(const fs::path& name, const std::error_code& error) {
  return OutputError(name.string(), name.string() + ": " + error.message());
}

// Lower case only: the tags stay apart where case is not.
std::string random_tag(std::random_device& random) {
  constexpr std::string_view kSigns = "abcdefghijklmnopqrstuvwxyz0123456789";
  // The distribution includes both ends, hence the - 1. Six signs out of 36 give about 2.2 billion
  // tags.
  std::uniform_int_distribution<std::size_t> pick(0, kSigns.size() - 1);
  std::string tag(6, ' ');
  for (char& c : tag) {
    c = kSigns[pick(random)];
  }
  return tag;
}

OutputError made_meanwhile_error(const fs::path& name) {
  return OutputError(name.string(),
                     name.string() + " was made meanwhile, and is kept (--force replaces it)");
}

}  // namespace

// out/a.mp4 with the tag k3x9q0 becomes out/.a.mp4.k3x9q0.part. Staying in the same folder keeps
// the later rename within one file system.
fs::path temporary_name(const fs::path& final_name, std::string_view tag) {
  std::string name = final_name.filename().string();
  name.insert(name.begin(), '.');
  name.append(".").append(tag).append(".part");
  return final_name.parent_path() / name;
}

TemporaryFile::TemporaryFile(const fs::path& final_name) : final_name_(final_name) {
  std::random_device random;
  // A name taken by another run is passed over for the next tag.
  constexpr int kTries = 100;
  // EEXIST lets the loop begin. Another error ends it at once, while 100 taken names in a row
  // leave EEXIST to be reported.
  int error = EEXIST;
  for (int attempt = 0; attempt < kTries && error == EEXIST; ++attempt) {
    const fs::path name = temporary_name(final_name, random_tag(random));
    const platform::NewFile made = platform::create_new_file(name);
    error = made.error;
    if (made.file != nullptr) {
      path_ = name;
      file_ = made.file;
      return;
    }
  }
  throw system_reason(final_name, error);
}

TemporaryFile::~TemporaryFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
  // A destructor must not throw, so a failed removal is ignored.
  if (!published_) {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
}

void TemporaryFile::write(std::span<const std::uint8_t> bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  // Saved at once, since fclose may change errno.
  const int write_error = errno;
  // fclose flushes what stdio still buffers, so a full disk may show only here; its result counts
  // as much as that of fwrite.
  const bool closed = std::fclose(file_) == 0;
  // Cleared before the throw below, or the destructor would close the file a second time.
  file_ = nullptr;
  if (!written || !closed) {
    throw system_reason(final_name_, written ? errno : write_error);
  }
}

void TemporaryFile::close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void TemporaryFile::publish(Overwrite overwrite) {
  // Does nothing after write, which has closed the file already.
  close();
  // publish_file removes the file when it fails.
  published_ = true;
  publish_file(path_, final_name_, overwrite);
}

OutputError exists_error(const fs::path& name) {
  return OutputError(name.string(), name.string() + " exists (--force replaces it)");
}

bool name_taken(const fs::path& name) {
  std::error_code error;
  return fs::exists(fs::symlink_status(name, error));
}

void publish_file(const fs::path& temporary, const fs::path& final_name, Overwrite overwrite) {
  std::error_code error;
  if (overwrite == Overwrite::yes) {
    // rename takes the place of an existing file, so the old output stands until the new one is
    // complete.
    fs::rename(temporary, final_name, error);
    if (error) {
      fs::remove(temporary);
      throw system_reason(final_name, error);
    }
    return;
  }
  // Nothing is replaced even in a race where the system can promise it;
  // elsewhere the name is tested, then taken.
  const platform::NewName moved = platform::move_to_new_name(temporary, final_name);
  // Only unsupported goes on to the test and rename below; the other outcomes return or throw
  // here.
  switch (moved.outcome) {
    case platform::NewName::Outcome::moved:
      return;
    case platform::NewName::Outcome::name_taken:
      fs::remove(temporary, error);
      throw made_meanwhile_error(final_name);
    case platform::NewName::Outcome::failed:
      fs::remove(temporary, error);
      throw system_reason(final_name, moved.error);
    case platform::NewName::Outcome::unsupported:
      break;
  }
  if (name_taken(final_name)) {
    fs::remove(temporary, error);
    throw made_meanwhile_error(final_name);
  }
  fs::rename(temporary, final_name, error);
  if (error) {
    fs::remove(temporary);
    throw system_reason(final_name, error);
  }
}

namespace {

// Whether the file system (or the system) makes no hard links here.
bool links_unsupported(const std::error_code& error) {
  // These mean that a link cannot be made here at all, so link_file returns false and its caller
  // can choose another way. Other errors are raised.
  return error == std::errc::operation_not_supported ||
         error == std::errc::operation_not_permitted || error == std::errc::cross_device_link ||
         error == std::errc::too_many_links || error == std::errc::function_not_supported;
}

}  // namespace

bool link_file(const fs::path& existing, const fs::path& final_name, Overwrite overwrite) {
  std::error_code error;
  if (overwrite == Overwrite::no) {
    // Making a link fails on a name that exists, so the test and the creation are one step and
    // nothing can slip in between.
    fs::create_hard_link(existing, final_name, error);
    if (error == std::errc::file_exists) {
      throw exists_error(final_name);
    }
    if (links_unsupported(error)) {
      return false;
    }
    if (error) {
      throw system_reason(final_name, error);
    }
    return true;
  }
  // Replacing goes through a temporary name of its own, so that the old
  // file stays until the new name is there.
  std::random_device random;
  fs::path name;
  constexpr int kTries = 100;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    name = temporary_name(final_name, random_tag(random));
    fs::create_hard_link(existing, name, error);
    // Success ends the loop as well as a real failure; only a taken name earns another tag. After
    // 100 taken names file_exists remains and is raised below.
    if (error != std::errc::file_exists) {
      break;
    }
  }
  if (links_unsupported(error)) {
    return false;
  }
  if (error) {
    throw system_reason(final_name, error);
  }
  publish_file(name, final_name, overwrite);
  return true;
}

void write_file(const fs::path& final_name, std::span<const std::uint8_t> bytes,
                Overwrite overwrite) {
  // If write throws, this object's destructor removes the partial file.
  TemporaryFile file(final_name);
  file.write(bytes);
  file.publish(overwrite);
}

void make_folder_of(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path();
  // A bare name such as a.mp4 has no parent part: it goes into the current folder, and there is
  // nothing to make.
  if (parent.empty()) {
    return;
  }
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  // A folder that exists already is no error, so the call's return value is not needed.
  if (error) {
    throw OutputError(parent.string(), parent.string() + ": " + error.message());
  }
}

}  // namespace davrinex::exporter
