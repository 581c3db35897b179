#include "platform/window_visibility.h"

#include <SDL_video.h>

namespace platform {

void ApplyWindowEvent(WindowVisibility& visibility, Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      visibility.Minimized = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      visibility.Minimized = false;
      break;
    // Part of the window is on screen and wants drawing, however it was hidden on X11. Wine 10
    // paints minimized windows too: there only a restore shows the window again.
    case SDL_WINDOWEVENT_EXPOSED:
#ifndef _WIN32
      visibility.Minimized = false;
#endif
      visibility.Unviewable = visibility.Covered = visibility.Unmapped = false;
      break;
  }
}

}  // namespace platform
