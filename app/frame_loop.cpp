#include "app/frame_loop.h"

#include <GL/glew.h>

#include "app/screen.h"

namespace {

// One zoom step centred on the point under the pointer; a w x h rectangle of the screen
// becomes the whole view.
void ZoomAtPointer(platform::Platform& platform, TMandelBrotSet& view, int w, int h) {
  const int y = platform.MouseY();
  const int x = platform.MouseX();
  view.SetZoomRect(x, y, w, h, ScreenWidth, ScreenHeight);
}

bool QuitRequested(platform::Platform& platform) {
  return platform.KeyHit(platform::EscapeKey) > 0 || platform.CloseRequested();
}

}  // namespace

void RunFrameLoop(platform::Platform& platform, TMandelBrotSet& view) {
  while (!QuitRequested(platform)) {
    glClear(GL_COLOR_BUFFER_BIT);
    view.Render(0, 0, ScreenWidth, ScreenHeight);
    // The frame just drawn still shows the old view; a zoom appears one pass later.
    if (platform.MouseHit(platform::LeftButton) > 0)
      ZoomAtPointer(platform, view, ScreenWidth / 2, ScreenHeight / 2);
    if (platform.MouseHit(platform::RightButton) > 0)
      ZoomAtPointer(platform, view, ScreenWidth * 2, ScreenHeight * 2);
    platform.Present(0);
    platform.WaitTimer();
  }
}
