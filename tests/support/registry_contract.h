// What every store of the settings keeps, whatever it keeps the values in:
// run over each implementation of Registry by that implementation's tests.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "settings/mapping.h"
#include "settings/registry.h"
#include "support/fake_mapping_controls.h"

namespace davrinex::settings {

// A saved mapping comes back whole; a later save replaces it; a restore
// applies only the indices below its separator count. `registry` starts
// empty or holds a mapping of an earlier run: the checks save first.
inline void check_registry_contract(Registry& registry) {
  FakeMappingControls saved;
  saved.index = {2, -1, 0, 1};
  saved.box = {false, true, false, true};
  save_mapping(registry, saved);

  FakeMappingControls restored;
  restore_mapping(registry, 3, restored);
  EXPECT_EQ(restored.index, saved.index);
  EXPECT_EQ(restored.box, saved.box);
  EXPECT_TRUE(restored.errors.empty());

  FakeMappingControls changed;
  changed.index = {0, 4, 2, -1};
  changed.box = {true, false, true, false};
  save_mapping(registry, changed);

  FakeMappingControls again;
  restore_mapping(registry, 5, again);
  EXPECT_EQ(again.index, changed.index);
  EXPECT_EQ(again.box, changed.box);
  EXPECT_TRUE(again.errors.empty());

  // Index 4 lies beyond three separators: that selector is left alone.
  FakeMappingControls fewer;
  restore_mapping(registry, 3, fewer);
  EXPECT_EQ(fewer.index, (std::array<std::int32_t, kChannelCount>{0, -1, 2, -1}));
  EXPECT_EQ(fewer.box, changed.box);
}

// A value whose data is longer than the 4-byte buffer: the read says so and
// gives the value's type and size. `name` holds a REG_SZ of seven
// characters (8 bytes with the NUL), written by the store's own means, in
// the open `key`.
inline void check_long_value_read(RegistryKey& key, std::string_view name) {
  const ValueRead read = key.read_value(name);
  EXPECT_EQ(read.status, ValueRead::Status::more_data) << name;
  EXPECT_EQ(read.type, reg_type::sz) << name;
  EXPECT_EQ(read.size, 8u) << name;
}

}  // namespace davrinex::settings
