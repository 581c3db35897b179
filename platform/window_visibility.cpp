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
    case SDL_WINDOWEVENT_EXPOSED:
      ApplyExposure(visibility);
      break;
  }
}

}  // namespace platform
