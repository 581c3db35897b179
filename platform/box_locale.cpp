#include "platform/box_locale.h"

#include <SDL.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Built into the C library since glibc 2.35, whether generated or not.
constexpr const char* Utf8Locale = "C.UTF-8";

// Whether a program that sets its whole locale from the environment, as the box does, gets a
// UTF-8 one: where any category names a locale the machine lacks, it gets none and stays in C.
bool EnvironmentGivesUtf8() {
  locale_t locale = newlocale(LC_ALL_MASK, "", nullptr);
  if (locale == nullptr) return false;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
}

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

// Through SDL as well: SDL 3 (under sdl2-compat) starts zenity with its own copy of the
// environment, taken at start, which only SDL's setter updates. SDL 2 has no unsetter: SDL's
// copy keeps an empty value there, which the C library reads as unset.
void SetVariable(const char* name, const std::optional<std::string>& value) {
  SDL_setenv(name, value.value_or("").c_str(), 1);
  if (!value.has_value()) unsetenv(name);
}

}  // namespace

Utf8LocaleForBox::Utf8LocaleForBox() {
  if (EnvironmentGivesUtf8()) return;
  All = Variable("LC_ALL");
  CharacterType = Variable("LC_CTYPE");
  Changed = true;
  // The character type alone where that is enough: the box keeps the user's other settings.
  if (All.value_or("").empty()) {
    SetVariable("LC_CTYPE", Utf8Locale);
    if (EnvironmentGivesUtf8()) return;
  }
  SetVariable("LC_ALL", Utf8Locale);
  if (EnvironmentGivesUtf8()) return;
  Restore();  // no UTF-8 locale here: the box as the user's locale gives it
  Changed = false;
}

Utf8LocaleForBox::~Utf8LocaleForBox() {
  if (Changed) Restore();
}

void Utf8LocaleForBox::Restore() const {
  SetVariable("LC_ALL", All);
  SetVariable("LC_CTYPE", CharacterType);
}

}  // namespace platform
