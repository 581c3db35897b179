#pragma once

#include "mandelbrot/mandelbrot_set.h"
#include "viewer_process.h"

// The scale is the window's pixels per unit of the desktop each way: 1, or 2 on a high-density
// screen, where the 800 x 600 window has 1600 x 1200 pixels and the reference image as many.

// The best agreement of the window's pixels with the view's reference image, grabbing again until
// they agree or the time runs out.
double AgreementWith(WindowId window, const TMandelBrotSet& view, double seconds = 20,
                     int scale = 1);

// The window shows the initial view, a left click at (300, 200) zooms in there and a right click
// at (500, 450) zooms out there, each checked against the reference image of the expected view.
// The points are in the desktop's units, so the clicks land on window pixels scale times as far.
void ExpectTheSetZoomedByClicks(WindowId window, int scale = 1);
