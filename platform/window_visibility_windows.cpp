// Windows reports a minimized window to SDL, which passes it on as a window event; there is no
// more to watch.
#include "platform/window_visibility.h"

namespace platform {

void ApplyWindowSystemEvent(WindowVisibility& /*visibility*/, const SDL_SysWMmsg& /*message*/) {}
void WatchWindowSystemEvents(SDL_Window* /*window*/) {}

}  // namespace platform
