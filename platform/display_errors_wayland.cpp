#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>

#include "platform/display_errors.h"

namespace platform {

void ExitIfDisplayLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_WAYLAND || wl_display_get_error(info.info.wl.display) == 0)
    return;
  // The name the connection was made by: WAYLAND_DISPLAY, or libwayland's default.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::fprintf(stderr, "mandelbrot-viewer: lost the connection to the Wayland display %s\n",
               name != nullptr && *name != '\0' ? name : "wayland-0");
  // As for X: nothing more goes through the dead connection, not even SDL's goodbye.
  std::_Exit(1);
}

}  // namespace platform
