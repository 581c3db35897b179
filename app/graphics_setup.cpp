#include "app/graphics_setup.h"

#include <GL/glew.h>

#include "app/screen.h"

void SetupGraphics(platform::Platform& platform) {
  platform.OpenDisplay(ScreenWidth, ScreenHeight, 0, 60,
                       platform::BackBuffer | platform::DepthBuffer);
  // glewInit can complain (no GLX display under Wayland) after resolving every entry point.
  glewInit();

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, ScreenWidth, ScreenHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
