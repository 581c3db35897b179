#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/display_errors.h"

namespace platform {

namespace {

// Xlib ends the process if this returns. _Exit, not exit: handlers run at exit could call into
// Xlib again through the dead connection.
int ReportLostDisplay(Display* display) {
  std::fprintf(stderr, "mandelbrot-viewer: lost the connection to the X display %s\n",
               DisplayString(display));
  std::_Exit(1);
}

XErrorHandler ReportError = nullptr;

bool MakingOpenGlWindow = false;
// Xlib's words for the first error of a refused OpenGL window; empty until then.
char Refusal[160] = "";

// Extensions' requests have major codes from 128 on; core X requests below.
constexpr int FirstExtensionRequest = 128;

int HandleError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if (MakingOpenGlWindow && error->request_code >= FirstExtensionRequest) {
    // XGetErrorText asks the server nothing, so it may be called here.
    if (*Refusal == '\0') XGetErrorText(display, error->error_code, Refusal, sizeof Refusal);
    return 0;
  }
  return ReportError(display, error);
}

}  // namespace

void HandleDisplayErrors() {
  std::signal(SIGPIPE, SIG_IGN);
  XSetIOErrorHandler(ReportLostDisplay);
  // SDL keeps the handler found at its start and puts it back before it closes its connections,
  // which is when an error about its last requests is read; so this one goes in first.
  ReportError = XSetErrorHandler(HandleError);
}

OpenGlRefusalCatch::OpenGlRefusalCatch() { MakingOpenGlWindow = true; }

OpenGlRefusalCatch::~OpenGlRefusalCatch() { MakingOpenGlWindow = false; }

const char* OpenGlRefusal() { return Refusal; }

}  // namespace platform
