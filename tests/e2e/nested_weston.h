#pragma once

#include <string>
#include <vector>

#include "shell.h"
#include "viewer_process.h"

// A Weston compositor nested in the test's X server (X11 backend, pixman renderer, kiosk shell),
// with a private runtime folder for its socket. Each output is one X window of 800 x 600 units,
// as many pixels at scale 1 and 1600 x 1200 at scale 2; the kiosk shell lays the viewer's surface
// exactly over the last one. Its process group is killed when the test ends, however it ends.
class NestedWeston {
 public:
  // One output for each of the scales; the test fails when Weston does not come up.
  explicit NestedWeston(const std::vector<int>& scales);

  // What a program of the session sees: the socket and runtime folder; no X server of its own.
  std::vector<std::string> SessionEnvironment() const;

  // Ends Weston as a session manager does (SIGTERM); it must end with status 0.
  void ExpectACleanStop();

  TemporaryFolder Runtime{"viewer-wayland"};
  const std::string Socket = "viewer-test";
  const int Scale;
  ViewerProcess Process;
  WindowId Output = 0;  // the X window of the last output
};
