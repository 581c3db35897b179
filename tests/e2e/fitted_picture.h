#pragma once

#include <ostream>

#include "viewer_process.h"

// Where a desktop gives the viewer's window another size than 800 x 600 (full screen, a kiosk, a
// phone), the picture fills the largest 4:3 rectangle of it, centred, between bands of the clear
// colour.

// A click at a pixel of the fitted picture, and the unit of the 800 x 600 window it lies in.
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

// The window (or output) at (x, y), of the screen's size, shows the fitted picture with blank
// bands beside it (wide screen) or above and below it (tall screen); a left click zooms in at the
// unit under a device pixel that lies inside a unit, not on its edge, and a right click zooms out
// likewise.
void ExpectTheFittedPictureToZoomWhereClicked(const Screen& screen, WindowId window, int x, int y);
