#pragma once

#include "mandelbrot/mandelbrot_set.h"
#include "viewer_process.h"

// The best agreement of the window's pixels with the view's reference image, grabbing again until
// they agree or the time runs out.
double AgreementWith(WindowId window, const TMandelBrotSet& view, double seconds = 20);

// The window shows the initial view, a left click at (300, 200) zooms in there and a right click
// at (500, 450) zooms out there, each checked against the reference image of the expected view.
void ExpectTheSetZoomedByClicks(WindowId window);
