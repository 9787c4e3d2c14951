#include "platform/file_registry.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "settings/mapping.h"
#include "support/fake_mapping_controls.h"
#include "support/registry_contract.h"
#include "support/text_files.h"

namespace davrinex::settings {
namespace {

namespace fs = std::filesystem;
using platform::default_store_path;
using platform::FileRegistry;
using ::testing::HasSubstr;

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

using Controls = FakeMappingControls;

std::string save_error(Registry& registry, const MappingControls& controls) {
  try {
    save_mapping(registry, controls);
  } catch (const RegistryError& error) {
    return error.what();
  }
  return "";
}

std::optional<std::int32_t> stored_dword(const fs::path& file, std::string_view name) {
  const auto model = parse_reg_file(read_text(file));
  if (!model) {
    return std::nullopt;
  }
  const RegKeyData* key = find_key(*model, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex");
  const RegValue* value = key ? find_value(*key, name) : nullptr;
  if (value == nullptr || value->data.size() != 4) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value->data[0] | value->data[1] << 8 | value->data[2] << 16 |
                                   static_cast<std::uint32_t>(value->data[3]) << 24);
}

// A fresh folder as XDG_CONFIG_HOME for each test.
class FileRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "davrinex-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old != nullptr) {
      old_config_ = old;
    }
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    file_ = default_store_path();
  }
  void TearDown() override {
    if (old_config_) {
      ::setenv("XDG_CONFIG_HOME", old_config_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ignored;
    fs::permissions(root_ / "davrinex", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  fs::path root_;
  fs::path file_;
  std::optional<std::string> old_config_;
};

constexpr std::string_view kSaved =
    "REGEDIT4\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
    "\"roll_pos\"=dword:00000002\r\n"
    "\"nick_pos\"=dword:ffffffff\r\n"
    "\"yaw_pos\"=dword:00000000\r\n"
    "\"gas_pos\"=dword:00000001\r\n"
    "\"roll_rev\"=dword:00000001\r\n"
    "\"nick_rev\"=dword:00000000\r\n"
    "\"yaw_rev\"=dword:00000000\r\n"
    "\"gas_rev\"=dword:00000001\r\n\r\n";

Controls sample_controls() {
  Controls controls;
  controls.index = {2, -1, 0, 1};
  controls.box = {true, false, false, true};
  return controls;
}

TEST_F(FileRegistryTest, StorePathFollowsXdgConfigHome) {
  EXPECT_EQ(file_, root_ / "davrinex" / "registry.reg");
  const char* home = std::getenv("HOME");
  const fs::path fallback = fs::path(home ? home : "") / ".config" / "davrinex" / "registry.reg";
  ::setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(default_store_path(), fallback);
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(default_store_path(), fallback);
}

TEST_F(FileRegistryTest, KeepsTheRegistryContract) {
  FileRegistry registry(file_);
  check_registry_contract(registry);
}

TEST_F(FileRegistryTest, ReadingCreatesNothing) {
  FileRegistry registry(file_);
  Controls controls;
  restore_mapping(registry, 3, controls);
  EXPECT_FALSE(registry.open_key(kMappingRoot, kMappingKey)->is_open());
  EXPECT_EQ(controls.index, (std::array<std::int32_t, kChannelCount>{0, 0, 0, 0}));
  EXPECT_FALSE(fs::exists(root_ / "davrinex"));
}

TEST_F(FileRegistryTest, FirstSaveCreatesFolderAndPrivateFile) {
  FileRegistry registry(file_);
  EXPECT_EQ(save_error(registry, sample_controls()), "");

  EXPECT_EQ(read_text(file_), kSaved);
  EXPECT_EQ(mode_of(file_), 0600u);
  EXPECT_EQ(fs::directory_iterator(file_.parent_path())->path(), file_);  // no temp left

  Controls restored;
  restore_mapping(registry, 3, restored);
  EXPECT_EQ(restored.index, sample_controls().index);
  EXPECT_EQ(restored.box, sample_controls().box);
}

TEST_F(FileRegistryTest, SaveKeepsUnknownKeysValuesAndFileMode) {
  const std::string others =
      "REGEDIT4\n\n; kept by hand\n[HKEY_CURRENT_USER\\Software\\Else]\n\"path\"=\"C:\\\\a "
      "\\\"b\\\"\"\n"
      "\"blob\"=hex:01,02,\\\n  03\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\n"
      "\"ROLL_POS\"=dword:00000009\n@=\"default\"\n\"wide\"=hex(7):61,00,00\n";
  write_text(file_, others);
  ::chmod(file_.c_str(), 0644);
  FileRegistry registry(file_);

  ASSERT_EQ(save_error(registry, sample_controls()), "");
  ASSERT_EQ(save_error(registry, sample_controls()), "");

  const auto before = parse_reg_file(others);
  const auto after = parse_reg_file(read_text(file_));
  ASSERT_TRUE(after.has_value());
  ASSERT_EQ(after->keys.size(), 2u);  // no parents added: the export implies them
  EXPECT_EQ(after->keys[0].path, before->keys[0].path);
  ASSERT_EQ(after->keys[0].values.size(), 2u);
  EXPECT_EQ(after->keys[0].values[0].data, before->keys[0].values[0].data);
  EXPECT_EQ(after->keys[0].values[1].data, before->keys[0].values[1].data);
  const RegKeyData& ours = after->keys[1];
  ASSERT_EQ(ours.values.size(), 10u);
  EXPECT_EQ(ours.values[0].name, "ROLL_POS");  // replaced in place, spelling kept
  EXPECT_EQ(stored_dword(file_, "roll_pos"), 2);
  EXPECT_EQ(find_value(ours, "")->data, before->keys[1].values[1].data);
  EXPECT_EQ(find_value(ours, "wide")->type, reg_type::multi_sz);
  EXPECT_EQ(mode_of(file_), 0644u);
}

TEST_F(FileRegistryTest, DamagedFileReadsAsAbsentAndIsMovedAsideOnFirstSave) {
  const std::string garbage =
      "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n\"roll_p";
  write_text(file_, garbage);
  write_text(fs::path(file_) += ".damaged", "an older one");
  write_text(fs::path(file_) += ".damaged.2", "the third");
  std::vector<std::string> notes;
  FileRegistry registry(file_, [&](const std::string& note) { notes.push_back(note); });

  Controls restored;
  restored.box = {true, true, false, false};
  restore_mapping(registry, 2, restored);
  EXPECT_EQ(restored.index, (std::array<std::int32_t, kChannelCount>{0, 0, 0, 0}));
  EXPECT_EQ(restored.box, (std::array<bool, kChannelCount>{true, true, false, false}));
  EXPECT_TRUE(restored.errors.empty());
  EXPECT_EQ(read_text(file_), garbage);  // reading leaves it alone
  EXPECT_TRUE(notes.empty());

  ASSERT_EQ(save_error(registry, sample_controls()), "");

  // Earlier damaged files stay: this one takes the first free name.
  EXPECT_EQ(read_text(fs::path(file_) += ".damaged"), "an older one");
  EXPECT_EQ(read_text(fs::path(file_) += ".damaged.1"), garbage);
  EXPECT_EQ(read_text(fs::path(file_) += ".damaged.2"), "the third");
  EXPECT_EQ(read_text(file_), kSaved);
  ASSERT_EQ(notes.size(), 1u);  // told once, at the move
  EXPECT_THAT(notes[0], HasSubstr("'" + file_.string() + "'"));
  EXPECT_THAT(notes[0], HasSubstr("'" + file_.string() + ".damaged.1'"));

  write_text(file_, "damaged again");
  ASSERT_EQ(save_error(registry, sample_controls()), "");
  EXPECT_EQ(read_text(fs::path(file_) += ".damaged.3"), "damaged again");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_THAT(notes[1], HasSubstr("'" + file_.string() + ".damaged.3'"));
}

// The notice of a damaged file comes once the save is done: while the user
// reads it, the new store is on disk and another copy can save.
TEST_F(FileRegistryTest, NoticeOfADamagedFileComesAfterTheNewStoreIsWritten) {
  write_text(file_, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n\"roll_p");
  struct SeenAtNotice {
    std::optional<std::int32_t> roll_pos;
    bool lock_free = false;
    std::string other_copy_error = "not run";
  };
  std::vector<SeenAtNotice> seen;
  FileRegistry registry(file_, [&](const std::string&) {
    SeenAtNotice now;
    now.roll_pos = stored_dword(file_, "roll_pos");
    const int folder = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    now.lock_free = folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) == 0;
    if (folder >= 0) {
      ::close(folder);
    }
    FileRegistry other(file_, {}, std::chrono::milliseconds(50));
    Controls other_controls = sample_controls();
    other_controls.index[1] = 3;
    now.other_copy_error = save_error(other, other_controls);
    seen.push_back(now);
  });

  ASSERT_EQ(save_error(registry, sample_controls()), "");

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].roll_pos, 2);  // the first value saved, in the new store
  EXPECT_TRUE(seen[0].lock_free);
  EXPECT_EQ(seen[0].other_copy_error, "");
  EXPECT_EQ(read_text(file_), kSaved);  // the rest of this save came after
}

