// Input through xdotool, kept apart from Xlib's headers, whose Status macro clashes with
// CommandResult::Status.
#include <stdexcept>
#include <string>

#include "shell.h"
#include "viewer_process.h"

void Xdotool(const std::string& arguments) {
  // --sync waits for the server to carry the change out, which never happens to a window that is
  // gone; 30 s is far beyond any input's time.
  const std::string command = "xdotool " + arguments;
  if (RunCommand(command, 30).Status != 0) throw std::runtime_error("failed: " + command);
}

void Focus(WindowId window) { Xdotool("windowfocus --sync " + std::to_string(window)); }

void PointAt(WindowId window, int x, int y) {
  // xdotool's --sync waits for the pointer to leave where it was, which a pointer already at the
  // place never does: xdotool then gives up only after 15 s.
  if (PointerIsAt(window, x, y)) return;
  Xdotool("mousemove --sync --window " + std::to_string(window) + " " + std::to_string(x) + " " +
          std::to_string(y));
}
