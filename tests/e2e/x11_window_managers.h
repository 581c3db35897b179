#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// A window manager of the desktop's choice on the test's display, started by its command with a
// private home, configuration and runtime folder (a file of its configuration written there
// first, where the test needs one), as a user's session starts it; ready once it manages the
// screen and, where given, its own readiness check holds. Skip names the Debian package where the
// release lacks the program.
class X11WindowManager {
 public:
  struct Setup {
    std::string Package;  // the Debian package that has the program
    // The program first; {home} in it and in Ready stands for the private home folder.
    std::vector<std::string> Command;
    std::string ConfigFile = "";  // below the home folder, written executable
    std::string ConfigText = "";
    std::string Ready = "";  // a shell command that succeeds once the manager has started up
  };
  explicit X11WindowManager(const Setup& setup);
  std::string Skip;

 private:
  TemporaryFolder Home{"viewer-window-manager"};

 public:
  std::optional<ViewerProcess> Process;
};

// A window manager of the test's own that maps every new window below the others, as managers
// that keep the focused window on top do: a window can be fully covered from the moment it maps.
// It frames nothing and sets no WM_STATE; it runs on a thread until it goes.
class ManagerMappingBelow {
 public:
  ManagerMappingBelow();
  ~ManagerMappingBelow();
  ManagerMappingBelow(const ManagerMappingBelow&) = delete;
  ManagerMappingBelow& operator=(const ManagerMappingBelow&) = delete;

  bool Managing = false;  // it holds the screen's redirection

 private:
  void Manage();

  void* Display;  // Xlib's, its own connection
  int StopPipe[2] = {-1, -1};
  std::thread Thread;
};