// What lies in the store's place other than a regular file of sane size.
struct OddStoreCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
  bool saves;  // a save replaces it (a damaged file) or fails (no file at all)
};

class OddStore : public FileRegistryTest, public ::testing::WithParamInterface<OddStoreCase> {};

// Each case runs in a child process that a hang cannot keep: an alarm ends it.
TEST_P(OddStore, ReadsAsNoKeysWithoutHangingAndIsNeverWrittenThrough) {
  const OddStoreCase& c = GetParam();
  fs::create_directories(file_.parent_path());
  c.make(file_);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(10);
    FileRegistry registry(file_);
    Controls restored;
    restored.box = {true, false, false, false};
    restore_mapping(registry, 3, restored);
    const bool defaults = restored.index == std::array<std::int32_t, kChannelCount>{0, 0, 0, 0} &&
                          restored.box[0] && restored.errors.empty();
    const std::string error = save_error(registry, sample_controls());
    const bool saved = error.empty();
    const bool as_expected = c.saves ? saved : error == "Failed to set data for 'roll_pos'";
    ::_exit(defaults && as_expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "hung or crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat st {};
  ASSERT_EQ(::lstat(file_.c_str(), &st), 0);
  if (c.saves) {
    EXPECT_EQ(read_text(file_), kSaved);
    EXPECT_TRUE(fs::exists(fs::path(file_) += ".damaged"));
  } else {
    EXPECT_FALSE(S_ISREG(st.st_mode));  // still what it was, in its place
    EXPECT_FALSE(fs::exists(fs::path(file_) += ".damaged"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddStore,
    ::testing::Values(
        OddStoreCase{"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
                     false},
        OddStoreCase{"LinkToDevNull", [](const fs::path& f) { fs::create_symlink("/dev/null", f); },
                     false},
        OddStoreCase{"LinkToDevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                     false},
        // A store with the mapping in it, but padded past any sane size:
        // damaged, without being read.
        OddStoreCase{"Huge",
                     [](const fs::path& f) {
                       std::string text =
                           "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
                           "\"roll_pos\"=dword:00000002\r\n";
                       const std::string comment = "; " + std::string(1000, 'x') + "\r\n";
                       while (text.size() <= (std::size_t{9} << 20)) {
                         text += comment;
                       }
                       write_text(f, text);
                     },
                     true}),
    [](const ::testing::TestParamInfo<OddStoreCase>& info) { return info.param.name; });

TEST_F(FileRegistryTest, ReadOnlyFileGivesItsValuesButRefusesEverySave) {
  write_text(file_,
             "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
             "\"roll_pos\"=dword:00000001\r\n\"gas_rev\"=dword:00000001\r\n");
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  const std::string before = read_text(file_);
  FileRegistry registry(file_);

  Controls restored;
  restore_mapping(registry, 3, restored);
  EXPECT_EQ(restored.index, (std::array<std::int32_t, kChannelCount>{1, 0, 0, 0}));
  EXPECT_TRUE(restored.box[3]);

  EXPECT_EQ(save_error(registry, sample_controls()), "Failed to set data for 'roll_pos'");
  EXPECT_EQ(save_error(registry, sample_controls()), "Failed to set data for 'roll_pos'");
  EXPECT_EQ(read_text(file_), before);
  EXPECT_EQ(mode_of(file_), 0444u);
}

TEST_F(FileRegistryTest, FolderThatCannotBeCreatedFailsTheSave) {
  // Below a regular file no folder can be made, not even by root.
  write_text(root_ / "plain", "x");
  ::setenv("XDG_CONFIG_HOME", (root_ / "plain" / "config").c_str(), 1);
  FileRegistry registry(default_store_path());

  Controls restored;
  restore_mapping(registry, 1, restored);
  EXPECT_TRUE(restored.errors.empty());
  EXPECT_EQ(save_error(registry, sample_controls()), "Failed to set data for 'roll_pos'");
  EXPECT_EQ(read_text(root_ / "plain"), "x");
}

TEST_F(FileRegistryTest, FolderWithoutWritePermissionFailsTheSave) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root writes into any folder";
  }
  FileRegistry registry(file_);
  ASSERT_EQ(save_error(registry, sample_controls()), "");
  ASSERT_EQ(::chmod(file_.parent_path().c_str(), 0500), 0);

  Controls changed = sample_controls();
  changed.index[0] = 0;
  EXPECT_EQ(save_error(registry, changed), "Failed to set data for 'roll_pos'");
  EXPECT_EQ(read_text(file_), kSaved);
}

// Stops every save between writing the new file and renaming it.
class InterruptedRegistry : public FileRegistry {
 public:
  using FileRegistry::FileRegistry;
  std::vector<std::string> temp_texts;

 protected:
  bool replace_file(const fs::path& temp, const fs::path& target) override {
    EXPECT_EQ(temp.parent_path(), target.parent_path());
    temp_texts.push_back(read_text(temp));
    return false;
  }
};

TEST_F(FileRegistryTest, SaveStoppedBeforeTheRenameLeavesTheOldFileWhole) {
  {
    FileRegistry first(file_);
    ASSERT_EQ(save_error(first, sample_controls()), "");
  }
  InterruptedRegistry registry(file_);
  Controls changed = sample_controls();
  changed.index[0] = 0;

  EXPECT_EQ(save_error(registry, changed), "Failed to set data for 'roll_pos'");

  EXPECT_EQ(read_text(file_), kSaved);
  ASSERT_EQ(registry.temp_texts.size(), 1u);
  EXPECT_EQ(parse_reg_file(registry.temp_texts[0])->keys.size(), 3u);  // complete new file
  EXPECT_THAT(registry.temp_texts[0], HasSubstr("\"roll_pos\"=dword:00000000\r\n"));
  EXPECT_EQ(fs::directory_iterator(file_.parent_path())->path(), file_);  // temp removed
}

TEST_F(FileRegistryTest, TempFileLeftByACrashIsIgnored) {
  write_text(file_, std::string(kSaved));
  const fs::path stray = fs::path(file_) += ".Ab12Cd";
  write_text(stray, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n\"roll_pos\"=dw");
  FileRegistry registry(file_);

  Controls restored;
  restore_mapping(registry, 3, restored);
  EXPECT_EQ(restored.index, sample_controls().index);
  Controls changed = sample_controls();
  changed.box[1] = true;
  ASSERT_EQ(save_error(registry, changed), "");
  EXPECT_EQ(stored_dword(file_, "nick_rev"), 1);
}

// Two running copies, each writing a value of its own again and again: the
// saves take turns, so the last write of each lands.
TEST_F(FileRegistryTest, TwoProcessesWritingAtOnceLoseNoUpdate) {
  constexpr int kWrites = 150;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::error_code ignored;
    fs::remove(file_, ignored);
    std::vector<pid_t> children;
    for (const char* name : {"first", "second"}) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        FileRegistry registry(file_);
        const auto key = registry.create_key(kMappingRoot, kMappingKey);
        bool ok = true;
        for (int i = 1; i <= kWrites; ++i) {
          ok = key->write_dword(name, i) && ok;
        }
        ::_exit(ok ? 0 : 1);
      }
      children.push_back(child);
    }
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(stored_dword(file_, "first"), kWrites);
    EXPECT_EQ(stored_dword(file_, "second"), kWrites);
  }
}

