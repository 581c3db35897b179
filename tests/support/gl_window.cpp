/*
 * Shares one lazily opened GL window between tests and reads its pixels back; ReadBackBuffer needs
 * the context that TestDesktop opens.
 */
#include "gl_window.h"

#include <GL/glew.h>

#include <algorithm>

#include "app/graphics_setup.h"

platform::SdlPlatform& TestDesktop() {
  static platform::SdlPlatform* desktop = [] {
    auto* opened = new platform::SdlPlatform;
    SetupGraphics(*opened);
    return opened;
  }();
  while (glGetError() != GL_NO_ERROR) {
  }
  return *desktop;
}

Image ReadBackBuffer() {
  Image bottomUp(800 * 600);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  Image topDown(bottomUp.size());
  // OpenGL returns the bottom row first, so row 0 is copied from source row 599.
  for (int row = 0; row < 600; ++row)
    std::copy_n(bottomUp.begin() + (599 - row) * 800, 800, topDown.begin() + row * 800);
  return topDown;
}
