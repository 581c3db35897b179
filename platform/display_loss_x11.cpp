#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "platform/display_loss.h"

namespace platform {

namespace {

// Xlib ends the process if this returns. _Exit, not exit: handlers run at exit could call into
// Xlib again through the dead connection.
int ReportLostDisplay(Display* display) {
  std::fprintf(stderr, "mandelbrot-viewer: lost the connection to the X display %s\n",
               DisplayString(display));
  std::_Exit(1);
}

}  // namespace

void EndOnLostDisplay() { XSetIOErrorHandler(ReportLostDisplay); }

}  // namespace platform