// A save waits for the lock of another copy's save, but not for ever.
TEST_F(FileRegistryTest, SaveThatCannotGetTheLockFailsAfterAWhile) {
  {
    FileRegistry first(file_);
    ASSERT_EQ(save_error(first, sample_controls()), "");
  }
  const int folder = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  FileRegistry registry(file_, {}, std::chrono::milliseconds(50));
  Controls changed = sample_controls();
  changed.index[0] = 0;

  EXPECT_EQ(save_error(registry, changed), "Failed to set data for 'roll_pos'");
  EXPECT_EQ(read_text(file_), kSaved);

  ::close(folder);
  EXPECT_EQ(save_error(registry, changed), "");
  EXPECT_EQ(stored_dword(file_, "roll_pos"), 0);
}

// Copies killed at random points of their saves: the store is always whole,
// and the next save clears what the killed ones left.
TEST_F(FileRegistryTest, SavesKilledAtAnyPointLeaveNothingBehind) {
  {
    FileRegistry first(file_);
    ASSERT_EQ(save_error(first, sample_controls()), "");
  }
  std::mt19937 random(11);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  constexpr int kKills = 200;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileRegistry registry(file_);
      Controls controls = sample_controls();
      for (int i = 0;; ++i) {
        controls.index[0] = i % 3;
        try {
          save_mapping(registry, controls);
        } catch (const RegistryError&) {
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(parse_reg_file(read_text(file_)).has_value()) << "after kill " << kill;
  }
  FileRegistry registry(file_);
  ASSERT_EQ(save_error(registry, sample_controls()), "");

  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(file_.parent_path())) {
    left.push_back(entry.path());
  }
  EXPECT_EQ(left, std::vector<fs::path>{file_});
  EXPECT_EQ(read_text(file_), kSaved);
}

