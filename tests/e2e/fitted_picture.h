#pragma once

#include <ostream>
#include <utility>

#include "e2e_checks.h"
#include "viewer_process.h"

// The picture of a window larger than 800 x 600 in another shape (full screen): the largest 4:3
// rectangle, centred between bands of the clear colour, every pixel computed.

// A click at a pixel of the full-screen picture, and the unit of the 800 x 600 window it lies in.
struct Click {
  int X, Y, UnitX, UnitY;
};

// A screen, and where the largest 4:3 picture lies on it in full screen.
struct Screen {
  int Width, Height;
  double Scale;  // picture pixels a unit
  int PictureX, PictureY;
  Click ZoomIn, ZoomOut;
  const char* Name;
};

// Names the screen in a failing case's message.
void PrintTo(const Screen& screen, std::ostream* out);

// The clicked pixels lie in the same unit as their left and upper neighbours: wlroots' X11
// backend hands the pointer on as a fraction of the output and back (872 / 1440 * 1440 =
// 871.9999...), which SDL rounds down to the pixel before. 451 / 1.5 = 300.7, 450 / 1.5 = 300;
// at 1.125 a unit holds two whole pixels only where it starts on one, every eighth unit:
// 342 / 1.125 = 304 and 343 / 1.125 = 304.9.
inline constexpr Screen WideScreen{
    1440, 900, 1.5, 120, 0, {451, 301, 300, 200}, {751, 676, 500, 450}, "Wide"};
// The picture 900 x 675 pixels, 382 from the top and 383 from the bottom.
inline constexpr Screen TallScreen{
    900, 1440, 1.125, 0, 382, {343, 226, 304, 200}, {568, 505, 504, 448}, "Tall"};

// Where the picture lies in a window of the size (in pixels, at (x, y) of the window or output
// given): the largest 4:3 rectangle, centred.
Picture FittedPicture(WindowId window, std::pair<int, int> size, int x = 0, int y = 0);

// Every pixel of the window's size outside the picture has the clear colour (black).
void ExpectBlankBands(const Picture& fitted, std::pair<int, int> size, int x = 0, int y = 0);

// The full-screen window (or output) at (x, y) shows the fitted picture of the initial view with
// blank bands beside it (wide screen) or above and below it (tall screen); a left click zooms in
// at the unit under a device pixel that lies inside a unit, not on its edge, and a right click
// zooms out likewise. Returns the view it shows then.
TMandelBrotSet ExpectTheFittedPictureToZoomWhereClicked(const Screen& screen, WindowId window,
                                                        int x, int y);
