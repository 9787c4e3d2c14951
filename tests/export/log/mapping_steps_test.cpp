/*
 * Checks how the four axes get their column and reverse flag from a log's header, a saved mapping,
 * the radio's defaults and the user's options. Most tests fill a MemoryRegistry, list the steps in
 * an array and hand them with the split header to resolve_mapping, which runs them in order, so
 * that a later step can replace what an earlier one chose. Arrays by axis are in the order roll,
 * nick, yaw, gas. Column indices leave out the header's first field: in "T;a;b;c" index 0 is a.
 * The notes gathered on the way are checked too, also when a step fails.
 */
#include "export/log/mapping_steps.h"

#include <gtest/gtest.h>

#include "app/memory_registry.h"
#include "export/log/mapping_checks.h"
#include "settings/mapping.h"

namespace davrinex::exporter {
namespace {

using testing::MemoryRegistry;

// The tests store their values under the same key that the saved mapping is read from.
const std::string_view kKey = settings::kMappingKey;

// Runs the saved mapping and then the overrides, without the radio's defaults, for tests that
// aren't about those. A MappingError passes through to the caller, in which case `warnings` isn't
// written.
ChannelMapping resolve(MemoryRegistry& registry, std::string_view header_line,
                       MappingOverrides overrides = {},
                       std::vector<std::string>* warnings = nullptr) {
  // The order matters: the override step comes second so that it works on top of the saved values.
  const MappingStep steps[] = {
      saved_mapping_step(registry),
      override_step(std::move(overrides)),
  };
  ResolvedMapping resolved = resolve_mapping(Split_header(header_line), steps);
  if (warnings != nullptr) {
    *warnings = std::move(resolved.notes.unreadable);
  }
  return resolved.mapping;
}

// An absent value means index 0 and not reversed. That differs from -1, no selection, which comes
// from a stored index that can't be used.
TEST(SavedMapping, WithoutAStoreEveryAxisTakesTheFirstColumn) {
  MemoryRegistry registry;
  const ChannelMapping mapping = resolve(registry, "T;a;b;c");
  EXPECT_EQ(mapping.selector_index, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(mapping.reversed, (std::array<bool, 4>{false, false, false, false}));
  EXPECT_FALSE(registry.has_key(kKey));  // reading creates nothing
}

// The header has the columns 0 to 2. Indices 1 and 2 are taken, while 5 and -1 both end as no
// selection. A flag counts as set for any value but 0, so 7 reverses nick.
TEST(SavedMapping, IsRestoredByTheWindowsRules) {
  MemoryRegistry registry;
  registry.set_dword(kKey, "roll_pos", 1);
  registry.set_dword(kKey, "nick_pos", 2);
  registry.set_dword(kKey, "yaw_pos", 5);  // beyond the three columns: no selection
  registry.set_dword(kKey, "gas_pos", -1);
  registry.set_dword(kKey, "nick_rev", 7);
  registry.set_dword(kKey, "gas_rev", 0);
  const ChannelMapping mapping = resolve(registry, "T;a;b;c");
  EXPECT_EQ(mapping.selector_index, (std::array<std::int32_t, 4>{1, 2, -1, -1}));
  EXPECT_EQ(mapping.reversed, (std::array<bool, 4>{false, true, false, false}));

  // A header without separators applies no stored index.
  EXPECT_EQ(resolve(registry, "Time").selector_index,
            (std::array<std::int32_t, 4>{-1, -1, -1, -1}));
}

// The two values fail in different ways. The seven bytes of text are more than the four of a
// DWORD, and the read itself fails; the four bytes of binary fit and are refused for their type.
// Both axes fall back to index 0, and the good nick_pos is still applied.
TEST(SavedMapping, AnUnreadableValueIsWarnedOfAndCountsAsAbsent) {
  MemoryRegistry registry;
  registry.set_raw(kKey, "roll_pos", settings::reg_type::sz, {'s', 'e', 'v', 'e', 'n', '!', 0});
  registry.set_raw(kKey, "yaw_pos", settings::reg_type::binary, {2, 0, 0, 0});
  registry.set_dword(kKey, "nick_pos", 2);
  std::vector<std::string> warnings;
  const ChannelMapping mapping = resolve(registry, "T;a;b;c", {}, &warnings);
  EXPECT_EQ(mapping.selector_index, (std::array<std::int32_t, 4>{0, 2, 0, 0}));
  EXPECT_EQ(warnings, (std::vector<std::string>{"Failed to get data for 'roll_pos'",
                                                "Invalid data type for 'yaw_pos'"}));
}

// Roll has no column override and keeps its saved 3, yaw has neither and gets 0. The given flags
// replace all four at once, so the saved reversal of roll and yaw is gone although only gas is
// set.
TEST(Overrides, PickColumnsByNameOrIndexAndReplaceTheReverseFlags) {
  MemoryRegistry registry;
  registry.set_dword(kKey, "roll_pos", 3);
  registry.set_dword(kKey, "roll_rev", 1);
  registry.set_dword(kKey, "yaw_rev", 1);
  MappingOverrides overrides;
  overrides.columns[static_cast<std::size_t>(Channel::nick)] = "Nick";
  overrides.columns[static_cast<std::size_t>(Channel::gas)] = "2";  // index: the third name
  overrides.reversed = std::array<bool, 4>{false, false, false, true};
  const ChannelMapping mapping = resolve(registry, "Time;Roll;Nick;Gas;Yaw", overrides);
  EXPECT_EQ(mapping.selector_index, (std::array<std::int32_t, 4>{3, 1, 0, 2}));
  EXPECT_EQ(mapping.reversed, (std::array<bool, 4>{false, false, false, true}));
}

// The text is looked up as a column name first and read as an index only when no name matches.
TEST(Overrides, ANameWinsOverAnIndexAndAnUnknownColumnIsAnError) {
  MemoryRegistry registry;
  MappingOverrides by_name;
  // Read as an index it would pick column a; the expected 2 shows that the name was found first.
  by_name.columns[0] = "0";  // a column named "0" at index 2
  EXPECT_EQ(resolve(registry, "T;a;b;0", by_name).selector_index[0], 2);

  // The header's last index is 3, so "4" is just past the end. "1x" must not be read as 1, and an
  // empty text is an error, not the same as giving no column.
  for (const std::string bad : {"Rudder", "4", "-1", "", "1x"}) {
    MappingOverrides overrides;
    overrides.columns[static_cast<std::size_t>(Channel::yaw)] = bad;
    try {
      resolve(registry, "Time;Roll;Nick;Gas;Yaw", overrides);
      // Reached only when resolve didn't throw.
      ADD_FAILURE() << "no error for \"" << bad << '"';
    } catch (const MappingError& error) {
      const std::string message = error.what();
      // rfind from position 0 finds the text only at the very start, so this checks the beginning
      // of the message and leaves the list of columns after it to another test.
      EXPECT_EQ(message.rfind("no column \"" + bad + "\" for yaw in the header; ", 0), 0u)
          << message;
    }
  }
}

// The radio's default channels apply only when the store holds none of the
// saved mapping's values and the header names all of CH1(us) to CH4(us);
// an override still wins for its axis.
TEST(DefaultChannels, ApplyOnlyWithoutASavedMappingAndYieldToOverrides) {
  // Without the leading Date the columns are 0 Time, 1 Rud, 2 CH1(us), 3 CH2(us), 4 CH3(us), 5
  // CH4(us), 6 TxBat(V).
  const std::string radio = "Date,Time,Rud,CH1(us),CH2(us),CH3(us),CH4(us),TxBat(V)";
  struct Case {
    const char* name;
    // Registry value names with their numbers; empty means that nothing is saved.
    std::vector<std::pair<std::string, std::int32_t>> saved;
    std::string header;
    std::optional<std::string> yaw_override;
    std::array<std::int32_t, 4> indices;
    std::array<bool, 4> reversed;
    // Whether the resolved notes must record that the radio's defaults were used.
    bool applied;
  };
  // The defaults give CH1 to roll, CH2 to nick, CH4 to yaw and CH3 to gas, hence {2, 3, 5, 4} for
  // the first header, with roll reversed. The names must match in full and in case: "CH1" and
  // "ch1(us)" don't stand in for "CH1(us)". A single saved flag is enough to keep the defaults
  // out. Where the sticks Ail, Ele, Rud and Thr are all present they go before the channels, and
  // blanks around their names in a comma log don't matter.
  const Case cases[] = {
      {"nothing saved", {}, radio, {}, {2, 3, 5, 4}, {true, false, false, false}, true},
      {"semicolon header",
       {},
       "Date;Time;CH1(us);CH2(us);CH3(us);CH4(us)",
       {},
       {1, 2, 4, 3},
       {true, false, false, false},
       true},
      {"CH4(us) missing",
       {},
       "Date,Time,CH1(us),CH2(us),CH3(us),CH5(us)",
       {},
       {0, 0, 0, 0},
       {false, false, false, false},
       false},
      {"near names only",
       {},
       "Date,Time,CH1,CH2(us),CH3(us),CH4(us),ch1(us)",
       {},
       {0, 0, 0, 0},
       {false, false, false, false},
       false},
      {"a saved mapping",
       {{"roll_pos", 6}, {"nick_pos", 0}, {"yaw_pos", 1}, {"gas_pos", 1}},
       radio,
       {},
       {6, 0, 1, 1},
       {false, false, false, false},
       false},
      {"one saved flag only",
       {{"gas_rev", 1}},
       radio,
       {},
       {0, 0, 0, 0},
       {false, false, false, true},
       false},
      {"an override", {}, radio, "Rud", {2, 3, 1, 4}, {true, false, false, false}, true},
      {"sticks before channels",
       {},
       "Date,Time,Rud,Ele,Thr,Ail,CH1(us),CH2(us),CH3(us),CH4(us)",
       {},
       {4, 2, 1, 3},
       {true, false, false, false},
       true},
      {"sticks with blanks in a comma log",
       {},
       "Date,Time, Rud , Ele , Thr , Ail ",
       {},
       {4, 2, 1, 3},
       {true, false, false, false},
       true},
  };
  for (const Case& c : cases) {
    // A new registry for each case, as values left from one would count as a saved mapping in the
    // next.
    MemoryRegistry registry;
    for (const auto& [name, value] : c.saved) {
      registry.set_dword(kKey, name, value);
    }
    MappingOverrides overrides;
    // An empty optional leaves yaw to the steps before.
    overrides.columns[static_cast<std::size_t>(Channel::yaw)] = c.yaw_override;
    // The default step has to come after the saved mapping and before the overrides: one later and
    // it would replace the column the user gave.
    const MappingStep steps[] = {
        saved_mapping_step(registry),
        default_mapping_step(registry),
        override_step(overrides),
    };
    const ResolvedMapping resolved = resolve_mapping(Split_header(c.header), steps);
    EXPECT_EQ(resolved.mapping.selector_index, c.indices) << c.name;
    EXPECT_EQ(resolved.mapping.reversed, c.reversed) << c.name;
    // Stays set when an override has replaced one of the axes, as in the "an override" case.
    EXPECT_EQ(resolved.notes.radio_default.has_value(), c.applied) << c.name;
  }
}

// The note on the radio's sticks or channels names the axes that kept them
// after every step, and is left out when none did; each log gets its own.
// The channels' note says what channels are.
TEST(DefaultChannels, TheNoteNamesTheAxesThatKeptThem) {
  // Only the note on channels ends with this text; the one on sticks goes without.
  const std::string channels =
      "; these are channel outputs after the model's mixing and servo reversing, so a model may "
      "reverse them";
  const std::string all =
      "no mapping saved and no sticks Ail, Ele, Rud, Thr: roll CH1(us), nick CH2(us), yaw "
      "CH4(us), gas CH3(us), the radio's default channel order" +
      channels;
  const std::string sticks =
      "no mapping saved: roll Ail, nick Ele, yaw Rud, gas Thr, the radio's sticks";
  struct Case {
    const char* name;
    std::string header;
    // Overrides in axis order: roll, nick, yaw, gas.
    std::array<std::optional<std::string>, 4> columns;
    std::optional<std::string> note;
  };
  // An overridden axis drops out of the list and the others stay. With all four overridden there
  // is no note, although the defaults had been applied first. The last case repeats the first
  // header to show that an earlier note doesn't silence a later one.
  const Case cases[] = {
      {"all kept", "Date,Time,CH1(us),CH2(us),CH3(us),CH4(us)", {}, all},
      {"yaw overridden",
       "Date,Time,CH1(us),CH2(us),CH3(us),CH4(us)",
       {std::nullopt, std::nullopt, std::string("Time"), std::nullopt},
       "no mapping saved and no sticks Ail, Ele, Rud, Thr: roll CH1(us), nick CH2(us), gas "
       "CH3(us), the radio's default channel order" +
           channels},
      {"sticks", "Date,Time,Rud,Ele,Thr,Ail,CH1(us),CH2(us),CH3(us),CH4(us)", {}, sticks},
      {"sticks but roll overridden",
       "Date,Time,Rud,Ele,Thr,Ail,CH1(us),CH2(us),CH3(us),CH4(us)",
       {std::string("CH1(us)"), std::nullopt, std::nullopt, std::nullopt},
       "no mapping saved: nick Ele, yaw Rud, gas Thr, the radio's sticks"},
      {"every axis overridden",
       "Date,Time,CH1(us),CH2(us),CH3(us),CH4(us)",
       {std::string("0"), std::string("0"), std::string("0"), std::string("0")},
       std::nullopt},
      {"no radio header", "Time;Roll;Nick;Yaw;Gas", {}, std::nullopt},
      {"the radio again", "Date,Time,CH1(us),CH2(us),CH3(us),CH4(us)", {}, all},
  };
  // Shared by all cases and left empty, so the defaults can apply each time and anything
  // remembered between logs would show.
  MemoryRegistry registry;
  for (const Case& c : cases) {
    MappingOverrides overrides;
    overrides.columns = c.columns;
    const MappingStep steps[] = {
        saved_mapping_step(registry),
        default_mapping_step(registry),
        override_step(overrides),
    };
    const HeaderColumns header = Split_header(c.header);
    // The note needs the header as well as the result, to name the column that each axis kept.
    EXPECT_EQ(radio_default_note(header, resolve_mapping(header, steps)), c.note) << c.name;
  }
}

// A stick or channel column given by option, without --reverse or
// --no-reverse, takes the direction rule's flag for its axis (roll
// reversed, the others not), whatever the saved mapping had; any other
// column keeps the saved flag; --reverse and --no-reverse win over all.
TEST(Overrides, AGivenStickOrChannelColumnTakesTheDirectionRule) {
  // The columns are 0 Time, 1 Rud, 2 Ele, 3 Thr, 4 Ail, 5 CH1(us), 6 CH2(us), 7 Roll(rad).
  const std::string radio = "Date,Time,Rud,Ele,Thr,Ail,CH1(us),CH2(us),Roll(rad)";
  struct Case {
    const char* name;
    std::array<const char*, 4> columns;  // nullptr: not given
    // Empty means that neither option was given. That is not the same as four false flags, which
    // stand for --no-reverse.
    std::optional<std::array<bool, 4>> reversed;
    std::array<bool, 4> expected;
  };
  // The saved flags are {false, true, true, true}. With columns given for roll and nick only,
  // these two turn to true and false by the rule, while yaw and gas keep their saved true. The
  // indices "4" and "2" lead to Ail and Ele, so the rule goes by the column found and not by how
  // it was written. Roll(rad) and Time aren't known to the rule, and the saved flags stay.
  const Case cases[] = {
      {"sticks by name", {"Ail", "Ele", "Rud", "Thr"}, std::nullopt, {true, false, false, false}},
      {"channels",
       {"CH1(us)", "CH2(us)", nullptr, nullptr},
       std::nullopt,
       {true, false, true, true}},
      {"by index", {"4", "2", nullptr, nullptr}, std::nullopt, {true, false, true, true}},
      {"a blank around the name",
       {" Ail", "Ele ", nullptr, nullptr},
       std::nullopt,
       {true, false, true, true}},
      {"a column the rule does not know keeps the saved flag",
       {"Roll(rad)", "Time", nullptr, nullptr},
       std::nullopt,
       {false, true, true, true}},
      {"--no-reverse wins",
       {"Ail", "Ele", nullptr, nullptr},
       std::array<bool, 4>{},
       {false, false, false, false}},
      {"--reverse nick wins",
       {"Ail", "Ele", nullptr, nullptr},
       std::array<bool, 4>{false, true, false, false},
       {false, true, false, false}},
  };
  for (const Case& c : cases) {
    MemoryRegistry registry;
    // Saved against the rule on every axis: roll not reversed, the others
    // reversed.
    registry.set_dword(kKey, "nick_rev", 1);
    registry.set_dword(kKey, "yaw_rev", 1);
    registry.set_dword(kKey, "gas_rev", 1);
    MappingOverrides overrides;
    for (std::size_t a = 0; a < 4; ++a) {
      // The check keeps a null pointer from being turned into a std::string, which is undefined
      // behaviour; the override then stays empty.
      if (c.columns[a] != nullptr) {
        overrides.columns[a] = c.columns[a];
      }
    }
    overrides.reversed = c.reversed;
    // Only the flags are compared here; which column was picked is left to the other tests.
    EXPECT_EQ(resolve(registry, radio, overrides).reversed, c.expected) << c.name;
  }
}

// A saved mapping that reads a stick or channel column against the rule is
// kept, and each such axis is warned of with the --reverse that draws every
// knob where its stick is; given flags, other columns and a mapping that
// follows the rule say nothing.
TEST(SavedMapping, AnAxisMirroredOnARadioColumnIsWarnedOf) {
  // The columns are 0 Time, 1 Rud, 2 Ele, 3 Thr, 4 Ail, 5 CH1(us), 6 Roll(rad).
  const std::string radio = "Date,Time,Rud,Ele,Thr,Ail,CH1(us),Roll(rad)";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::int32_t>> saved;
    std::optional<std::array<bool, 4>> reversed;
    std::vector<std::string> warnings;
  };
  // Each axis on its own stick, with no flags. An absent roll_rev counts as not reversed, which is
  // against the rule for roll, so cases that don't set it get the roll warning as well.
  const std::vector<std::pair<std::string, std::int32_t>> sticks = {
      {"roll_pos", 4}, {"nick_pos", 2}, {"yaw_pos", 1}, {"gas_pos", 3}};
  // Adds flags to a copy of `sticks`, so that one case doesn't change the next.
  auto with = [&](std::vector<std::pair<std::string, std::int32_t>> more) {
    auto all = sticks;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // The --reverse in the advice has to list every axis that should end up reversed, because given
  // flags replace all four. In the channel case nick reads Roll(rad) with its saved flag set, so
  // the advice is "roll,nick"; "roll" alone would undo nick. When an axis reads another axis's
  // stick, as yaw does with Ail, the text speaks of a growing value instead of a stick's movement.
  // With flags given there is no warning.
  const Case cases[] = {
      {"roll mirrored",
       with({{"roll_rev", 0}}),
       std::nullopt,
       {"roll reads \"Ail\" mirrored, as the window's saved mapping has it: right aileron moves "
        "the roll knob left; --reverse roll draws every knob where its stick is"}},
      {"as the rule has it", with({{"roll_rev", 1}}), std::nullopt, {}},
      {"nick and gas mirrored too",
       with({{"nick_rev", 1}, {"gas_rev", 1}}),
       std::nullopt,
       {"roll reads \"Ail\" mirrored, as the window's saved mapping has it: right aileron moves "
        "the roll knob left; --reverse roll draws every knob where its stick is",
        "nick reads \"Ele\" mirrored, as the window's saved mapping has it: the elevator stick "
        "pushed up moves the nick knob down; --reverse roll draws every knob where its stick is",
        "gas reads \"Thr\" mirrored, as the window's saved mapping has it: throttle up moves the "
        "gas knob down; --reverse roll draws every knob where its stick is"}},
      {"a channel, and a column the rule does not know keeps its flag",
       {{"roll_pos", 5}, {"nick_pos", 6}, {"yaw_pos", 1}, {"gas_pos", 3}, {"nick_rev", 1}},
       std::nullopt,
       {"roll reads \"CH1(us)\" mirrored, as the window's saved mapping has it: right aileron "
        "moves the roll knob left; --reverse roll,nick draws every knob where its stick is"}},
      {"another stick",
       {{"roll_pos", 1},
        {"nick_pos", 2},
        {"yaw_pos", 4},
        {"gas_pos", 3},
        {"roll_rev", 1},
        {"yaw_rev", 1}},
       std::nullopt,
       {"yaw reads \"Ail\" mirrored, as the window's saved mapping has it: a growing \"Ail\" "
        "moves the yaw knob left; --reverse roll draws every knob where its stick is"}},
      {"only roll off the rule, reversed elsewhere",
       {{"roll_pos", 4}, {"nick_pos", 6}, {"yaw_pos", 1}, {"gas_pos", 3}, {"roll_rev", 0}},
       std::nullopt,
       {"roll reads \"Ail\" mirrored, as the window's saved mapping has it: right aileron moves "
        "the roll knob left; --reverse roll draws every knob where its stick is"}},
      {"flags given", with({{"roll_rev", 0}}), std::array<bool, 4>{}, {}},
  };
  for (const Case& c : cases) {
    MemoryRegistry registry;
    for (const auto& [name, value] : c.saved) {
      registry.set_dword(kKey, name, value);
    }
    MappingOverrides overrides;
    overrides.reversed = c.reversed;
    const MappingStep steps[] = {saved_mapping_step(registry), default_mapping_step(registry),
                                 override_step(overrides)};
    const HeaderColumns header = Split_header(radio);
    const ResolvedMapping resolved = resolve_mapping(header, steps);
    // Takes the resolved mapping with its notes and facts on four columns, left at their defaults
    // here.
    const std::vector<std::string> all =
        mapping_warnings(header, radio, resolved, std::array<ColumnFacts, 4>{});
    std::vector<std::string> mirrored;
    for (const std::string& warning : all) {
      // mapping_warnings can report other things as well; only the mirrored ones are compared, in
      // the order they came.
      if (warning.find(" mirrored") != std::string::npos) {
        mirrored.push_back(warning);
      }
    }
    EXPECT_EQ(mirrored, c.warnings) << c.name;
  }
}

// A step that fails keeps the notes of the steps before it.
TEST(Overrides, AnUnknownColumnKeepsTheWarningsOfTheSavedMapping) {
  MemoryRegistry registry;
  // Two bytes fit into a DWORD, so this value is refused for its type and not for its size.
  registry.set_raw(kKey, "roll_pos", settings::reg_type::sz, {'x', 0});
  MappingOverrides overrides;
  overrides.columns[static_cast<std::size_t>(Channel::gas)] = "Throttle";
  // The saved mapping has already noted the unreadable value when the override step throws.
  const MappingStep steps[] = {saved_mapping_step(registry), override_step(overrides)};
  try {
    resolve_mapping(Split_header("Time;Roll;Nick;Gas;Yaw"), steps);
    ADD_FAILURE() << "no error";
  } catch (const MappingError& error) {
    EXPECT_EQ(std::string(error.what()),
              "no column \"Throttle\" for gas in the header; the columns are 0 Roll, 1 Nick, 2 "
              "Gas, 3 Yaw");
    // The exception carries the notes, since no ResolvedMapping is returned to hold them.
    EXPECT_EQ(error.notes().unreadable,
              (std::vector<std::string>{"Invalid data type for 'roll_pos'"}));
  }
}

// A column that is not in the header is answered with the closest names
// and every column with its index.
TEST(Overrides, AnUnknownColumnListsTheColumnsAndTheClosestNames) {
  // Holds both CH1(us) and CH10(us), so that "CH1" is the beginning of two names.
  const std::string radio = "Date,Time,Rud,Ele,Thr,Ail,CH1(us),CH2(us),CH10(us),TxBat(V)";
  struct Case {
    std::string column;
    std::vector<std::string> closest;
  };
  // A name is close when one text begins with the other ("CH1" and "CH1(us)", "Throttle" and
  // "Thr"), whatever the case of the letters, or when it is a small slip away, as "Tme" is from
  // Time. "Gas" and "42" resemble nothing in this header and get an empty list.
  const Case cases[] = {
      {"CH1", {"CH1(us)", "CH10(us)"}},
      {"ch2(US)", {"CH2(us)"}},
      {"Throttle", {"Thr"}},
      {"Aileron", {"Ail"}},
      {"TxBat", {"TxBat(V)"}},
      {"Tme", {"Time"}},
      {"Gas", {}},
      {"42", {}},
  };
  const HeaderColumns header = Split_header(radio);
  for (const Case& c : cases) {
    EXPECT_EQ(closest_names(header.names, c.column), c.closest) << c.column;
  }
  MemoryRegistry registry;
  MappingOverrides overrides;
  overrides.columns[static_cast<std::size_t>(Channel::roll)] = "CH1";
  try {
    resolve(registry, radio, overrides);
    ADD_FAILURE() << "no error";
  } catch (const MappingError& error) {
    // The suggestions stand before the list of columns. When nothing is close, that part is left
    // out, as the error for "Throttle" in the test above shows.
    EXPECT_EQ(std::string(error.what()),
              "no column \"CH1\" for roll in the header; did you mean \"CH1(us)\" or \"CH10(us)\"? "
              "The columns are 0 Time, 1 Rud, 2 Ele, 3 Thr, 4 Ail, 5 CH1(us), 6 CH2(us), 7 "
              "CH10(us), 8 TxBat(V)");
  }
}

// Covers an axis with no selection and two axes on the same column, which is allowed. An index i
// stands for field i + 1 of the header, so -1 is shown as field 0, which is Time here. The flag is
// written out only when it is set.
TEST(DescribeMapping, ShowsEachAxisWithItsColumn) {
  const HeaderColumns header = Split_header("Time;Roll;Nick");
  ChannelMapping mapping;
  mapping.selector_index = {0, 1, -1, 1};
  mapping.reversed = {true, false, false, false};
  EXPECT_EQ(describe_mapping(header, mapping),
            "roll  0 \"Roll\", reversed\n"
            "nick  1 \"Nick\"\n"
            "yaw   none (field 0)\n"
            "gas   1 \"Nick\"\n");
}

}  // namespace
}  // namespace davrinex::exporter