// A user's own files beside the store are not taken for a save's leftovers.
TEST_F(FileRegistryTest, FilesThatAreNoLeftoversStay) {
  write_text(file_, std::string(kSaved));
  const std::vector<std::string> others = {"registry.reg.backup", "registry.reg.Ab12Cd",
                                           "registry.reg.tmp-12345", "registry.reg.tmp-1234567",
                                           "other.reg.tmp-123456"};
  for (const std::string& name : others) {
    write_text(file_.parent_path() / name, "mine");
  }
  write_text(fs::path(file_) += ".tmp-Ab12Cd", "REGEDIT4\r\n");
  FileRegistry registry(file_);
  ASSERT_EQ(save_error(registry, sample_controls()), "");
  for (const std::string& name : others) {
    EXPECT_EQ(read_text(file_.parent_path() / name), "mine") << name;
  }
  EXPECT_FALSE(fs::exists(fs::path(file_) += ".tmp-Ab12Cd"));
}

TEST_F(FileRegistryTest, TwoRunningCopiesShareTheFileAndTheLastSaveWins) {
  write_text(file_,
             "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
             "\"shared\"=\"x\"\r\n");
  FileRegistry a(file_);
  FileRegistry b(file_);
  const auto key_a = a.create_key(kMappingRoot, kMappingKey);
  const auto key_b = b.create_key(kMappingRoot, kMappingKey);

  ASSERT_TRUE(key_a->write_dword("only_a", 1));
  ASSERT_TRUE(key_b->write_dword("only_b", 2));
  ASSERT_TRUE(key_a->write_dword("roll_pos", 3));
  ASSERT_TRUE(key_b->write_dword("roll_pos", 4));
  key_a->close();
  key_b->close();

  EXPECT_EQ(stored_dword(file_, "only_a"), 1);
  EXPECT_EQ(stored_dword(file_, "only_b"), 2);
  EXPECT_EQ(stored_dword(file_, "roll_pos"), 4);
  EXPECT_THAT(read_text(file_), HasSubstr("\"shared\"=\"x\"\r\n"));

  // A key opened after both saves reads the other copy's values.
  const auto reader = a.open_key(kMappingRoot, kMappingKey);
  ASSERT_TRUE(reader->is_open());
  EXPECT_TRUE(reader->value_exists("ONLY_B"));
  EXPECT_EQ(reader->read_value("roll_pos").data, (std::array<std::uint8_t, 4>{4, 0, 0, 0}));
}

TEST_F(FileRegistryTest, ReadsReportSizeAndTypeOfLongValues) {
  write_text(file_,
             "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
             "\"roll_pos\"=\"1234567\"\r\n\"nick_pos\"=hex:01,00,00,00\r\n");
  FileRegistry registry(file_);
  const auto key = registry.open_key(kMappingRoot, "software\\orv\\DAVRINEX");
  ASSERT_TRUE(key->is_open());

  check_long_value_read(*key, "roll_pos");
  const ValueRead binary = key->read_value("nick_pos");
  EXPECT_EQ(binary.status, ValueRead::Status::ok);
  EXPECT_EQ(binary.type, reg_type::binary);
  EXPECT_EQ(key->read_value("gas_pos").status, ValueRead::Status::failed);

  key->close();
  EXPECT_FALSE(key->value_exists("roll_pos"));
  EXPECT_FALSE(key->write_dword("roll_pos", 1));

  Controls restored;
  restore_mapping(registry, 3, restored);
  EXPECT_EQ(restored.errors, (std::vector<std::string>{"Failed to get data for 'roll_pos'",
                                                       "Invalid data type for 'nick_pos'"}));
}

}  // namespace
}  // namespace davrinex::settings
