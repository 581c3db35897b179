#pragma once

#include <SDL_stdinc.h>

struct SDL_SysWMmsg;
struct SDL_Window;

namespace platform {

// Whether anybody can see the window, from each way the desktop has of hiding it.
struct WindowVisibility {
  bool Minimized = false;         // minimized or hidden, as SDL reports it
  bool Unviewable = false;        // X11: off screen by the window manager (another workspace)
  bool Covered = false;           // X11: another window covers all of it
  bool Unmapped = false;          // X11: a window it sits in is unmapped (awesome's other tags)
  bool FramesUnanswered = false;  // Wayland: the compositor no longer asks for frames

  [[nodiscard]] bool Hidden() const {
    return Minimized || Unviewable || Covered || Unmapped || FramesUnanswered;
  }
};

// Folds one of SDL's window events (SDL_WINDOWEVENT_*) into the visibility.
void ApplyWindowEvent(WindowVisibility& visibility, Uint8 windowEvent);

// Part of the window is on screen and wants drawing: what that tells of the window being hidden
// depends on the window system (window_visibility_x11.cpp, window_visibility_windows.cpp).
void ApplyExposure(WindowVisibility& visibility);

// Folds a window-system event that SDL passes on as it is (X11's visibility changes, WM_STATE and
// the mapping of the window's frames, which SDL does not report) into the visibility; others are
// ignored.
void ApplyWindowSystemEvent(WindowVisibility& visibility, const SDL_SysWMmsg& message);

// Has SDL pass on the window-system events above for the window, where the window system
// has them (X11): before the window is shown, so that its first states come as events too (the
// server's first visibility as it maps the window, the window manager's first WM_STATE).
void WatchWindowSystemEvents(SDL_Window* window);

}  // namespace platform
