#include "platform/finger_place.h"

#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr int FirstCompatPatch = 50;

// Xwayland hands a touch on to X clients as whole pixels a little short, after scaling the
// screen's coordinates to 16 bits and back: pixel 799 of a window came as 798.986. A place this
// close below a unit's edge is on the edge; it covers screens up to 4096 pixels wide.
constexpr double EdgeShortfall = 1.0 / 16;

bool IsDriver(const char* driver, const char* name) {
  return driver != nullptr && std::strcmp(driver, name) == 0;
}

}  // namespace

FingerSpan FingerSpanOf(const SDL_version& version, const char* videoDriver) {
  const bool sdl3 = version.major > 2 || version.patch >= FirstCompatPatch;
  if (sdl3 || IsDriver(videoDriver, "x11") || IsDriver(videoDriver, "KMSDRM"))
    return FingerSpan::SizeLessOne;
  return FingerSpan::WholeSize;
}

float FingerPlace(float fraction, int size, FingerSpan span) {
  const int divisor = span == FingerSpan::SizeLessOne && size > 1 ? size - 1 : size;
  const double place = std::round(double{fraction} * divisor * 256) / 256;
  const double edge = std::ceil(place);
  return static_cast<float>(edge - place <= EdgeShortfall ? edge : place);
}

}  // namespace platform
