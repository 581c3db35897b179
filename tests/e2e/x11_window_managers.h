#pragma once

#include <functional>
#include <optional>
#include <string>

#include "e2e_checks.h"
#include "shell.h"
#include "viewer_process.h"

// i3, the X11 tiling window manager, on the test's display, with a configuration that draws no
// bar.
class I3 {
 public:
  I3();

  // The result of an i3-msg command, through jq's filter where given.
  std::string Message(const std::string& arguments, const std::string& filter = "");

 private:
  TemporaryFolder Folder{"viewer-i3"};
  const std::string Config = Folder.Path + "/config";

 public:
  std::optional<ViewerProcess> Process;
};

// Whether the installed mutter lists the command-line option (--x11, --nested) in its --help:
// mutter 49 dropped both, with GNOME's X11 session.
bool MutterOffers(const std::string& option);

// mutter as GNOME's X11 window manager on the test's display, with a private home, runtime
// folder and D-Bus session; ready once it manages the screen. Skip says why it cannot run here.
class MutterOnX11 {
 public:
  MutterOnX11();
  std::string Skip;

 private:
  TemporaryFolder Home{"viewer-mutter-x11"};

 public:
  std::optional<ViewerProcess> Process;
};

// openbox, a small stacking X11 window manager that every release packages, on the test's
// display with a private home; ready once it manages the screen.
class Openbox {
 public:
  Openbox();

 private:
  TemporaryFolder Home{"viewer-openbox"};

 public:
  std::optional<ViewerProcess> Process;
};
