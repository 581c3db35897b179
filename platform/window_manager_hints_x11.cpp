#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/window_manager_hints.h"

namespace platform {

// The window belongs to no other: it is an ordinary top-level window, not a dialog.
void MendWindowManagerHints(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  Window owner = None;
  if (XGetTransientForHint(display, info.info.x11.window, &owner) != 0 &&
      owner == DefaultRootWindow(display))
    XDeleteProperty(display, info.info.x11.window, XA_WM_TRANSIENT_FOR);
}

}  // namespace platform
