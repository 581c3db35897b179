#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "mandelbrot/mandelbrot_set.h"

namespace {

struct View {
  float RealMin, RealMax, ImaginaryMin, ImaginaryMax;
};

View ViewOf(const TMandelBrotSet& set) {
  return {set.RealMin, set.RealMax, set.ImaginaryMin, set.ImaginaryMax};
}

void ExpectView(const TMandelBrotSet& set, const View& want) {
  EXPECT_FLOAT_EQ(set.RealMin, want.RealMin);
  EXPECT_FLOAT_EQ(set.RealMax, want.RealMax);
  EXPECT_FLOAT_EQ(set.ImaginaryMin, want.ImaginaryMin);
  EXPECT_FLOAT_EQ(set.ImaginaryMax, want.ImaginaryMax);
}

void ExpectUnchanged(const TMandelBrotSet& set, const View& before) {
  EXPECT_EQ(set.RealMin, before.RealMin);
  EXPECT_EQ(set.RealMax, before.RealMax);
  EXPECT_EQ(set.ImaginaryMin, before.ImaginaryMin);
  EXPECT_EQ(set.ImaginaryMax, before.ImaginaryMax);
}

TEST(ViewDefaults, InitialViewAndLimits) {
  const TMandelBrotSet set;
  EXPECT_EQ(set.MaxIterations, 256);
  EXPECT_EQ(set.DivergenceTreshold, 4.0f);
  ExpectView(set, {-4, 4, -3, 3});
  EXPECT_EQ(set.ProgramObject, 0);
  EXPECT_EQ(set.VertexShader, 0);
  EXPECT_EQ(set.FragmentShader, 0);
}

struct ZoomCase {
  const char* Name;
  std::int32_t X, Y, W, H;
  View Want;
};

class SingleZoom : public testing::TestWithParam<ZoomCase> {};

TEST_P(SingleZoom, FromTheInitialView) {
  const ZoomCase& c = GetParam();
  TMandelBrotSet set;
  set.SetZoomRect(c.X, c.Y, c.W, c.H, 800, 600);
  ExpectView(set, c.Want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleZoom,
    testing::Values(
        ZoomCase{"InAtCentre", 400, 300, 400, 300, {-2, 2, -1.5f, 1.5f}},
        ZoomCase{"OutAtCentre", 400, 300, 1600, 1200, {-8, 8, -6, 6}},
        // The old top-left corner becomes the centre; nothing is clamped.
        ZoomCase{"InAtCorner", 0, 0, 400, 300, {-6, -2, -4.5f, -1.5f}},
        // Odd sizes halve with truncation toward zero: 401 -> 200, -401 -> -200, 301 -> 150.
        ZoomCase{"OddWidth", 400, 300, 401, 301, {-2, 2, -1.5f, 1.5f}},
        ZoomCase{"NegativeOddWidthFlips", 400, 300, -401, 300, {2, -2, -1.5f, 1.5f}},
        ZoomCase{"OffCentrePointer", 600, 150, 400, 300, {0, 4, -3, 0}},
        ZoomCase{"PointerOutsideWindow", -400, 900, 400, 300, {-10, -6, 4.5f, 7.5f}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Zoom, AllFourBoundsComeFromTheOldView) {
  TMandelBrotSet set;
  set.SetZoomRect(200, 450, 400, 300, 800, 600);  // centre on (-2, 1.5)
  ExpectView(set, {-4, 0, 0, 3});
  set.SetZoomRect(400, 300, 1600, 1200, 800, 600);
  ExpectView(set, {-6, 2, -1.5f, 4.5f});
}

TEST(Zoom, ExtremeIntegerArgumentsDoNotOverflow) {
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
  TMandelBrotSet set;
  // x + w/2 exceeds 32 bits here; computed in 64 bits it is a huge but finite, faithful view.
  set.SetZoomRect(Max, Max, Max, Max, 800, 600);
  const long double wantMin = -4.0L + 8.0L * (static_cast<long double>(Max) - Max / 2) / 800;
  const long double wantMax = -4.0L + 8.0L * (static_cast<long double>(Max) + Max / 2) / 800;
  EXPECT_FLOAT_EQ(set.RealMin, static_cast<float>(wantMin));
  EXPECT_FLOAT_EQ(set.RealMax, static_cast<float>(wantMax));

  TMandelBrotSet other;
  other.SetZoomRect(Min, Min, Min, Min, 800, 600);
  EXPECT_TRUE(std::isfinite(other.RealMin) && std::isfinite(other.RealMax));
  EXPECT_LT(other.RealMax, other.RealMin) << "a negative size flips the axis";
}

TEST(Zoom, RequestsThatCannotBeStoredLeaveTheViewAsItWas) {
  struct Case {
    const char* Name;
    std::int32_t X, Y, W, H, ScreenW, ScreenH;
  };
  for (const Case& c : {Case{"zero screen width", 400, 300, 400, 300, 0, 600},
                        Case{"zero screen height", 400, 300, 400, 300, 800, 0},
                        Case{"zero width", 400, 300, 0, 300, 800, 600},
                        Case{"width 1 halves to zero", 400, 300, 1, 300, 800, 600},
                        Case{"zero height", 400, 300, 400, 0, 800, 600}}) {
    TMandelBrotSet set;
    set.SetZoomRect(100, 100, 400, 300, 800, 600);
    const View before = ViewOf(set);
    set.SetZoomRect(c.X, c.Y, c.W, c.H, c.ScreenW, c.ScreenH);
    SCOPED_TRACE(c.Name);
    ExpectUnchanged(set, before);
  }
}

// Extents in extended precision: at the widest views they no longer fit a float.
long double Width(const TMandelBrotSet& set) {
  return static_cast<long double>(set.RealMax) - set.RealMin;
}
long double Height(const TMandelBrotSet& set) {
  return static_cast<long double>(set.ImaginaryMax) - set.ImaginaryMin;
}
constexpr long double Aspect = 4.0L / 3.0L;

TEST(Zoom, DeepZoomStopsBeforeFloatsRunOutAndZoomsBackOut) {
  TMandelBrotSet set;
  int applied = 0;
  for (int i = 0; i < 40; ++i) {
    const View before = ViewOf(set);
    set.SetZoomRect(100, 100, 400, 300, 800, 600);
    if (ViewOf(set).RealMin != before.RealMin) ++applied;
    ASSERT_GT(Width(set), 0);
    ASSERT_GT(Height(set), 0);
    EXPECT_NEAR(Width(set) / Height(set), Aspect, 0.01L * Aspect) << "step " << i;
  }
  EXPECT_GE(applied, 15) << "ordinary zooms must still happen";
  EXPECT_LT(applied, 40) << "the zoom must stop where floats run out";

  for (int i = 0; i < 40; ++i) set.SetZoomRect(400, 300, 1600, 1200, 800, 600);
  EXPECT_GT(Width(set), 8.0L * 1000);
  EXPECT_NEAR(Width(set) / Height(set), Aspect, 0.01L * Aspect);
}

// Left clicks a user makes to go deep: one on the pixel, then at the centre, which now shows it.
// Returns how many of them zoomed before the first that left the view as it was.
int ClicksUntilTheZoomStops(int x, int y) {
  TMandelBrotSet set;
  int zooms = 0;
  for (int click = 0; click < 100; ++click) {
    const View before = ViewOf(set);
    set.SetZoomRect(click == 0 ? x : 400, click == 0 ? y : 300, 400, 300, 800, 600);
    if (ViewOf(set).RealMin == before.RealMin && ViewOf(set).RealMax == before.RealMax) break;
    ++zooms;
  }
  return zooms;
}

// How deep a user can go, as the README tells it: around the set, 19 to 27 clicks; at the
// origin, where floats are finest, deeper.
TEST(Zoom, ClicksGoNineteenToTwentySevenDeepAroundTheSet) {
  int shallowest = 100, deepest = 0;
  for (int y = 10; y < 600; y += 20)
    for (int x = 10; x < 800; x += 20) {
      const float real = -4.0f + 8.0f * (x + 0.5f) / 800,
                  imaginary = -3.0f + 6.0f * (y + 0.5f) / 600;
      const float fromOrigin = std::hypot(real, imaginary);
      if (fromOrigin < 0.25f || fromOrigin > 2.0f) continue;
      const int clicks = ClicksUntilTheZoomStops(x, y);
      shallowest = std::min(shallowest, clicks);
      deepest = std::max(deepest, clicks);
    }
  EXPECT_GE(shallowest, 19);
  EXPECT_LE(deepest, 27);
  EXPECT_GT(ClicksUntilTheZoomStops(400, 300), 27);
}

// Near 1 floats are a step of 2^-23 apart. In a view 100 steps wide, zooms to a part whose right
// edge falls a quarter step off that grid: stored as floats, the part comes out a quarter step
// narrower than asked.
TEST(Zoom, AZoomIsRefusedWhereFloatsWouldStoreItsWidthMoreThanOnePercentOff) {
  const float step = std::nextafter(1.0F, 2.0F) - 1.0F;
  const struct {
    const char* Name;
    std::int32_t Width;
    int RightEdgeSteps;  // after the zoom; 100 where it was refused
  } cases[] = {{"16.25 steps asked, 16 stored: 1.5% off", 130, 100},
               {"33.25 steps asked, 33 stored: 0.75% off", 266, 33}};
  for (const auto& c : cases) {
    TMandelBrotSet set;
    set.RealMin = 1.0F;
    set.RealMax = 1.0F + 100 * step;
    set.SetZoomRect(c.Width / 2, 300, c.Width, 100, 800, 600);
    EXPECT_EQ(set.RealMin, 1.0F) << c.Name;
    EXPECT_EQ(set.RealMax, 1.0F + c.RightEdgeSteps * step) << c.Name;
  }
}

TEST(Zoom, ZoomingOutForeverKeepsEveryBoundFinite) {
  TMandelBrotSet set;
  for (int i = 0; i < 200; ++i) set.SetZoomRect(400, 300, 1600, 1200, 800, 600);
  for (float bound : {set.RealMin, set.RealMax, set.ImaginaryMin, set.ImaginaryMax})
    EXPECT_TRUE(std::isfinite(bound)) << bound;
  EXPECT_GT(Width(set), 1e38L);
  EXPECT_NEAR(Width(set) / Height(set), Aspect, 0.01L * Aspect);
}

}  // namespace
