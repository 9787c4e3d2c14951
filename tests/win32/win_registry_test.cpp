// The settings store over the real registry, on a key of its own under
// HKEY_LOCAL_MACHINE that each test removes again.
#include "platform/win_registry.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "settings/mapping.h"
#include "support/fake_mapping_controls.h"
#include "support/registry_contract.h"

namespace davrinex::settings {
namespace {

using platform::WinRegistry;

class WinRegistryTest : public ::testing::Test {
 protected:
  WinRegistryTest()
      : path_("SOFTWARE\\Orv\\DavrinexTest" + std::to_string(GetCurrentProcessId()) + "\\" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  ~WinRegistryTest() override {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, parent().c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, parent().c_str());
  }
  std::string parent() const { return path_.substr(0, path_.rfind('\\')); }

  // Writes a value with the plain API, of any type.
  void Put(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
  bool KeyExists() const {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

  std::string path_;
  WinRegistry registry_;
};

TEST_F(WinRegistryTest, CreateMakesTheMissingKeysAndWritesDwords) {
  ASSERT_FALSE(KeyExists());
  auto key = registry_.create_key(RegRoot::local_machine, path_);
  ASSERT_TRUE(key->is_open());
  EXPECT_TRUE(key->write_dword("roll_pos", -1));
  EXPECT_TRUE(key->write_dword("roll_pos", 3));  // replaces the value
  EXPECT_TRUE(key->write_dword("nick_pos", -1));
  key->close();
  ASSERT_TRUE(KeyExists());

  // As the system sees them: REG_DWORD, 4 bytes, -1 as FFFFFFFF.
  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, KEY_READ, &raw), ERROR_SUCCESS);
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof data;
  ASSERT_EQ(
      RegQueryValueExA(raw, "nick_pos", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size),
      ERROR_SUCCESS);
  RegCloseKey(raw);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(data, 0xFFFFFFFFu);

  auto opened = registry_.open_key(RegRoot::local_machine, path_);
  ASSERT_TRUE(opened->is_open());
  EXPECT_TRUE(opened->value_exists("roll_pos"));
  EXPECT_FALSE(opened->value_exists("yaw_pos"));
  const ValueRead read = opened->read_value("roll_pos");
  EXPECT_EQ(read.status, ValueRead::Status::ok);
  EXPECT_EQ(read.type, reg_type::dword);
  EXPECT_EQ(read.size, 4u);
  EXPECT_EQ(read.data, (std::array<std::uint8_t, 4>{3, 0, 0, 0}));
}

TEST_F(WinRegistryTest, ReadsGiveTypeAndSizeAndRefuseLongData) {
  Put("seven", REG_SZ, "abcdefg", 8);
  Put("flag", REG_SZ, "1", 2);
  const std::uint8_t binary[4] = {1, 0, 0, 0};
  Put("binary", REG_BINARY, binary, 4);

  auto key = registry_.open_key(RegRoot::local_machine, path_);
  check_long_value_read(*key, "seven");

  const ValueRead flag = key->read_value("flag");
  EXPECT_EQ(flag.status, ValueRead::Status::ok);
  EXPECT_EQ(flag.type, reg_type::sz);
  EXPECT_EQ(flag.size, 2u);
  EXPECT_EQ(flag.data, (std::array<std::uint8_t, 4>{'1', 0, 0, 0}));

  const ValueRead read = key->read_value("binary");
  EXPECT_EQ(read.status, ValueRead::Status::ok);
  EXPECT_EQ(read.type, reg_type::binary);

  EXPECT_EQ(key->read_value("absent").status, ValueRead::Status::failed);
}

TEST_F(WinRegistryTest, AKeyThatCannotBeOpenedFailsEveryValueCallAndIsNotCreated) {
  auto key = registry_.open_key(RegRoot::local_machine, path_);
  EXPECT_FALSE(key->is_open());
  EXPECT_FALSE(key->value_exists("roll_pos"));
  EXPECT_EQ(key->read_value("roll_pos").status, ValueRead::Status::failed);
  EXPECT_FALSE(key->write_dword("roll_pos", 1));
  key->close();
  EXPECT_FALSE(KeyExists());

  // After a close the key is gone for this object too.
  auto created = registry_.create_key(RegRoot::local_machine, path_);
  created->close();
  EXPECT_FALSE(created->is_open());
  EXPECT_FALSE(created->write_dword("roll_pos", 1));
}

// Gives the key the access control list `sddl` ("D:P(A;;KR;;;WD)": everyone
// may read it, nobody write it), keeping the right to change the list.
void SetKeyAccess(const std::string& path, const char* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
  RegCloseKey(key);
  LocalFree(descriptor);
}

// A user who may read the key but not write it still gets its values; only
// the writes fail.
TEST_F(WinRegistryTest, AKeyThatMayOnlyBeReadGivesItsValuesButRefusesWrites) {
  const DWORD three = 3;
  Put("roll_pos", REG_DWORD, &three, sizeof three);
  SetKeyAccess(path_, "D:P(A;;KR;;;WD)(A;;WD;;;WD)");

  auto key = registry_.open_key(RegRoot::local_machine, path_);
  EXPECT_TRUE(key->is_open());
  EXPECT_TRUE(key->value_exists("roll_pos"));
  const ValueRead read = key->read_value("roll_pos");
  EXPECT_EQ(read.status, ValueRead::Status::ok);
  EXPECT_EQ(read.data[0], 3);
  EXPECT_FALSE(key->write_dword("roll_pos", 1));
  key->close();

  auto written = registry_.create_key(RegRoot::local_machine, path_);
  EXPECT_FALSE(written->is_open());
  EXPECT_FALSE(written->write_dword("roll_pos", 1));
  written->close();

  SetKeyAccess(path_, "D:P(A;;KA;;;WD)");  // so that the key can go again
}

using FakeControls = FakeMappingControls;

// Keeps the program's own key as it was: a user's saved mapping survives
// the test, and a key that was not there is removed again.
class ProgramKeyGuard {
 public:
  ProgramKeyGuard() {
    HKEY key = nullptr;
    existed_ = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (!existed_) {
      return;
    }
    for (std::string_view name : kPosValues) {
      Keep(key, name);
    }
    for (std::string_view name : kRevValues) {
      Keep(key, name);
    }
    RegCloseKey(key);
  }
  ~ProgramKeyGuard() {
    if (!existed_) {
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, path_.c_str());
      return;
    }
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, KEY_ALL_ACCESS, &key);
    for (const Saved& value : saved_) {
      if (value.present) {
        RegSetValueExA(key, value.name.c_str(), 0, value.type, value.data.data(),
                       static_cast<DWORD>(value.data.size()));
      } else {
        RegDeleteValueA(key, value.name.c_str());
      }
    }
    RegCloseKey(key);
  }
  ProgramKeyGuard(const ProgramKeyGuard&) = delete;
  ProgramKeyGuard& operator=(const ProgramKeyGuard&) = delete;

