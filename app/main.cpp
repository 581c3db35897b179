/*
 * Opens the window first, since the shader check and the shader build need its GL context, then
 * runs the loop.
 */
#include "app/frame_loop.h"
#include "app/graphics_setup.h"
#include "app/shader_support.h"
#include "mandelbrot/mandelbrot_set.h"
#include "platform/sdl_platform.h"

int main() {
  platform::SdlPlatform desktop;
  SetupGraphics(desktop);
  CheckShaderSupport(desktop);

  TMandelBrotSet view;
  view.InitShader();

  desktop.CreateTimer(60);
  RunFrameLoop(desktop, view);
  desktop.End();
}
