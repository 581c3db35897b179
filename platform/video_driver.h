#pragma once

namespace platform {

// Picks SDL's video driver before SDL starts: Wayland first, X11 behind it, where a Wayland
// compositor is reachable and the window gets a frame with a close box there; otherwise SDL's own
// order, which puts X11 first (on a GNOME session without a libdecor plugin, XWayland's window
// manager draws the frame). A SDL_VIDEODRIVER the user set is left as it is. Returns whether the
// program chose the driver, which it may then change for X11 when Wayland fails it.
bool ChooseVideoDriver();

}  // namespace platform
