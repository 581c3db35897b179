#pragma once

namespace platform {

// Picks SDL's video driver before SDL starts: Wayland first, X11 behind it, where a Wayland
// compositor answers within a second or two and the window gets a frame with a close box there, or
// where a compositor handed over its connection; otherwise SDL's own order, which puts X11 first
// (on a GNOME session without a libdecor plugin, XWayland's window manager draws the frame), or
// X11 alone where the session has no Wayland socket at all. A SDL_VIDEODRIVER the user set is left
// as it is; an empty one counts as not set. Returns whether the program chose the driver, which it
// may then change for X11 when Wayland fails it.
bool ChooseVideoDriver();

// While it lives, around SDL's start, where the program chose Wayland: a crash there (a libdecor
// plugin that crashes as SDL's Wayland driver loads it) starts the program again in its place,
// same process, on X11, after a line on standard error. Elsewhere it does nothing.
class X11RestartOnCrash {
 public:
  explicit X11RestartOnCrash(bool programChose);
  ~X11RestartOnCrash();
  X11RestartOnCrash(const X11RestartOnCrash&) = delete;
  X11RestartOnCrash& operator=(const X11RestartOnCrash&) = delete;

 private:
  bool Armed = false;
};

}  // namespace platform