 private:
  struct Saved {
    std::string name;
    bool present = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
  };
  void Keep(HKEY key, std::string_view name) {
    Saved value;
    value.name = std::string(name);
    DWORD size = 0;
    value.present = RegQueryValueExA(key, value.name.c_str(), nullptr, &value.type, nullptr,
                                     &size) == ERROR_SUCCESS;
    if (value.present) {
      value.data.resize(size);
      RegQueryValueExA(key, value.name.c_str(), nullptr, &value.type, value.data.data(), &size);
    }
    saved_.push_back(std::move(value));
  }

  std::string path_{kMappingKey};
  bool existed_ = false;
  std::vector<Saved> saved_;
};

// The mapping's save and restore over the real key of the program.
TEST(WinRegistryMapping, SavedMappingComesBackFromHkeyLocalMachine) {
  const ProgramKeyGuard guard;
  WinRegistry registry;
  check_registry_contract(registry);
}

// A program key that everyone may read and nobody write: the restore gives
// the saved mapping, and every save fails at its first value.
TEST(WinRegistryMapping, AKeyThatMayOnlyBeReadIsRestoredButNotSaved) {
  const ProgramKeyGuard guard;
  WinRegistry registry;
  FakeControls saved;
  saved.index = {1, 2, 0, -1};
  saved.box = {true, false, false, true};
  save_mapping(registry, saved);
  {
    struct ReadOnly {
      ReadOnly() { SetKeyAccess(std::string(kMappingKey), "D:P(A;;KR;;;WD)(A;;WD;;;WD)"); }
      ~ReadOnly() { SetKeyAccess(std::string(kMappingKey), "D:P(A;;KA;;;WD)"); }
    } read_only;

    FakeControls restored;
    restore_mapping(registry, 3, restored);
    EXPECT_EQ(restored.index, saved.index);
    EXPECT_EQ(restored.box, saved.box);
    EXPECT_TRUE(restored.errors.empty());

    try {
      save_mapping(registry, restored);
      ADD_FAILURE() << "saved";
    } catch (const RegistryError& error) {
      EXPECT_STREQ(error.what(), "Failed to set data for 'roll_pos'");
    }
  }
}

}  // namespace
}  // namespace davrinex::settings
