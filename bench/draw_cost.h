#pragma once

#include "bench/measure.h"
#include "mandelbrot/mandelbrot_set.h"

// Milliseconds per pass of glClear + Render + glFinish, against the floor: the same quad with
// the same linked program and uniforms, drawn by the fewest GL calls.
struct DrawCost {
  Spread ProgramMs;
  Spread FloorMs;
  Spread Ratio;  // program over floor, within each round
  int Rounds;
};

// Times the view's pass and the floor's in alternating rounds on the current GL context, for about
// the given time and at least minRounds rounds; the view must have built its program. Throws if
// the floor does not draw the same picture.
DrawCost MeasureDrawCost(TMandelBrotSet& view, double budgetMs, int minRounds);
