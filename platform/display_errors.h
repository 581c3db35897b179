#pragma once

namespace platform {

// Sets how the program meets errors of its X display, before SDL opens it:
// - the loss of the display (its server ended, its connection broke) ends the program with
//   status 1 and one line on standard error that names the display, in place of Xlib's own lines;
// - an event sent to a window that no longer exists is no error: SDL wakes its own event wait by
//   an event to its window over a second connection, which the server may read only after the
//   window has gone as the program ends; and it answers other programs' windows (a drag source),
//   which may go at any time.
// Every other error is Xlib's to report, which ends the program. Nothing to do where there is no X.
void HandleDisplayErrors();

}  // namespace platform
