#pragma once

#include <string>

namespace platform {

// Picks SDL's video driver before SDL starts: Wayland first, X11 behind it, where a Wayland
// compositor answers within a second or two and the window gets a frame with a close box there, or
// where a compositor handed over its connection; otherwise SDL's own order, which puts X11 first
// (on a GNOME session without a libdecor plugin, XWayland's window manager draws the frame), or
// X11 alone where the session has no Wayland socket at all. A SDL_VIDEODRIVER the user set is left
// as it is; an empty one counts as not set.
struct VideoDriverChoice {
  // The program, not the user, chose the driver: it may change it for X11 when Wayland fails it.
  bool ProgramChose = false;
  // The compositor (Mir) gives a new window a smaller size where its frame would not fit on the
  // screen: the window must take it, or the frame crosses the picture.
  bool WindowMayShrink = false;
};
VideoDriverChoice ChooseVideoDriver();

// While it lives, around SDL's start, where the program chose Wayland: a crash there (a libdecor
// plugin that crashes as SDL's Wayland driver loads it) starts the program again in its place,
// same process, on X11, after a line on standard error. Elsewhere it does nothing.
// Starts the program again in its place, same process, on X11, after a line on standard error that
// gives the reason; returns only where it could not.
void StartAgainOnX11(const std::string& reason);

// A Wayland compositor that never lets the window show can leave SDL waiting inside a call for
// ever (SDL 2.32 where the compositor declines to draw the frame it offers): the program would
// live on with no window, deaf to Escape and to the close box. Armed while the window comes up, a
// watcher ends that wait once the seconds are up: where the program chose Wayland itself it starts
// again on X11 in its place, otherwise it ends with status 1, after a line on standard error
// either way. Armed only while SDL makes a Wayland window; disarmed once it has.
void ArmShowDeadline(int seconds, bool programChose);
void DisarmShowDeadline();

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
