#pragma once

#include "reference_image.h"

// A picture that a compositor shows smaller than the viewer drew it: nested mutter 48 at a
// fractional scale draws its output at its size in units, so the viewer's 1200 x 900 pixel buffer
// at 1.5 appears in 800 x 600 output pixels.

// The view's reference at the drawn size, shrunk to the shown size with bilinear filtering, as
// mutter's OpenGL compositing samples the buffer (each shown pixel the four drawn pixels nearest
// its centre, weighted by distance).
Image ShrunkReference(const TMandelBrotSet& view, int drawnWidth, int drawnHeight, int shownWidth,
                      int shownHeight);
