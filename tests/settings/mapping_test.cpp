#include "settings/mapping.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_mapping_controls.h"
#include "support/registry_contract.h"

namespace davrinex::settings {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct StoredValue {
  std::uint32_t type = reg_type::dword;
  std::vector<std::uint8_t> data;
};

StoredValue dword(std::int32_t number) {
  const auto bits = static_cast<std::uint32_t>(number);
  return {reg_type::dword,
          {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
           static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}};
}

// A registry of one key that records every call made on it.
class FakeRegistry : public Registry {
 public:
  bool key_exists = false;
  bool open_fails = false;            // the open of create_key fails
  std::optional<std::string> refuse;  // a write of this value fails
  std::map<std::string, StoredValue> values;
  std::vector<std::string> log;

  class Key : public RegistryKey {
   public:
    Key(FakeRegistry& owner, bool open) : owner_(owner), open_(open) {}
    bool is_open() const override { return open_; }
    bool value_exists(std::string_view name) override {
      owner_.log.push_back("exists " + std::string(name));
      return open_ && owner_.values.count(std::string(name)) != 0;
    }
    ValueRead read_value(std::string_view name) override {
      owner_.log.push_back("read " + std::string(name));
      ValueRead read;
      const auto it = owner_.values.find(std::string(name));
      if (!open_ || it == owner_.values.end()) {
        return read;
      }
      read.type = it->second.type;
      read.size = static_cast<std::uint32_t>(it->second.data.size());
      if (read.size > 4) {
        read.status = ValueRead::Status::more_data;
        return read;
      }
      std::copy(it->second.data.begin(), it->second.data.end(), read.data.begin());
      read.status = ValueRead::Status::ok;
      return read;
    }
    bool write_dword(std::string_view name, std::int32_t value) override {
      owner_.log.push_back("write " + std::string(name) + "=" + std::to_string(value));
      if (!open_ || owner_.refuse == name) {
        return false;
      }
      owner_.values[std::string(name)] = dword(value);
      return true;
    }
    void close() override {
      if (open_) {
        owner_.log.push_back("close");
      }
      open_ = false;
    }

   private:
    FakeRegistry& owner_;
    bool open_;
  };

  std::unique_ptr<RegistryKey> create_key(RegRoot root, std::string_view path) override {
    log.push_back("create " + std::string(root_label(root)) + "\\" + std::string(path));
    key_exists = key_exists || !open_fails;
    return std::make_unique<Key>(*this, !open_fails);
  }
  std::unique_ptr<RegistryKey> open_key(RegRoot root, std::string_view path) override {
    log.push_back("open " + std::string(root_label(root)) + "\\" + std::string(path));
    return std::make_unique<Key>(*this, key_exists);
  }

  void store(const std::string& name, StoredValue value) {
    key_exists = true;
    values[name] = std::move(value);
  }

 private:
  static std::string_view root_label(RegRoot root) {
    return root == RegRoot::local_machine ? "HKLM" : "other";
  }
};

using FakeControls = FakeMappingControls;

std::vector<std::string> calls_of(const std::vector<std::string>& log, std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& entry : log) {
    if (entry.rfind(prefix, 0) == 0) {
      out.push_back(entry);
    }
  }
  return out;
}

TEST(SaveMapping, WritesAllEightValuesInOrderAndCloses) {
  FakeRegistry registry;
  FakeControls controls;
  controls.index = {2, -1, 0, 5};
  controls.box = {false, true, false, true};

  save_mapping(registry, controls);

  EXPECT_THAT(registry.log, ElementsAre("create HKLM\\SOFTWARE\\Orv\\Davrinex", "write roll_pos=2",
                                        "write nick_pos=-1", "write yaw_pos=0", "write gas_pos=5",
                                        "write roll_rev=0", "write nick_rev=1", "write yaw_rev=0",
                                        "write gas_rev=1", "close"));
}

