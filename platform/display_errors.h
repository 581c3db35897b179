#pragma once

struct SDL_Window;

namespace platform {

// Sets how the program meets errors of its X display, before SDL opens it:
// - a write to a closed socket or pipe fails (EPIPE) rather than ends the program by SIGPIPE, so
//   that the loss of the X display or of the Wayland compositor is reported as below, and a
//   standard output whose reader has gone only loses the driver's messages;
// - the loss of the display (its server ended, its connection broke) ends the program with
//   status 1 and one line on standard error that names the display, in place of Xlib's own lines;
// - an event sent to a window that no longer exists is no error: SDL wakes its own event wait by
//   an event to its window over a second connection, which the server may read only after the
//   window has gone as the program ends; and it answers other programs' windows (a drag source),
//   which may go at any time.
// - an error while the OpenGL window and context are made (see OpenGlRefusalCatch);
// Every other error is Xlib's to report, which ends the program. Nothing to do on Windows.
void HandleDisplayErrors();

// While it lives, around the making of the OpenGL window and its context: an X error on an
// extension's request there is not the end of the program. One on GLX's (a server without
// indirect rendering refuses the context that libGL falls back to when no driver loads, or when
// told to; x2go's agent refuses a request of GLX's own) means the display gives no OpenGL; one
// on another extension's (SDL's XInput2 or screen-saver requests) is let pass.
class OpenGlRefusalCatch {
 public:
  OpenGlRefusalCatch();
  ~OpenGlRefusalCatch();
  OpenGlRefusalCatch(const OpenGlRefusalCatch&) = delete;
  OpenGlRefusalCatch& operator=(const OpenGlRefusalCatch&) = delete;
};

// The X server's reason for refusing OpenGL, as Xlib words the first such error; empty while none
// was caught (and always on Windows).
const char* OpenGlRefusal();

// For each request to quit: SDL makes one of a broken connection to the Wayland compositor too.
// Where the window's Wayland connection has failed, ends the program as for a lost X display
// (status 1, one line naming the display); otherwise, and away from Wayland, returns.
void ExitIfDisplayLost(SDL_Window* window);

}  // namespace platform
