/*
 * Draws the view as one quad whose corners carry the bounds of the complex plane, and leaves the
 * work per pixel to the shader program. The uniforms are set anew on each call, so changed fields
 * show at the next draw.
 */
#include <GL/glew.h>

#include "mandelbrot/mandelbrot_set.h"

void TMandelBrotSet::Render(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // Uniform calls act on the program in use, so it is bound first.
  glUseProgramObjectARB(ProgramObject);
  glUniform1iARB(glGetUniformLocationARB(ProgramObject, "MaxIterations"), MaxIterations);
  glUniform1fARB(glGetUniformLocationARB(ProgramObject, "Treshold"), DivergenceTreshold);

  // The corners of the view ride along as texture coordinates; interpolating them gives every
  // pixel its point c.
  const float left = static_cast<float>(x);
  const float top = static_cast<float>(y);
  // Summed in 64 bits: x = 2147483647 with w = 1 would overflow 32.
  const float right = static_cast<float>(std::int64_t{x} + w);
  const float bottom = static_cast<float>(std::int64_t{y} + h);
  glBegin(GL_QUADS);
  glTexCoord2f(RealMin, ImaginaryMin);
  glVertex2f(left, top);
  glTexCoord2f(RealMax, ImaginaryMin);
  glVertex2f(right, top);
  glTexCoord2f(RealMax, ImaginaryMax);
  glVertex2f(right, bottom);
  glTexCoord2f(RealMin, ImaginaryMax);
  glVertex2f(left, bottom);
  glEnd();

  glUseProgramObjectARB(0);
}
