#pragma once

// What the program asks of the desktop: one window with its OpenGL context, polled input, a
// periodic frame timer, a message box and the way out. Nothing outside platform/ sees SDL.
namespace platform {

// Flags of OpenDisplay.
constexpr int BackBuffer = 2;
constexpr int DepthBuffer = 8;

// Mouse buttons as the program numbers them.
constexpr int LeftButton = 1;
constexpr int RightButton = 2;
constexpr int MiddleButton = 3;

constexpr int EscapeKey = 27;

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens the window with its GL context made current; depth 0 asks for a window, not full screen.
  virtual void OpenDisplay(int width, int height, int depth, int refresh, int flags) = 0;

  // Presses since the previous query of the same key or button; the query resets the count.
  virtual int KeyHit(int key) = 0;
  virtual int MouseHit(int button) = 0;

  // Pointer position of the latest move or button press, or of the finger of the latest touch
  // click, in the window's units (the size OpenDisplay was given), whatever the display's scale;
  // (0, 0) before the first of them.
  virtual int MouseX() = 0;
  virtual int MouseY() = 0;

  // True once per close request (close box or window manager); the window stays open.
  virtual bool CloseRequested() = 0;

  // Swaps the buffers; sync 0 asks not to wait for vertical blank.
  virtual void Present(int sync) = 0;

  virtual void CreateTimer(int rate) = 0;
  // Blocks until the timer has ticked since the previous wait; ticks missed meanwhile are dropped.
  // While nobody can see the window (minimized, fully covered, on another workspace) it blocks on
  // until the window shows again or the user asks to quit (Escape, a close request), and the
  // timer does not tick meanwhile.
  virtual void WaitTimer() = 0;

  // Modal warning with a single OK button, above the program's window (in its place on Wayland
  // where only an X11 box can be drawn). Where no box can be drawn, ends the program with status
  // 1 after a line on standard error.
  virtual void ShowWarning(const char* text) = 0;

  // Closes the display and ends the process with status 0.
  [[noreturn]] virtual void End() = 0;
};

}  // namespace platform
