#pragma once

#include "mandelbrot/mandelbrot_set.h"
#include "platform/platform.h"

// Redraws the view each timer tick and turns clicks into zoom steps until Escape or a close
// request.
void RunFrameLoop(platform::Platform& platform, TMandelBrotSet& view);
