#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <array>
#include <csignal>
#include <cstddef>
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

// The first error of each extension's requests while the window is made, by major code, kept
// until the catch ends: which extension a major code belongs to takes a round trip, which an error
// handler may not make. One per extension, so that no number of other extensions' errors crowds
// out GLX's. Every connection the program makes goes to the one server, so a code names one
// extension.
struct CaughtError {
  Display* Connection = nullptr;
  unsigned char Code = 0;
};
std::array<CaughtError, 256 - FirstExtensionRequest> Caught;

int HandleError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if (MakingOpenGlWindow && error->request_code >= FirstExtensionRequest) {
    CaughtError& caught = Caught[error->request_code - FirstExtensionRequest];
    if (caught.Connection == nullptr) caught = {display, error->error_code};
    return 0;
  }
  return ReportError(display, error);
}

// Only GLX's errors refuse OpenGL; another extension's (SDL selecting touch events, say) cost
// the program that extension's service at most.
void KeepGlxRefusal() {
  for (std::size_t i = 0; i < Caught.size(); ++i) {
    Display* display = Caught[i].Connection;
    if (display == nullptr) continue;
    int glx = 0, firstEvent = 0, firstError = 0;
    if (*Refusal == '\0' && XQueryExtension(display, "GLX", &glx, &firstEvent, &firstError) &&
        i + FirstExtensionRequest == static_cast<std::size_t>(glx))
      XGetErrorText(display, Caught[i].Code, Refusal, sizeof Refusal);
    Caught[i] = {};
  }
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

OpenGlRefusalCatch::~OpenGlRefusalCatch() {
  // An error that arrives while GLX's major code is asked for is still caught.
  KeepGlxRefusal();
  MakingOpenGlWindow = false;
}

const char* OpenGlRefusal() { return Refusal; }

}  // namespace platform
