#include "platform/regional.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DAVRINEX_LEAK_CHECKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DAVRINEX_LEAK_CHECKS 1
#endif
#ifdef DAVRINEX_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace davrinex::platform {
namespace {

namespace fs = std::filesystem;

TEST(DecimalSeparatorFor, OneCharacterOrElseAPoint) {
  EXPECT_EQ(decimal_separator_for(","), ',');
  EXPECT_EQ(decimal_separator_for("."), '.');
  EXPECT_EQ(decimal_separator_for("'"), '\'');
  EXPECT_EQ(decimal_separator_for(""), '.');
  EXPECT_EQ(decimal_separator_for(",,"), '.');
  EXPECT_EQ(decimal_separator_for("\xD9\xAB"), '.');  // the Arabic decimal separator in UTF-8
}

// glibc keeps the search path of a locale loaded through LOCPATH for the
// rest of the process, which the leak checker would report as ours.
class LocalesKeptByTheSystem {
 public:
#ifdef DAVRINEX_LEAK_CHECKS
  LocalesKeptByTheSystem() {
    __lsan_disable();
  }
  ~LocalesKeptByTheSystem() {
    __lsan_enable();
  }
#else
  LocalesKeptByTheSystem() = default;
#endif
  LocalesKeptByTheSystem(const LocalesKeptByTheSystem&) = delete;
  LocalesKeptByTheSystem& operator=(const LocalesKeptByTheSystem&) = delete;
};

// Sets LC_ALL and LOCPATH for one test and restores them afterwards.
class DecimalSeparator : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LOCPATH"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    if (!locales_.empty()) {
      std::error_code ignored;
      fs::remove_all(locales_, ignored);
    }
  }

  // Compiles a locale from the system's sources into a folder of our own,
  // since a fresh machine has none but C installed. Gives false when the
  // sources or localedef are missing.
  bool compile_locale(const std::string& source, const std::string& name) {
    if (locales_.empty()) {
      std::string pattern = (fs::temp_directory_path() / "davrinex-locale-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) {
        return false;
      }
      locales_ = pattern;
    }
    const std::string command = "localedef -c -i " + source + " -f UTF-8 '" +
                                (locales_ / name).string() + "' >/dev/null 2>&1";
    std::system(command.c_str());
    if (!fs::exists(locales_ / name)) {
      return false;
    }
    ::setenv("LOCPATH", locales_.c_str(), 1);
    return true;
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  fs::path locales_;
};

TEST_F(DecimalSeparator, PointInTheCLocale) {
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(read_decimal_separator(), '.');
}

TEST_F(DecimalSeparator, PointWhenTheLocaleIsMissing) {
  ::setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(read_decimal_separator(), '.');
}

TEST_F(DecimalSeparator, CommaOfAGermanLocaleReadAnewOnEveryCall) {
  if (!compile_locale("de_DE", "de_DE.UTF-8")) {
    GTEST_SKIP() << "no locale sources to compile de_DE from";
  }
  [[maybe_unused]] LocalesKeptByTheSystem kept;
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(read_decimal_separator(), ',');
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(read_decimal_separator(), '.');
}

TEST_F(DecimalSeparator, PointWhenTheSymbolIsLongerThanOneByte) {
  // Pashto writes the Arabic decimal separator, two bytes in UTF-8.
  if (!compile_locale("ps_AF", "ps_AF.UTF-8")) {
    GTEST_SKIP() << "no locale sources to compile ps_AF from";
  }
  [[maybe_unused]] LocalesKeptByTheSystem kept;
  ::setenv("LC_ALL", "ps_AF.UTF-8", 1);
  EXPECT_EQ(read_decimal_separator(), '.');
}

}  // namespace
}  // namespace davrinex::platform