TEST(SaveMapping, FailingWriteStopsAtItsValueAndClosesTheKey) {
  FakeRegistry registry;
  registry.refuse = "yaw_pos";
  FakeControls controls;

  try {
    save_mapping(registry, controls);
    FAIL() << "no error";
  } catch (const RegistryError& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for 'yaw_pos'");
  }
  EXPECT_THAT(registry.log, ElementsAre("create HKLM\\SOFTWARE\\Orv\\Davrinex", "write roll_pos=-1",
                                        "write nick_pos=-1", "write yaw_pos=-1", "close"));
}

TEST(SaveMapping, FailedOpenNamesRollPos) {
  FakeRegistry registry;
  registry.open_fails = true;
  FakeControls controls;

  EXPECT_THROW(
      {
        try {
          save_mapping(registry, controls);
        } catch (const RegistryError& error) {
          EXPECT_STREQ(error.what(), "Failed to set data for 'roll_pos'");
          throw;
        }
      },
      RegistryError);
  EXPECT_THAT(calls_of(registry.log, "write"), ElementsAre("write roll_pos=-1"));
}

TEST(RestoreMapping, NoKeyAppliesIndexZeroAndLeavesBoxesAndCreatesNothing) {
  FakeRegistry registry;
  FakeControls controls;
  controls.box = {true, false, true, false};

  restore_mapping(registry, 3, controls);

  EXPECT_THAT(controls.log,
              ElementsAre("index roll=0", "index nick=0", "index yaw=0", "index gas=0"));
  EXPECT_THAT(calls_of(registry.log, "create"), IsEmpty());
  EXPECT_THAT(calls_of(registry.log, "write"), IsEmpty());
  EXPECT_FALSE(registry.key_exists);
}

TEST(RestoreMapping, ReadsIndicesThenFlagsThenAppliesIndicesBelowTheSeparatorCount) {
  FakeRegistry registry;
  registry.store("roll_pos", dword(1));
  registry.store("nick_pos", dword(2));
  registry.store("yaw_pos", dword(5));
  registry.store("gas_pos", dword(0));
  registry.store("roll_rev", dword(1));
  registry.store("nick_rev", dword(0));
  registry.store("yaw_rev", dword(0));
  registry.store("gas_rev", dword(1));
  FakeControls controls;

  restore_mapping(registry, 3, controls);

  EXPECT_THAT(calls_of(registry.log, "read"),
              ElementsAre("read roll_pos", "read nick_pos", "read yaw_pos", "read gas_pos",
                          "read roll_rev", "read nick_rev", "read yaw_rev", "read gas_rev"));
  EXPECT_EQ(registry.log.back(), "close");
  // yaw's 5 names no entry of three: its selector is left alone.
  EXPECT_THAT(controls.log, ElementsAre("box roll=1", "box nick=0", "box yaw=0", "box gas=1",
                                        "index roll=1", "index nick=2", "index gas=0"));
}

struct RestoreCase {
  const char* label;
  std::vector<std::pair<std::string, StoredValue>> stored;
  std::int32_t separators;
  std::array<bool, kChannelCount> boxes_before;
  std::vector<std::string> expected;
};

class RestoreTable : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreTable, AppliesWhatIsStored) {
  const RestoreCase& c = GetParam();
  FakeRegistry registry;
  for (const auto& [name, value] : c.stored) {
    registry.store(name, value);
  }
  FakeControls controls;
  controls.box = c.boxes_before;

  restore_mapping(registry, c.separators, controls);

