// Windows has no window manager to mislead.
#include "platform/window_manager_hints.h"

namespace platform {

void MendWindowManagerHints(SDL_Window* /*window*/) {}

}  // namespace platform
