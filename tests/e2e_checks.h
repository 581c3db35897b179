#pragma once

#include "mandelbrot/mandelbrot_set.h"
#include "viewer_process.h"

// The view that a click at pixel (x, y) of an 800 x 600 window leads to, worked out here rather
// than by the viewer's zoom code: the clicked point becomes the centre and both extents are
// divided by zoom (2 for a left click, 0.5 for a right click).
TMandelBrotSet ViewAfterClick(const TMandelBrotSet& view, int x, int y, double zoom);

// The best agreement of the window's pixels with the view's reference image, grabbing again until
// they agree or the time runs out.
double AgreementWith(WindowId window, const TMandelBrotSet& view, double seconds = 20);

// The window shows the initial view, a left click at (300, 200) zooms in there and a right click
// at (500, 450) zooms out there, each checked against the reference image of the expected view.
void ExpectTheSetZoomedByClicks(WindowId window);
