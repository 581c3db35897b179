#pragma once

#include "mandelbrot/mandelbrot_set.h"
#include "viewer_process.h"

// Orbits near the boundary amplify last-bit differences, so no driver matches every pixel.
constexpr double MinimumAgreement = 0.995;

// How well the window shows the view: the lower agreement of two grabs about 100 ms apart with
// the view's reference image, so that a view which only flashes past does not count. Grabs again
// until they agree or the time runs out, and returns the best pair's.
double AgreementWith(WindowId window, const TMandelBrotSet& view, double seconds = 20);

// Gives the window the keyboard focus and expects it to show the initial view: from then on the
// viewer takes its input.
void ExpectReadyForInput(WindowId window);

// The window shows the initial view, a left click at (300, 200) zooms in there and a right click
// at (500, 450) zooms out there, each checked against the reference image of the expected view.
void ExpectTheSetZoomedByClicks(WindowId window);
