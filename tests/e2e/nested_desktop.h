#pragma once

#include <optional>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "nested_wlroots.h"
#include "shell.h"
#include "viewer_process.h"

// A GNOME (mutter) or KDE (KWin) Wayland session nested in the test's X server, with its XWayland,
// a private home and runtime folder and a D-Bus session of its own; or labwc, Raspberry Pi OS's
// desktop (see NestedWlroots). Its output is one X window, 960 x 720 units of the desktop; its
// process group is killed when the test ends.
class NestedDesktop {
 public:
  enum Kind { Gnome, Kde, Labwc };
  NestedDesktop(Kind kind, double scale);
  // GNOME with two monitors side by side, the first at scale 1 and the second at scale 2, each
  // 1920 x 1440 pixels (mutter's dummy monitors share one mode): 1920 x 1440 and 960 x 720 units.
  struct TwoMonitors {};
  explicit NestedDesktop(TwoMonitors);

  // Why the session cannot run here, for a skip: its compositor is not installed (outside CI,
  // whose machines install it), or this release's compositor lacks what the scale needs.
  std::string Skip;
  // Why an installed compositor failed to start the session: a failure of the test.
  std::string Failure;

  // What a program of the session sees: Wayland, XWayland, the home folder; no SDL_VIDEODRIVER.
  std::vector<std::string> SessionEnvironment() const;

  // KDE: runs the KWin script (JavaScript) in the session, as a user's desktop script runs.
  void RunKwinScript(const std::string& script);

  const double Scale;
  WindowId Output = 0;
  // Where there are two monitors.
  double SecondScale = 0;

  // Output pixels per unit of the desktop: the scale, except where mutter nested in X draws the
  // output of a fractional scale at its size in units (seen: 960 x 720 pixels for 1440 x 1080
  // at 1.5), shrinking every window in it.
  double ShownScale() const;

 private:
  void StartMutter(int monitors = 1);
  // Sizes and scales the monitor of mutter's devkit; false, with Failure set, where it did not.
  bool ShowDevkitMonitor(const std::string& bus, int width, int height);
  void StartKwin();
  void StartLabwc();
  // The compositor's path; empty, with Skip or Failure set, when it is not installed.
  std::string Installed(const char* program);

  TemporaryFolder Home{"viewer-desktop"};
  const std::string Runtime = Home.Path + "/runtime";
  const std::string Socket = "viewer-desktop";
  std::optional<ViewerProcess> Process;
  std::optional<NestedWlroots> Wlroots;
  std::vector<std::string> XWayland;  // DISPLAY and XAUTHORITY of its programs
  std::string SessionBus;             // KDE and mutter's devkit: their D-Bus session's address
  bool Devkit = false;                // mutter runs as its devkit (see StartMutter)
  int Scripts = 0;
};

// The viewer's picture of the initial view found in a compositor's output window, and the title
// bar of its frame right above it.
struct FramedPicture {
  Picture Content;
  int TitleBarHeight = 0;  // in pixels; 0 where the picture has no frame above it
};

// Waits for the output window to show the picture of the initial view at the scale; nothing when
// it did not within the time limit.
std::optional<FramedPicture> FindFramedPicture(WindowId output, double scale,
                                               double seconds = WaitLimit(30));
