#pragma once

namespace platform {

struct Size {
  int Width = 0;
  int Height = 0;
  bool operator==(const Size&) const = default;
};

// A rectangle of the drawable's pixels, counted from its top-left corner.
struct PixelRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The program draws and reads the pointer in a window of fixed units (800 x 600), whatever size
// the desktop gives the window: a scaled desktop gives it more pixels, a tiling window manager or
// a fullscreen command another shape. The picture then fills the largest rectangle of the units'
// shape that fits in the drawable, centred, and the pointer is mapped through that rectangle.
struct WindowGeometry {
  Size Units;     // the window as the program sees it
  Size Window;    // its actual size, in the units the video driver reports the pointer in
  Size Drawable;  // its pixels
  PixelRect Picture;

  bool operator==(const WindowGeometry&) const = default;
};

WindowGeometry FitWindow(Size units, Size window, Size drawable);

// The unit of the program's window under the pointer at (x, y) of the actual window. Rounded
// down, so the picture's last pixel lies in the last unit; positions outside the picture (in a
// band beside it, or outside the window while a button is held) map outside, unclamped.
int UnitOfPointerX(const WindowGeometry& geometry, int x);
int UnitOfPointerY(const WindowGeometry& geometry, int y);

}  // namespace platform
