#include "mandelbrot/mandelbrot_set.h"

void TMandelBrotSet::InitShader() {}

std::string_view TMandelBrotSet::GetVertexShader() const { return {}; }

std::string_view TMandelBrotSet::GetFragmentShader() const { return {}; }
