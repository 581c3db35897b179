#include "platform/window_geometry.h"

#include <cstdint>

namespace platform {

namespace {

// Rounded down, unlike integer division, which rounds towards zero.
std::int64_t FloorDivide(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t quotient = numerator / denominator;
  return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                : quotient;
}

int RoundedDivide(std::int64_t numerator, std::int64_t denominator) {
  return static_cast<int>(FloorDivide(2 * numerator + denominator, 2 * denominator));
}

// Along one axis: the pointer at position of a window `window` long is at position * drawable /
// window pixels; the picture starts at pictureStart and is picture pixels for units units.
// Worked out exactly in integers, so a pointer on a pixel boundary never lands a unit off.
int UnitOfPointer(int position, int units, int window, int drawable, int pictureStart,
                  int picture) {
  if (window <= 0 || picture <= 0) return position;
  const std::int64_t pixel =
      std::int64_t{position} * drawable - std::int64_t{pictureStart} * window;
  return static_cast<int>(FloorDivide(pixel * units, std::int64_t{picture} * window));
}

}  // namespace

WindowGeometry FitWindow(Size units, Size window, Size drawable) {
  WindowGeometry geometry{units, window, drawable, {0, 0, drawable.Width, drawable.Height}};
  if (units.Width <= 0 || units.Height <= 0) return geometry;
  PixelRect& picture = geometry.Picture;
  // Compared as cross products, so an exact fit gives the whole drawable with no rounding.
  const std::int64_t wide = std::int64_t{drawable.Width} * units.Height;
  const std::int64_t tall = std::int64_t{drawable.Height} * units.Width;
  if (wide > tall)
    picture.Width = RoundedDivide(tall, units.Height);
  else if (wide < tall)
    picture.Height = RoundedDivide(wide, units.Width);
  picture.X = (drawable.Width - picture.Width) / 2;
  picture.Y = (drawable.Height - picture.Height) / 2;
  return geometry;
}

int UnitOfPointerX(const WindowGeometry& geometry, int x) {
  return UnitOfPointer(x, geometry.Units.Width, geometry.Window.Width, geometry.Drawable.Width,
                       geometry.Picture.X, geometry.Picture.Width);
}

int UnitOfPointerY(const WindowGeometry& geometry, int y) {
  return UnitOfPointer(y, geometry.Units.Height, geometry.Window.Height, geometry.Drawable.Height,
                       geometry.Picture.Y, geometry.Picture.Height);
}

}  // namespace platform
