#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reference_image.h"

struct _XDisplay;

// An X window id.
using WindowId = unsigned long;

// How to start a viewer and recognise its main window.
struct ViewerLaunch {
  // The program (a path, or a name found on PATH), then its arguments; empty for the viewer of
  // this build tree.
  std::vector<std::string> Command = {};
  std::vector<std::string> Environment = {};  // "NAME=value" sets NAME, "NAME=" removes it
  // Descriptors the viewer gets besides its output files: (its number, the test's descriptor). A
  // standard output given here (1) takes the place of the file that Stdout() reads.
  std::vector<std::pair<int, int>> Descriptors = {};
  // Whether a viewable top-level window is the viewer's; by default, the one whose _NET_WM_PID
  // is the started process.
  std::function<bool(_XDisplay*, WindowId)> IsMainWindow = {};
};

// Recognises a window started by another program on the viewer's behalf (Wine, a Wayland
// compositor): a top-level window of the given size whose WM_CLASS class is windowClass.
std::function<bool(_XDisplay*, WindowId)> WindowOfClass(const std::string& windowClass,
                                                        int width = 800, int height = 600);

// Recognises a top-level window by the start of its title, and by its size where one is given: a
// window of the viewer's that carries no process id (the message box SDL draws from a child
// process), a nested compositor's output window.
std::function<bool(_XDisplay*, WindowId)> WindowTitled(const std::string& start, int width = 0,
                                                       int height = 0);

// Recognises SDL's message box without a window of the viewer's to belong to: a top-level window
// with the title that carries no process id, as SDL draws it from a child process (the viewer's
// own window carries the viewer's).
std::function<bool(_XDisplay*, WindowId)> MessageBoxTitled(const std::string& title);

// A viewer run as a user runs it, on the test's X display, driven by real X input.
class ViewerProcess {
 public:
  explicit ViewerProcess(ViewerLaunch launch = {});
  // Kills whatever of its process group is left (message-box helpers too).
  ~ViewerProcess();
  ViewerProcess(const ViewerProcess&) = delete;
  ViewerProcess& operator=(const ViewerProcess&) = delete;

  // Waits for the viewer's window to be mapped; 0 if it did not appear within the time limit.
  WindowId WaitForWindow(double seconds = 20);

  // Waits for a message box that belongs to the viewer's window; 0 if none appeared within the
  // time limit.
  WindowId WaitForDialog(double seconds = 20);

  // The exit status, or nothing if the viewer still runs after the time limit.
  std::optional<int> WaitForExit(double seconds = 20);

  // Sends the xdotool input ("key Escape", ...) and returns the exit status as WaitForExit does;
  // for a viewer that draws and has the keyboard focus. The input is sent a second time, once, if
  // the viewer still runs five seconds later: SDL reports a window active some 200 ms after the X
  // server gave it the focus, and the viewer then clears its input, so a press inside that gap is
  // lost. A viewer that loses more than that one fails.
  std::optional<int> SendAndWaitForExit(const std::string& xdotoolArguments, double seconds = 20);
  bool Running();
  int Pid() const { return ProcessId; }
  // Whether the running viewer has the signal ignored (its SigIgn in /proc).
  bool IgnoresSignal(int signal) const;
  // The share of one core the running viewer uses over the coming seconds: the user and system
  // time of all its threads (llvmpipe's too) in /proc, against the time that passed.
  double CpuShare(double seconds) const;

  std::string Stdout() const;
  std::string Stderr() const;

 private:
  WindowId PollForWindow(double seconds, const std::function<WindowId(_XDisplay*)>& find);
  WindowId MainWindow(_XDisplay* x);

  std::function<bool(_XDisplay*, WindowId)> IsMainWindow;
  int ProcessId = -1;
  int ExitStatus = -1;
  std::string OutPath;
  std::string ErrPath;
};

// Whether a server started as a ViewerProcess (a compositor, a renderer) made its socket at the
// path before the time ran out or it ended.
bool WaitForSocket(ViewerProcess& server, const std::string& path, double seconds);

// An Xvfb of the test's own, which the test can stop while a viewer uses it.
class PrivateXServer {
 public:
  // Options follow tools/xvfb's own and win over them ("-listen", "tcp"). Throws when Xvfb does
  // not report a display within ten seconds.
  explicit PrivateXServer(const std::string& screen = "1024x768x24",
                          const std::vector<std::string>& options = {});
  ~PrivateXServer() { Stop(); }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  void Stop();
  int Pid() const { return ProcessId; }
  std::string Display;  // ":N"

 private:
  int ProcessId = -1;
};

// Points the test's own X connections, and the programs it starts, at another display while it
// lives.
class DisplayOverride {
 public:
  explicit DisplayOverride(const std::string& display);
  ~DisplayOverride();
  DisplayOverride(const DisplayOverride&) = delete;
  DisplayOverride& operator=(const DisplayOverride&) = delete;

 private:
  std::optional<std::string> Saved;
};

// A plain mapped window of the test's own, on the test's display; somewhere for focus to go.
class PlainWindow {
 public:
  PlainWindow(int x, int y, int width, int height);
  ~PlainWindow();
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;
  WindowId Id() const { return Window; }

 private:
  _XDisplay* X;
  WindowId Window;
};

// The whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Runs an xdotool command line ("key Escape", "mousemove --window 123 10 20", ...); throws when
// it fails or does not finish in time.
void Xdotool(const std::string& arguments);

// Gives the window the keyboard focus and returns once the server has.
void Focus(WindowId window);

// Puts the pointer over window pixel (x, y) and returns once the server has moved it.
void PointAt(WindowId window, int x, int y);

// Whether the pointer is over window pixel (x, y).
bool PointerIsAt(WindowId window, int x, int y);

// Asks the window to close as a window manager does for the close box.
void SendCloseRequest(WindowId window);

// Tells the window that a drag moves over it from a window that is already gone, as when the
// dragging program ends mid-drag; the window's answer then goes to a window that does not exist.
void SendDragFromAVanishedSource(WindowId window);

// The size of a window in pixels.
std::pair<int, int> WindowSize(WindowId window);

// The window's client-area pixels, top row first; from (x, y) on, where given. Channels of other
// widths than 8 bits (5-6-5 at depth 16, 10 bits at depth 30) are scaled to 8 bits.
Image GrabWindow(WindowId window, int width, int height, int x = 0, int y = 0);

// How many bits of each channel the window's pixels keep (its visual's masks).
ChannelBits WindowChannelBits(WindowId window);
