// Windows reports a minimized window to SDL, which passes it on as a window event; there is no
// more to watch.
#include "platform/window_visibility.h"

namespace platform {

// Wine 10 paints minimized windows too: only a restore shows a minimized window again.
void ApplyExposure(WindowVisibility& visibility) {
  visibility.Unviewable = visibility.Covered = false;
}

void ApplyWindowSystemEvent(WindowVisibility& /*visibility*/, const SDL_SysWMmsg& /*message*/) {}
void WatchWindowSystemEvents(SDL_Window* /*window*/) {}

}  // namespace platform
