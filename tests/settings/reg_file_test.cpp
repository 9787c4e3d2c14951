#include "settings/reg_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace davrinex::settings {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> sz(std::string_view text) {
  auto data = bytes(text);
  data.push_back(0);
  return data;
}

bool operator==(const RegValue& a, const RegValue& b) {
  return a.name == b.name && a.type == b.type && a.data == b.data;
}

void expect_same(const RegModel& actual, const RegModel& expected) {
  ASSERT_EQ(actual.keys.size(), expected.keys.size());
  for (std::size_t k = 0; k < actual.keys.size(); ++k) {
    EXPECT_EQ(actual.keys[k].path, expected.keys[k].path);
    ASSERT_EQ(actual.keys[k].values.size(), expected.keys[k].values.size()) << actual.keys[k].path;
    for (std::size_t v = 0; v < actual.keys[k].values.size(); ++v) {
      EXPECT_TRUE(actual.keys[k].values[v] == expected.keys[k].values[v])
          << actual.keys[k].path << " value " << v << " '" << actual.keys[k].values[v].name << "'";
    }
  }
}

constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex";

struct ValueCase {
  const char* label;
  RegValue value;
  std::string line;  // as written, without the line end
};

class ValueForms : public ::testing::TestWithParam<ValueCase> {};

// Each value is written in its regedit form and reads back byte for byte.
TEST_P(ValueForms, WritesItsFormAndReadsBack) {
  const ValueCase& c = GetParam();
  RegModel model{{RegKeyData{kKey, {c.value}}}};

  const std::string text = format_reg_file(model);

  EXPECT_EQ(text, "REGEDIT4\r\n\r\n[" + std::string(kKey) + "]\r\n" + c.line + "\r\n\r\n");
  const auto parsed = parse_reg_file(text);
  ASSERT_TRUE(parsed.has_value());
  expect_same(*parsed, model);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueForms,
    ::testing::Values(
        ValueCase{"dword_minus_one",
                  {"roll_pos", reg_type::dword, {0xff, 0xff, 0xff, 0xff}},
                  "\"roll_pos\"=dword:ffffffff"},
        ValueCase{"dword_little_endian",
                  {"nick_pos", reg_type::dword, {0x02, 0x01, 0x00, 0x00}},
                  "\"nick_pos\"=dword:00000102"},
        ValueCase{"short_dword_as_hex4", {"x", reg_type::dword, {0x07}}, "\"x\"=hex(4):07"},
        ValueCase{"string",
                  {"name", reg_type::sz, sz("C:\\Logs\\\"a\".csv")},
                  "\"name\"=\"C:\\\\Logs\\\\\\\"a\\\".csv\""},
        ValueCase{"empty_string", {"e", reg_type::sz, sz("")}, "\"e\"=\"\""},
        ValueCase{
            "string_8bit_bytes", {"s", reg_type::sz, sz("Dr\xb9\xbfki")}, "\"s\"=\"Dr\xb9\xbfki\""},
        ValueCase{
            "string_without_nul_as_hex1", {"s", reg_type::sz, bytes("ab")}, "\"s\"=hex(1):61,62"},
        ValueCase{"string_with_line_end_as_hex1",
                  {"s", reg_type::sz, sz("a\nb")},
                  "\"s\"=hex(1):61,0a,62,00"},
        ValueCase{"binary", {"b", reg_type::binary, {0x01, 0x02, 0xab}}, "\"b\"=hex:01,02,ab"},
        ValueCase{"empty_binary", {"b", reg_type::binary, {}}, "\"b\"=hex:"},
        ValueCase{"expand_sz", {"p", reg_type::expand_sz, sz("%T%")}, "\"p\"=hex(2):25,54,25,00"},
        ValueCase{"multi_sz",
                  {"m", reg_type::multi_sz, {'a', 0, 'b', 0, 0}},
                  "\"m\"=hex(7):61,00,62,00,00"},
        ValueCase{"qword",
                  {"q", reg_type::qword, {1, 0, 0, 0, 0, 0, 0, 0}},
                  "\"q\"=hex(b):01,00,00,00,00,00,00,00"},
        ValueCase{"none", {"n", reg_type::none, {}}, "\"n\"=hex(0):"},
        ValueCase{"odd_type", {"o", 0x12345, {9}}, "\"o\"=hex(12345):09"},
        ValueCase{"default_value", {"", reg_type::sz, sz("x")}, "@=\"x\""},
        ValueCase{"name_with_quotes_and_backslashes",
                  {"a\"b\\c", reg_type::dword, {1, 0, 0, 0}},
                  "\"a\\\"b\\\\c\"=dword:00000001"},
        ValueCase{"long_binary_continued",
                  {"long", reg_type::binary, std::vector<std::uint8_t>(30, 0x5a)},
                  "\"long\"=hex:5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,"
                  "5a,5a,\\\r\n  5a,5a,5a,5a,5a,5a,5a,5a"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.label); });

