#pragma once

#include <optional>
#include <string>

namespace platform {

// While it lives, the environment names a UTF-8 locale where the user's gives none this machine
// has (C, POSIX, no locale at all, ISO-8859-1, EUC-JP, one not generated): the warning box's text
// is UTF-8, and SDL's X11 box takes its encoding from the environment as it draws, as zenity takes
// its arguments. Only the variables change, for the box and the programs it starts; the program's
// own locale stays as it is, and the variables are as before once it ends.
class Utf8LocaleForBox {
 public:
  Utf8LocaleForBox();
  ~Utf8LocaleForBox();
  Utf8LocaleForBox(const Utf8LocaleForBox&) = delete;
  Utf8LocaleForBox& operator=(const Utf8LocaleForBox&) = delete;

 private:
  void Restore() const;

  bool Changed = false;
  std::optional<std::string> All, CharacterType;  // LC_ALL and LC_CTYPE as they were
};

}  // namespace platform
