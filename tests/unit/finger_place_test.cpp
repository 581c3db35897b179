#include "platform/finger_place.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace platform {
namespace {

constexpr SDL_version Sdl2_0{2, 0, 22};
constexpr SDL_version Sdl2_26{2, 26, 5};  // Debian 12
constexpr SDL_version Sdl2_32{2, 32, 4};  // Debian 13
constexpr SDL_version Sdl2_32Last{2, 32, 10};
constexpr SDL_version Sdl2CompatFirst{2, 32, 50};  // the first sdl2-compat
constexpr SDL_version Sdl2Compat{2, 32, 74};       // sdl2-compat over SDL 3.4, Debian testing

// A finger at `place` along a window 800 units wide, as each SDL divides it into the fraction
// its event carries (read in their sources: SDL 2's Wayland driver divides by the window's width,
// its X11 driver by one less, its console driver the touch screen's value by its range; SDL 3
// divides by one less on every driver), must come back in the unit under it.
TEST(FingerPlace, FingersLandInTheUnitUnderThemOnEverySdlAndDriver) {
  constexpr int Size = 800;
  const struct {
    SDL_version Version;
    const char* Driver;
    int Divisor;
  } drivers[] = {
      {Sdl2_26, "wayland", Size},
      {Sdl2_32, "wayland", Size},
      {Sdl2Compat, "wayland", Size - 1},
      {Sdl2_26, "x11", Size - 1},
      {Sdl2_32, "x11", Size - 1},
      {Sdl2Compat, "x11", Size - 1},
      {Sdl2_26, "KMSDRM", Size - 1},
      {Sdl2_32, "KMSDRM", Size - 1},
      {Sdl2Compat, "kmsdrm", Size - 1},
      {Sdl2_26, "windows", Size},
      {Sdl2_0, "wayland", Size},
      {Sdl2_32Last, "wayland", Size},
      {Sdl2CompatFirst, "wayland", Size - 1},
  };
  const struct {
    double Place;
    int Unit;
  } places[] = {{0, 0}, {0.5, 0}, {500, 500}, {500.5, 500}, {799, 799}, {799.5, 799}};
  const auto unitOf = [](const auto& d, double place) {
    const auto fraction = static_cast<float>(place / d.Divisor);
    return std::floor(FingerPlace(fraction, Size, FingerSpanOf(d.Version, d.Driver)));
  };
  for (const auto& d : drivers) {
    const std::string sdl = "SDL " + std::to_string(d.Version.major) + "." +
                            std::to_string(d.Version.minor) + "." +
                            std::to_string(d.Version.patch) + " on " + d.Driver;
    for (const auto& p : places)
      EXPECT_EQ(unitOf(d, p.Place), p.Unit) << sdl << ", finger at " << p.Place;
    // A float fraction times the size falls just short of a whole number for many edges.
    int edgesMissed = 0;
    for (int unit = 0; unit < Size; ++unit) edgesMissed += unitOf(d, unit) != unit ? 1 : 0;
    EXPECT_EQ(edgesMissed, 0) << sdl << ": fingers on a unit's left edge put in the unit before";
  }
}

// Fingers as SDL gave them in the middle of a unit of an 800 x 600 window on KWin: SDL 2.26 and
// sdl2-compat over SDL 3.4 on Wayland, and SDL 2.26 on X11 through Xwayland, which hands on whole
// pixels a little short (pixel 200 came as 199.995 of the 799 SDL divides by).
TEST(FingerPlace, FingersAsSdlGaveThemLandInTheirUnit) {
  const struct {
    SDL_version Version;
    const char* Driver;
    int Size;
    float Fraction;
    int Unit;
  } seen[] = {
      {Sdl2_26, "wayland", 800, 0.375625F, 300},    {Sdl2_26, "wayland", 600, 0.334167F, 200},
      {Sdl2_26, "wayland", 800, 0.563125F, 450},    {Sdl2_26, "wayland", 600, 0.484167F, 290},
      {Sdl2Compat, "wayland", 800, 0.626408F, 500}, {Sdl2Compat, "wayland", 600, 0.752087F, 450},
      {Sdl2_26, "x11", 800, 0.250306934F, 200},     {Sdl2_26, "x11", 800, 399.992F / 799, 400},
      {Sdl2_26, "x11", 800, 798.986F / 799, 799},
  };
  for (const auto& s : seen)
    EXPECT_EQ(std::floor(FingerPlace(s.Fraction, s.Size, FingerSpanOf(s.Version, s.Driver))),
              s.Unit)
        << s.Driver << ", " << s.Fraction << " of " << s.Size;
}

}  // namespace
}  // namespace platform
