#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell.h"
#include "viewer_process.h"

// A wlroots compositor nested in the test's X server through wlroots' X11 backend, drawing with
// pixman: sway, the tiling one, labwc, the stacking one of Raspberry Pi OS, cage, the kiosk, or
// phoc, the phone desktop's (Phosh); cage and phoc give every window the whole output. Mir (the
// shell of miriway), no wlroots compositor, nests the same way through its own X11 platform.
// Its output is one X window at the top-left of the screen, of the size asked for; its socket and
// configuration lie in a private runtime folder, and its process group is killed when the test
// ends.
class NestedWlroots {
 public:
  enum Kind { Sway, Labwc, Cage, Phoc, Mir };
  // The test fails when the compositor does not come up, or is not installed where the release
  // has it; Unavailable says why it cannot run on a release that has no package of it.
  // The output's size is in pixels, and it takes the scale too (sway's configuration, labwc's
  // wlr-randr, phoc's); cage's output has wlroots' own size, 1024 x 768, whatever is asked.
  NestedWlroots(Kind kind, int outputWidth, int outputHeight, double scale = 1);

  std::string Unavailable;

  // What a program of the session sees: the socket and runtime folder; no X server of its own.
  std::vector<std::string> SessionEnvironment() const;

  // Runs a sway IPC command ("fullscreen enable", "-t get_tree") and returns what swaymsg printed;
  // a command that fails fails the test.
  std::string Swaymsg(const std::string& arguments);

  const std::string& IpcSocket() const { return SwayIpcSocket; }

  TemporaryFolder Runtime{"viewer-wlroots"};
  WindowId Output = 0;
  // phoc before 0.46 (Debian 12's 0.24) keeps a maximized window's title bar on the output.
  bool TitleBarOnOutput = false;

 private:
  void StartSway(const std::string& program, int outputWidth, int outputHeight, double scale);
  void StartLabwc(const std::string& program, int outputWidth, int outputHeight, double scale);
  void StartPhoc(const std::string& program, int outputWidth, int outputHeight, double scale);
  void Start(const std::vector<std::string>& command, int width, int height);
  std::vector<std::string> AsNobody(const std::vector<std::string>& command);

  std::string Socket;
  std::string SwayIpcSocket;
  std::optional<ViewerProcess> Compositor;
};

// Where sway shows the viewer: its picture's place on the output, its size, and whether it floats
// with a title bar.
struct SwayWindow {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool Floats = false;
  int TitleBarHeight = 0;
};

// Once sway shows it: a window it has mapped and placed on a visible workspace.
std::optional<SwayWindow> FindInSway(NestedWlroots& sway);
