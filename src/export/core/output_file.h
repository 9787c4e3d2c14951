// Writing output files so that no half-written file ever stands under its
// final name: the bytes go to a temporary name of their own beside it, which
// is moved to the final name once complete. Without Overwrite::yes an
// existing file is never replaced, even one that appears while the output
// is being made.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace davrinex::exporter {

// An output's error. A message that begins with the name of the file it is
// about names that file as its subject, so that it is told without the
// output's name when that is the same.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  OutputError(std::string subject, const std::string& message, std::string details = {})
      : std::runtime_error(message), subject_(std::move(subject)), details_(std::move(details)) {}

  const std::string& subject() const { return subject_; }
  // Lines told after the message, as another program wrote them (ffmpeg's
  // own words on its failure); "" for none.
  const std::string& details() const { return details_; }

 private:
  std::string subject_;  // "" for none
  std::string details_;
};

enum class Overwrite { no, yes };

// A temporary name a file is made under: beside it, hidden where names
// starting with a dot are, `tag` telling the files of one name apart:
// .NAME.TAG.part.
std::filesystem::path temporary_name(const std::filesystem::path& final_name, std::string_view tag);

// A file being made under a temporary name of its own, a tag of six random
// letters and digits, made only where nothing stands: runs that make the
// same output at once each write their own file. The file is removed when
// this goes, unless it was published.
class TemporaryFile {
 public:
  // Makes the file, empty and open; raises OutputError.
  explicit TemporaryFile(const std::filesystem::path& final_name);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes the bytes and closes the file; raises OutputError.
  void write(std::span<const std::uint8_t> bytes);
  // Closes the file, for a writer that opens it by its name.
  void close();
  // Gives the file its final name, as publish_file.
  void publish(Overwrite overwrite);

 private:
  std::filesystem::path final_name_;
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  bool published_ = false;
};

// Raises OutputError: "NAME was made meanwhile, and is kept (--force
// replaces it)" when a file stands under the name (the caller has looked for
// one before making the output: exists_error), or the system's reason. The
// temporary file is removed unless it became the output.
void publish_file(const std::filesystem::path& temporary, const std::filesystem::path& final_name,
                  Overwrite overwrite);

// Writes the bytes under a temporary name and publishes them.
void write_file(const std::filesystem::path& final_name, std::span<const std::uint8_t> bytes,
                Overwrite overwrite);

// Gives `final_name` the file `existing` as a second name (a hard link),
// under the same rules as publish_file; false where the file system keeps
// no such names (nothing is made then). Raises OutputError.
bool link_file(const std::filesystem::path& existing, const std::filesystem::path& final_name,
               Overwrite overwrite);

// The error for an output that exists and may not be replaced.
OutputError exists_error(const std::filesystem::path& name);

// Makes the folder that `path` goes into when it is missing; raises
// OutputError about that folder.
void make_folder_of(const std::filesystem::path& path);

// Whether anything stands under the name, a symbolic link to nothing too.
bool name_taken(const std::filesystem::path& name);

}  // namespace davrinex::exporter
