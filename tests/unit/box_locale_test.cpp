// The locale the warning box is drawn in: UTF-8 whatever the environment names, with only the
// variables changed, and only while the box shows.
#include <SDL.h>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/box_locale.h"

namespace {

constexpr const char* LocaleVariables[] = {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LANG"};

std::vector<std::optional<std::string>> ReadVariables() {
  std::vector<std::optional<std::string>> values;
  for (const char* name : LocaleVariables) {
    const char* value = std::getenv(name);
    values.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
  }
  return values;
}

// Sets or unsets a variable as the program's environment had it at start: in the C library's
// and in SDL's, which SDL 3 copies at start for the programs it runs (zenity).
void SetAtStart(const char* name, const char* value) {
  SDL_setenv(name, value == nullptr ? "" : value, 1);
  if (value == nullptr) unsetenv(name);
}

// The programs SDL starts get the variables the C library has, an empty one counting as unset.
void ExpectSdlPassesTheSameVariables() {
  for (const char* name : LocaleVariables) {
    const char* own = std::getenv(name);
    const char* sdls = SDL_getenv(name);
    EXPECT_STREQ(sdls == nullptr ? "" : sdls, own == nullptr ? "" : own) << name;
  }
}

// The character set a program gets that sets its whole locale from the environment; C's where
// any category names a locale the machine lacks.
std::string CharacterSetOfTheEnvironment() {
  locale_t locale = newlocale(LC_ALL_MASK, "", nullptr);
  if (locale == nullptr) return "none";
  std::string set = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return set;
}

struct Environment {
  const char* Name;
  std::vector<std::pair<const char*, const char*>> Variables;  // the others unset
  // Whether the user's other settings (LC_ALL unset) can stay while the box shows.
  bool KeepsTheOthers;
};

// Only locales every C library has: C, POSIX and C.UTF-8, and names no machine has.
const Environment Environments[] = {
    {"NoLocaleAtAll", {}, true},
    {"C", {{"LANG", "C"}}, true},
    {"PosixForAll", {{"LC_ALL", "POSIX"}}, false},
    {"CForAllOverUtf8", {{"LANG", "C.UTF-8"}, {"LC_ALL", "C"}}, false},
    {"AnEmptyLcAll", {{"LC_ALL", ""}, {"LANG", "C"}}, true},
    {"NotGenerated", {{"LANG", "xx_XX.UTF-8"}}, false},
    {"Utf8WithANumericFormatNotGenerated", {{"LANG", "C.UTF-8"}, {"LC_NUMERIC", "xx_XX"}}, false},
    {"Utf8", {{"LANG", "C.UTF-8"}}, true},
    {"Utf8CharacterTypeAlone", {{"LC_CTYPE", "C.UTF-8"}}, true},
};

void PrintTo(const Environment& environment, std::ostream* out) { *out << environment.Name; }

class BoxLocale : public testing::TestWithParam<Environment> {
 protected:
  void SetUp() override {
    for (const char* name : LocaleVariables) SetAtStart(name, nullptr);
    for (const auto& [name, value] : GetParam().Variables) SetAtStart(name, value);
  }
  void TearDown() override {
    for (const char* name : LocaleVariables) SetAtStart(name, nullptr);
  }
};

TEST_P(BoxLocale, IsUtf8WhileTheBoxShowsAndAsBeforeAfterIt) {
  const auto before = ReadVariables();
  const std::string programLocale = setlocale(LC_ALL, nullptr);
  {
    const platform::Utf8LocaleForBox boxLocale;
    EXPECT_EQ(CharacterSetOfTheEnvironment(), "UTF-8");
    ExpectSdlPassesTheSameVariables();
    if (GetParam().KeepsTheOthers) {
      const auto during = ReadVariables();
      for (std::size_t i = 0; i < during.size(); ++i) {
        if (std::strcmp(LocaleVariables[i], "LC_CTYPE") != 0) {
          EXPECT_EQ(during[i], before[i]) << LocaleVariables[i];
        }
      }
    }
    EXPECT_EQ(setlocale(LC_ALL, nullptr), programLocale);
  }
  EXPECT_EQ(ReadVariables(), before);
  ExpectSdlPassesTheSameVariables();
  EXPECT_EQ(setlocale(LC_ALL, nullptr), programLocale);
}

INSTANTIATE_TEST_SUITE_P(Environments, BoxLocale, testing::ValuesIn(Environments),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
