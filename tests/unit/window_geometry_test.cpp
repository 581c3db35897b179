#include "platform/window_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

constexpr Size Units{800, 600};

struct Pointer {
  int X, Y;          // in the window's size, as the video driver reports it
  int UnitX, UnitY;  // the unit of the program's 800 x 600 window it lies in
};

// Windows of the size asked for and of others a window manager may impose, as X11 reports them
// (pointer in pixels) and as Wayland does at scale 2 (pointer in units, twice as many pixels).
// The expected rectangles and units are worked out by hand in the comments.
struct Case {
  const char* Name;
  Size Window, Drawable;
  PixelRect Picture;
  std::vector<Pointer> Pointers;
};

const Case Cases[] = {
    {"as asked",
     {800, 600},
     {800, 600},
     {0, 0, 800, 600},
     {{0, 0, 0, 0},
      {400, 300, 400, 300},
      {799, 599, 799, 599},
      {800, 600, 800, 600},
      {-1, -7, -1, -7}}},
    {"as asked at scale 2",
     {800, 600},
     {1600, 1200},
     {0, 0, 1600, 1200},
     {{0, 0, 0, 0}, {400, 300, 400, 300}, {799, 599, 799, 599}, {-1, 600, -1, 600}}},
    // X11 at scale 1.5: three pixels for every two units, rounded down.
    {"X11 at scale 1.5",
     {1200, 900},
     {1200, 900},
     {0, 0, 1200, 900},
     {{0, 0, 0, 0},
      {1, 1, 0, 0},
      {2, 2, 1, 1},
      {3, 3, 2, 2},
      {400, 450, 266, 300},
      {600, 899, 400, 599},
      {1199, 899, 799, 599},
      {-1, -2, -1, -2},
      {-3, 1200, -2, 800}}},
    // At 100 dpi the window is 833 x 625 pixels; its last pixel still lies in the last unit.
    {"X11 at 100 dpi", {833, 625}, {833, 625}, {0, 0, 833, 625}, {{832, 624, 799, 599}}},
    // Wayland at 150%: the pointer in units, the drawable 1200 x 900.
    {"Wayland at scale 1.5",
     {800, 600},
     {1200, 900},
     {0, 0, 1200, 900},
     {{0, 0, 0, 0}, {799, 599, 799, 599}, {400, 300, 400, 300}}},
    // Full screen on a 4:3 screen: 1.6 pixels a unit; 1279 * 0.625 = 799.4.
    {"full screen 1280 x 960",
     {1280, 960},
     {1280, 960},
     {0, 0, 1280, 960},
     {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 1, 1}, {640, 480, 400, 300}, {1279, 959, 799, 599}}},
    {"full screen 1280 x 960 at scale 2",
     {1280, 960},
     {2560, 1920},
     {0, 0, 2560, 1920},
     {{0, 0, 0, 0}, {640, 480, 400, 300}, {1279, 959, 799, 599}}},
    // Wider than 4:3: a picture 740 * 4 / 3 = 986.7, so 987 wide, 33 pixels of bands, 16 left.
    // Unit of x: (x - 16) * 800 / 987, rounded down.
    {"tiled 1020 x 740",
     {1020, 740},
     {1020, 740},
     {16, 0, 987, 740},
     {{16, 0, 0, 0},
      {15, 739, -1, 599},    // the left band's last column
      {0, 370, -13, 300},    // -16 * 800 / 987 = -12.97
      {510, 370, 400, 300},  // 494 * 800 / 987 = 400.4
      {1002, 0, 799, 0},     // the picture's last column: 986 * 800 / 987 = 799.2
      {1003, 0, 800, 0},     // the right band's first
      {1019, 0, 812, 0}}},   // 1003 * 800 / 987 = 812.97
    // The same at scale 2: 1480 * 4 / 3 = 1973.3, so 1973 of 2040 pixels, 33 to the left; the
    // picture starts in the middle of unit 16, so that unit lies in the band.
    {"tiled 1020 x 740 at scale 2",
     {1020, 740},
     {2040, 1480},
     {33, 0, 1973, 1480},
     {{16, 0, -1, 0},           // pixel 32: (32 - 33) * 800 / 1973 = -0.4
      {17, 0, 0, 0},            // pixel 34
      {510, 370, 400, 300},     // (1020 - 33) * 800 / 1973 = 400.2
      {1002, 739, 799, 599},    // (2004 - 33) * 800 / 1973 = 799.2; 1478 * 600 / 1480 = 599.2
      {1003, 740, 800, 600}}},  // (2006 - 33) * 800 / 1973 = 800
    // Taller than 4:3: 800 x 600 pixels with bands of 200 above and below.
    {"taller 800 x 1000",
     {800, 1000},
     {800, 1000},
     {0, 200, 800, 600},
     {{0, 200, 0, 0},
      {0, 199, 0, -1},
      {0, 0, 0, -200},
      {400, 500, 400, 300},
      {799, 799, 799, 599},
      {799, 800, 799, 600},
      {0, 999, 0, 799}}},
    {"taller 800 x 1000 at scale 2",
     {800, 1000},
     {1600, 2000},
     {0, 400, 1600, 1200},
     {{0, 200, 0, 0},
      {0, 199, 0, -1},
      {400, 500, 400, 300},
      {799, 799, 799, 599},
      {799, 800, 799, 600}}},
};

TEST(WindowGeometry, PictureIsTheLargestCentredFourByThreeRectangleAndThePointerMapsThroughIt) {
  for (const Case& c : Cases) {
    const WindowGeometry geometry = FitWindow(Units, c.Window, c.Drawable);
    EXPECT_EQ(geometry.Picture, c.Picture) << c.Name;
    EXPECT_EQ(geometry.Window, c.Window) << c.Name;
    EXPECT_EQ(geometry.Drawable, c.Drawable) << c.Name;
    for (const Pointer& p : c.Pointers) {
      EXPECT_EQ(UnitOfPointerX(geometry, p.X), p.UnitX) << c.Name << ": x " << p.X;
      EXPECT_EQ(UnitOfPointerY(geometry, p.Y), p.UnitY) << c.Name << ": y " << p.Y;
    }
  }
}

// A window that has no size yet (SDL reports 0 while it is being made) maps nothing and divides
// by nothing.
TEST(WindowGeometry, AWindowWithoutSizeLeavesThePointerAsItIs) {
  const WindowGeometry geometry = FitWindow(Units, {0, 0}, {0, 0});
  EXPECT_EQ(geometry.Picture, (PixelRect{0, 0, 0, 0}));
  EXPECT_EQ(UnitOfPointerX(geometry, 37), 37);
  EXPECT_EQ(UnitOfPointerY(geometry, -5), -5);

  const WindowGeometry drawnFirst = FitWindow(Units, {0, 0}, {800, 600});
  EXPECT_EQ(UnitOfPointerX(drawnFirst, 37), 37) << "pixels come before the window's size";
  EXPECT_EQ(UnitOfPointerY(drawnFirst, -5), -5) << "pixels come before the window's size";
}

}  // namespace
}  // namespace platform
