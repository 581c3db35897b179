/*
 * Fills SDL's message box data in place; the text is not copied and must outlive it.
 */
#include "platform/warning_box.h"

namespace platform {

WarningBox::WarningBox(const char* text, SDL_Window* parent)
    : Ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
         "OK"},
      Data{SDL_MESSAGEBOX_WARNING, parent, ProgramTitle, text, 1, &Ok, nullptr} {}

}  // namespace platform
