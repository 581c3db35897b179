#pragma once

namespace platform {

// Makes the loss of the X display (its server ended, its connection broke) end the program with
// status 1 and one line on standard error that names the display, in place of Xlib's own lines.
// Nothing to do where there is no X.
void EndOnLostDisplay();

}  // namespace platform
