#include "qt/cp1250.h"

#include <gtest/gtest.h>

#include <string>

namespace davrinex::qt {
namespace {

TEST(Cp1250Test, TheWindowCaptionsShowTheirPolishLetters) {
  EXPECT_EQ(from_cp1250("Dr\xB9\xBFki"), QStringLiteral(u"Drążki"));
  EXPECT_EQ(from_cp1250("Czas/Szybko\x9C\xE6"), QStringLiteral(u"Czas/Szybkość"));
}

TEST(Cp1250Test, EveryByteComesBackUnchanged) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) {
    all.push_back(static_cast<char>(byte));
  }
  const QString text = from_cp1250(all);
  ASSERT_EQ(text.size(), 255);
  EXPECT_EQ(to_cp1250(text), all);
}

TEST(Cp1250Test, TypedTextTheCodePageLacksBecomesQuestionMarks) {
  struct Case {
    QString typed;
    std::string stored;
  };
  const Case cases[] = {
      {QStringLiteral(u"gaz ż"), "gaz \xBF"},
      {QStringLiteral(u"€ 5"), "\x80 5"},
      {QStringLiteral(u"αβ"), "??"},
      {QStringLiteral(u"a😀b"), "a?b"},  // one character beyond the basic plane
      {QString(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_cp1250(c.typed), c.stored) << c.typed.toStdString();
  }
}

}  // namespace
}  // namespace davrinex::qt