TEST(RegFile, LongHexLinesStayWithinEightyColumns) {
  RegModel model{
      {RegKeyData{kKey, {RegValue{"v", reg_type::binary, std::vector<std::uint8_t>(500, 0x11)}}}}};
  const std::string text = format_reg_file(model);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    // As the registry editor writes them: 25 bytes on each full continued line.
    const std::string_view line = std::string_view(text).substr(start, end - start);
    if (line.rfind("  ", 0) == 0 && line.back() == '\\') {
      EXPECT_EQ(line.size(), 2 + 25 * 3 + 1u);
    }
    EXPECT_LE(line.size(), 80u);
    start = end + 2;
  }
  expect_same(*parse_reg_file(text), model);
}

struct ParseCase {
  const char* label;
  std::string text;
};

class ParsesEditorFiles : public ::testing::TestWithParam<ParseCase> {};

// The same store, as files written or edited in different ways.
TEST_P(ParsesEditorFiles, GivesTheSameModel) {
  const RegModel expected{{
      RegKeyData{"HKEY_CURRENT_USER\\Other", {RegValue{"keep", reg_type::sz, sz("me")}}},
      RegKeyData{kKey,
                 {RegValue{"roll_pos", reg_type::dword, {1, 0, 0, 0}},
                  RegValue{"blob", reg_type::binary, {1, 2, 3, 4, 5}}}},
  }};
  const auto parsed = parse_reg_file(GetParam().text);
  ASSERT_TRUE(parsed.has_value());
  expect_same(*parsed, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ParsesEditorFiles,
    ::testing::Values(
        ParseCase{"crlf",
                  "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Other]\r\n\"keep\"=\"me\"\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n\"roll_pos\"=dword:00000001\r\n"
                  "\"blob\"=hex:01,02,03,04,05\r\n\r\n"},
        ParseCase{"lf_comments_continuations_no_blank_lines",
                  "REGEDIT4\n; a comment\n[HKEY_CURRENT_USER\\Other]\n\"keep\"=\"me\"\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\n  ; indented comment\n"
                  "\"roll_pos\"=dword:1\n\"blob\"=hex:01,02,\\\n  03,04,\\\n\t05\n"},
        ParseCase{"version5_8bit_spaces_duplicates",
                  "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Other]\r\n"
                  "\"keep\" = \"old\"\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
                  "\"roll_pos\"=dword:00000001\r\n\"blob\"=HEX:01, 02, 03, 04, 05,\r\n"
                  "[hkey_current_user\\OTHER]\r\n\"KEEP\"=\"me\"\r\n"},
        ParseCase{
            "version5_utf16le_with_bom",
            [] {
              const std::u16string text =
                  u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Other]\r\n"
                  u"\"keep\"=\"me\"\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
                  u"\"roll_pos\"=dword:00000001\r\n\"blob\"=hex:01,02,03,04,05\r\n\r\n";
              std::string out = "\xff\xfe";
              for (const char16_t c : text) {
                out.push_back(static_cast<char>(c & 0xff));
                out.push_back(static_cast<char>(c >> 8));
              }
              return out;
            }()}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

TEST(RegFile, Utf16TextBecomesWindows1250) {
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n[HKEY_USERS\\K]\r\n"
      u"\"s\"=\"Drążki\"\r\n";
  std::string file = "\xff\xfe";
  for (const char16_t c : text) {
    file.push_back(static_cast<char>(c & 0xff));
    file.push_back(static_cast<char>(c >> 8));
  }
  const auto parsed = parse_reg_file(file);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->keys.at(0).values.at(0).data, sz("Dr\xb9\xbfki"));
}

// The bytes that Windows-1250 leaves undefined come in as the C1 controls
// of the same number, as the program's one table reads them, and characters
// the code page lacks make the file unreadable.
TEST(RegFile, Utf16TextFollowsTheProgramsCodePageTable) {
  const auto utf16_file = [](const std::u16string& text) {
    std::string file = "\xff\xfe";
    for (const char16_t c : text) {
      file.push_back(static_cast<char>(c & 0xff));
      file.push_back(static_cast<char>(c >> 8));
    }
    return file;
  };
  const auto parsed = parse_reg_file(utf16_file(
      u"Windows Registry Editor Version 5.00\r\n[HKEY_USERS\\K]\r\n\"s\"=\"a\u0081b\"\r\n"));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->keys.at(0).values.at(0).data, sz("a\x81" "b"));
  EXPECT_FALSE(parse_reg_file(utf16_file(
                   u"Windows Registry Editor Version 5.00\r\n[HKEY_USERS\\K]\r\n\"s\"=\"\u00E5\"\r\n"))
                   .has_value());
}

