#include "platform/finger_place.h"

#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr int FirstCompatPatch = 50;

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
  return static_cast<float>(std::round(double{fraction} * divisor * 256) / 256);
}

}  // namespace platform