  EXPECT_EQ(controls.log, c.expected);
  EXPECT_EQ(registry.log.back(), "close");
  EXPECT_THAT(calls_of(registry.log, "write"), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreTable,
    ::testing::Values(
        RestoreCase{"roll_pos_minus_one",
                    {{"roll_pos", dword(-1)}},
                    3,
                    {},
                    {"index roll=-1", "index nick=0", "index yaw=0", "index gas=0"}},
        RestoreCase{"no_separators_applies_only_negative_indices",
                    {{"roll_pos", dword(0)}, {"nick_pos", dword(-1)}, {"yaw_pos", dword(2)}},
                    0,
                    {},
                    {"index nick=-1"}},
        RestoreCase{"gas_rev_seven_checks_the_box",
                    {{"gas_rev", dword(7)}},
                    1,
                    {},
                    {"box gas=1", "index roll=0", "index nick=0", "index yaw=0", "index gas=0"}},
        RestoreCase{"absent_nick_rev_keeps_the_box",
                    {{"roll_rev", dword(0)}, {"yaw_rev", dword(0)}, {"gas_rev", dword(0)}},
                    1,
                    {false, true, false, false},
                    {"box roll=0", "box yaw=0", "box gas=0", "index roll=0", "index nick=0",
                     "index yaw=0", "index gas=0"}},
        RestoreCase{"short_dword_reads_little_endian",
                    {{"roll_pos", StoredValue{reg_type::dword, {0x02}}},
                     {"nick_pos", StoredValue{reg_type::dword, {0x01, 0x00}}}},
                    3,
                    {},
                    {"index roll=2", "index nick=1", "index yaw=0", "index gas=0"}},
        // An unreadable value is shown and counts as absent; the rest goes on.
        RestoreCase{
            "string_roll_pos_is_reported_and_the_restore_goes_on",
            {{"roll_pos", StoredValue{reg_type::sz, {'1', '2', '3', '4', '5', '6', '7', 0}}},
             {"nick_pos", dword(2)},
             {"gas_rev", dword(1)}},
            3,
            {},
            {"error Failed to get data for 'roll_pos'", "box gas=1", "index roll=0", "index nick=2",
             "index yaw=0", "index gas=0"}},
        RestoreCase{
            "binary_roll_pos_is_reported_and_the_restore_goes_on",
            {{"roll_pos", StoredValue{reg_type::binary, {1, 0, 0, 0}}}, {"yaw_pos", dword(1)}},
            3,
            {},
            {"error Invalid data type for 'roll_pos'", "index roll=0", "index nick=0",
             "index yaw=1", "index gas=0"}},
        RestoreCase{"unreadable_flag_keeps_its_box",
                    {{"nick_rev", StoredValue{reg_type::sz, {'1', 0}}}, {"yaw_rev", dword(1)}},
                    1,
                    {false, true, false, false},
                    {"error Invalid data type for 'nick_rev'", "box yaw=1", "index roll=0",
                     "index nick=0", "index yaw=0", "index gas=0"}}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) {
      return std::string(info.param.label);
    });

TEST(RestoreMapping, SavedMappingComesBack) {
  FakeRegistry registry;
  check_registry_contract(registry);
}

// A mapping counts as saved when any one of its eight values is stored,
// whatever it holds; asking opens the key, creates nothing and closes it.
TEST(MappingSaved, AnyOneOfTheEightValuesCounts) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, StoredValue>> stored;
    bool saved;
  };
  const Case cases[] = {
      {"no key", {}, false},
      {"other values only", {{"window_left", dword(4)}, {"roll", dword(1)}}, false},
      {"one index", {{"yaw_pos", dword(0)}}, true},
      {"one flag", {{"gas_rev", dword(0)}}, true},
      {"an unreadable value", {{"nick_pos", {reg_type::sz, {'x', 0}}}}, true},
      {"all eight",
       {{"roll_pos", dword(1)},
        {"nick_pos", dword(2)},
        {"yaw_pos", dword(3)},
        {"gas_pos", dword(4)},
        {"roll_rev", dword(0)},
        {"nick_rev", dword(1)},
        {"yaw_rev", dword(0)},
        {"gas_rev", dword(1)}},
       true},
  };
  for (const Case& c : cases) {
    FakeRegistry registry;
    for (const auto& [name, value] : c.stored) {
      registry.store(name, value);
    }
    EXPECT_EQ(mapping_saved(registry), c.saved) << c.label;
    EXPECT_THAT(calls_of(registry.log, "create"), IsEmpty()) << c.label;
    EXPECT_THAT(calls_of(registry.log, "write"), IsEmpty()) << c.label;
    EXPECT_EQ(calls_of(registry.log, "open"),
              std::vector<std::string>{"open HKLM\\SOFTWARE\\Orv\\Davrinex"})
        << c.label;
    EXPECT_EQ(registry.log.back() == "close", registry.key_exists) << c.label;
  }
}

}  // namespace
}  // namespace davrinex::settings