class DamagedFiles : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DamagedFiles, DoNotParse) {
  EXPECT_FALSE(parse_reg_file(GetParam().text).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFiles,
    ::testing::Values(
        ParseCase{"empty", ""}, ParseCase{"no_header", "[HKEY_USERS\\K]\r\n"},
        ParseCase{"value_before_any_key", "REGEDIT4\r\n\"a\"=dword:1\r\n"},
        ParseCase{"unclosed_section", "REGEDIT4\r\n[HKEY_USERS\\K\r\n"},
        ParseCase{"section_not_under_a_root", "REGEDIT4\r\n[SOFTWARE\\K]\r\n"},
        ParseCase{"empty_key_name", "REGEDIT4\r\n[HKEY_USERS\\\\K]\r\n"},
        ParseCase{"unquoted_name", "REGEDIT4\r\n[HKEY_USERS\\K]\r\na=dword:1\r\n"},
        ParseCase{"unknown_escape", "REGEDIT4\r\n[HKEY_USERS\\K]\r\n\"a\"=\"C:\\x\"\r\n"},
        ParseCase{"unclosed_string", "REGEDIT4\r\n[HKEY_USERS\\K]\r\n\"a\"=\"x\r\n"},
        ParseCase{"dword_too_long", "REGEDIT4\r\n[HKEY_USERS\\K]\r\n\"a\"=dword:123456789\r\n"},
        ParseCase{"bad_hex_byte", "REGEDIT4\r\n[HKEY_USERS\\K]\r\n\"a\"=hex:1g\r\n"},
        ParseCase{"continuation_at_end", "REGEDIT4\r\n[HKEY_USERS\\K]\r\n\"a\"=hex:01,\\\r\n"},
        ParseCase{"continuation_onto_an_empty_line",
                  "REGEDIT4\r\n[HKEY_USERS\\K]\r\n\\\r\n\r\n\"a\"=dword:1\r\n"},
        ParseCase{"deletion_entry", "REGEDIT4\r\n[HKEY_USERS\\K]\r\n\"a\"=-\r\n"},
        ParseCase{"truncated_write", "REGEDIT4\r\n[HKEY_USERS\\K]\r\n\"roll_po"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

TEST(RegModel, NamesCompareWithoutCaseAndKeepTheirSpelling) {
  RegModel model;
  RegKeyData& key = create_key(model, "HKEY_LOCAL_MACHINE\\Software\\ORV");
  set_value(key, RegValue{"Roll_Pos", reg_type::dword, {1, 0, 0, 0}});
  set_value(*find_key(model, "hkey_local_machine\\SOFTWARE\\orv"),
            RegValue{"ROLL_POS", reg_type::dword, {2, 0, 0, 0}});

  const RegKeyData* found = find_key(model, "HKEY_LOCAL_MACHINE\\software\\orv");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->path, "HKEY_LOCAL_MACHINE\\Software\\ORV");
  ASSERT_EQ(found->values.size(), 1u);
  EXPECT_EQ(found->values[0].name, "Roll_Pos");
  EXPECT_EQ(find_value(*found, "roll_pos")->data, (std::vector<std::uint8_t>{2, 0, 0, 0}));
}

TEST(RegModel, CreatingAKeyAddsOnlyTheParentsTheStoreLacks) {
  RegModel fresh;
  create_key(fresh, kKey);
  std::vector<std::string> paths;
  for (const auto& key : fresh.keys) {
    paths.push_back(key.path);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"HKEY_LOCAL_MACHINE\\SOFTWARE",
                                             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv", kKey}));

  // An export of the one key implies its parents; nothing is added.
  RegModel exported{{RegKeyData{kKey, {}}}};
  EXPECT_TRUE(key_exists(exported, "HKEY_LOCAL_MACHINE\\software"));
  EXPECT_FALSE(key_exists(exported, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Or"));
  create_key(exported, kKey);
  EXPECT_EQ(exported.keys.size(), 1u);
}

TEST(RegModel, KeyPathDropsEmptyComponents) {
  EXPECT_EQ(key_path(RegRoot::local_machine, "SOFTWARE\\Orv\\Davrinex"), kKey);
  EXPECT_EQ(key_path(RegRoot::current_user, "\\A\\\\B\\"), "HKEY_CURRENT_USER\\A\\B");
}

// A store of very many sections and values, some of them repeated under
// another spelling, reads whole and merges the repeats. Parsing is linear in
// the file's size: the same file took minutes while each section was looked
// up among all before it.
TEST(RegFile, ManySectionsAndValuesParseWholeAndMerge) {
  constexpr int kSections = 300000;
  const std::string prefix = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Some Vendor\\Some Product\\Key";
  std::string text = "REGEDIT4\r\n\r\n";
  for (int i = 0; i < kSections; ++i) {
    text += "[" + prefix + std::to_string(i) + "]\r\n\"v\"=dword:00000001\r\n\r\n";
  }
  text += "[" + prefix + "7]\r\n\"V\"=dword:00000002\r\n\"w\"=\"x\"\r\n";
  text += "[hkey_local_machine\\software\\some vendor\\some product\\KEY9]\r\n@=\"d\"\r\n";
  const auto model = parse_reg_file(text);
  ASSERT_TRUE(model.has_value());
  ASSERT_EQ(model->keys.size(), static_cast<std::size_t>(kSections));
  const RegKeyData& seventh = model->keys[7];
  ASSERT_EQ(seventh.values.size(), 2u);
  EXPECT_EQ(seventh.values[0].name, "v");  // replaced in place, first spelling kept
  EXPECT_EQ(seventh.values[0].data, (std::vector<std::uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(seventh.values[1].name, "w");
  EXPECT_EQ(model->keys[9].path, prefix + "9");
  EXPECT_EQ(model->keys[9].values.size(), 2u);
  EXPECT_EQ(model->keys[kSections - 1].path, prefix + std::to_string(kSections - 1));
}

}  // namespace
}  // namespace davrinex::settings
