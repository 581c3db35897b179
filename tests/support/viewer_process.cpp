#include "viewer_process.h"

#include "child_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Windows come and go while the test looks at them (SDL's probe windows, a viewer that ends), so
// a request on a window that is gone is no error; Xlib's default would end the test binary.
int (*DefaultErrorHandler)(Display*, XErrorEvent*) = nullptr;
int IgnoreVanishedWindows(Display* x, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return DefaultErrorHandler(x, error);
}

Display* OpenTestDisplay() {
  static std::once_flag installed;
  std::call_once(installed, [] { DefaultErrorHandler = XSetErrorHandler(IgnoreVanishedWindows); });
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) throw std::runtime_error("no X display for the test");
  return x;
}

struct XConnection {
  Display* X = OpenTestDisplay();
  ~XConnection() { XCloseDisplay(X); }
};

// The first viewable top-level window for which match(window) holds, or 0.
Window FindTopLevel(Display* x, const std::function<bool(Window)>& match) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
        match(children[i]))
      found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The window's process id (_NET_WM_PID); nothing where it carries none.
std::optional<unsigned long> PidOf(Display* x, Window window) {
  const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", True);
  if (pidAtom == None) return {};
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  std::optional<unsigned long> pid;
  if (XGetWindowProperty(x, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                         &after, &data) == Success &&
      data != nullptr && items == 1)
    pid = *reinterpret_cast<unsigned long*>(data);
  if (data != nullptr) XFree(data);
  return pid;
}

bool HasPid(Display* x, Window window, int pid) {
  return PidOf(x, window) == static_cast<unsigned long>(pid);
}

// Whether the window still exists and carries no process id. A window that is gone fails the read
// (BadWindow, which the handler lets pass), unlike one that merely has no _NET_WM_PID.
bool ExistsWithoutPid(Display* x, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int read = XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False,
                                      XA_CARDINAL, &type, &format, &items, &after, &data);
  if (data != nullptr) XFree(data);
  return read == Success && type == None;
}

bool IsTransientFor(Display* x, Window window, Window owner) {
  Window transientFor = 0;
  return owner != 0 && XGetTransientForHint(x, window, &transientFor) && transientFor == owner;
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::function<bool(Display*, WindowId)> WindowOfClass(const std::string& windowClass, int width,
                                                      int height) {
  return [windowClass, width, height](Display* x, WindowId window) {
    XClassHint hint{};
    if (!XGetClassHint(x, window, &hint)) return false;
    const bool named = hint.res_class != nullptr && hint.res_class == windowClass;
    XFree(hint.res_name);
    XFree(hint.res_class);
    XWindowAttributes attributes{};
    return named && XGetWindowAttributes(x, window, &attributes) && attributes.width == width &&
           attributes.height == height;
  };
}

std::function<bool(Display*, WindowId)> WindowTitled(const std::string& start, int width,
                                                     int height) {
  return [start, width, height](Display* x, WindowId window) {
    // Its bytes as they are (SDL stores titles as UTF8_STRING, which XFetchName does not read),
    // from _NET_WM_NAME, which some programs set alone (mutter), or else WM_NAME.
    XTextProperty name{};
    const bool named = XGetTextProperty(x, window, &name, XInternAtom(x, "_NET_WM_NAME", False)) ||
                       XGetWMName(x, window, &name);
    const bool titled =
        named && name.value != nullptr &&
        std::string(reinterpret_cast<char*>(name.value), name.nitems).starts_with(start);
    if (name.value != nullptr) XFree(name.value);
    XWindowAttributes attributes{};
    return titled && (width == 0 || (XGetWindowAttributes(x, window, &attributes) &&
                                     attributes.width == width && attributes.height == height));
  };
}

ViewerProcess::ViewerProcess(ViewerLaunch launch) : IsMainWindow(std::move(launch.IsMainWindow)) {
  static int serial = 0;
  const std::string base = (std::filesystem::temp_directory_path() /
                            ("viewer-" + std::to_string(getpid()) + "-" + std::to_string(++serial)))
                               .string();
  OutPath = base + ".out";
  ErrPath = base + ".err";

  if (launch.Command.empty()) launch.Command = {VIEWER_PATH};
  std::vector<std::string> changes = launch.Environment;
  // Sanitizer runs give the viewer options of its own (see tests/sanitizers/lsan.supp).
  if (const char* options = std::getenv("VIEWER_ASAN_OPTIONS"))
    changes.push_back(std::string("ASAN_OPTIONS=") + options);
  const int out = open(OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = open(ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  try {
    // A group of its own, so the helper processes it forks (message boxes) end with it.
    std::vector<std::pair<int, int>> descriptors = {{1, out}, {2, err}};
    descriptors.insert(descriptors.end(), launch.Descriptors.begin(), launch.Descriptors.end());
    ProcessId = StartChild({.Command = std::move(launch.Command),
                            .Environment = EnvironmentWith(changes),
                            .Descriptors = std::move(descriptors)});
  } catch (...) {
    close(out);
    close(err);
    throw;
  }
  close(out);
  close(err);
}

ViewerProcess::~ViewerProcess() {
  // The group outlives its leader while a helper it forked still runs.
  kill(-ProcessId, SIGKILL);
  if (Running()) waitpid(ProcessId, &ExitStatus, 0);
  unlink(OutPath.c_str());
  unlink(ErrPath.c_str());
}

bool ViewerProcess::Running() {
  if (ExitStatus != -1) return false;
  int status = 0;
  if (waitpid(ProcessId, &status, WNOHANG) == ProcessId) {
    ExitStatus = status;
    return false;
  }
  return true;
}

bool ViewerProcess::IgnoresSignal(int signal) const {
  std::istringstream status(ReadFile("/proc/" + std::to_string(ProcessId) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigIgn:"))
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
  return false;
}

namespace {

// The process's CPU time so far in seconds. The fields after the command name, which ends at the
// last ')', start with the state, field 3; utime and stime are fields 14 and 15.
double CpuSecondsOf(int pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

double ViewerProcess::CpuShare(double seconds) const {
  const double before = CpuSecondsOf(ProcessId);
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  return (CpuSecondsOf(ProcessId) - before) / elapsed.count();
}

std::optional<int> ViewerProcess::WaitForExit(double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Running()) {
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(ExitStatus)) return WEXITSTATUS(ExitStatus);
  return 128 + WTERMSIG(ExitStatus);
}

std::optional<int> ViewerProcess::SendAndWaitForExit(const std::string& xdotoolArguments,
                                                     double seconds) {
  Xdotool(xdotoolArguments);
  // The one resend: see the header. A viewer that takes the input ends well within this.
  constexpr double TakenWithin = 5;
  if (WaitForExit(TakenWithin)) return WaitForExit(0);
  std::printf("still running %g s after `xdotool %s`: sent once more\n", TakenWithin,
              xdotoolArguments.c_str());
  Xdotool(xdotoolArguments);
  return WaitForExit(seconds);
}

WindowId ViewerProcess::PollForWindow(double seconds,
                                      const std::function<WindowId(Display*)>& find) {
  XConnection display;
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline && Running()) {
    if (const WindowId window = find(display.X)) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

Window ViewerProcess::MainWindow(Display* x) {
  if (IsMainWindow) return FindTopLevel(x, [&](Window w) { return IsMainWindow(x, w); });
  return FindTopLevel(x, [&](Window w) { return HasPid(x, w, ProcessId); });
}

WindowId ViewerProcess::WaitForWindow(double seconds) {
  return PollForWindow(seconds, [this](Display* x) { return MainWindow(x); });
}

WindowId ViewerProcess::WaitForDialog(double seconds) {
  // SDL draws its message boxes from a child process, so the box carries no pid of ours; it is
  // known by belonging to the viewer's window.
  return PollForWindow(seconds, [this](Display* x) {
    const Window main = MainWindow(x);
    return FindTopLevel(x, [&](Window w) { return IsTransientFor(x, w, main); });
  });
}

std::string ViewerProcess::Stdout() const { return ReadFile(OutPath); }
std::string ViewerProcess::Stderr() const { return ReadFile(ErrPath); }

std::function<bool(Display*, WindowId)> MessageBoxTitled(const std::string& title) {
  // The process id first: the viewer's own window carries one from its making on, so once it is
  // seen to have one it cannot pass for the box, and once it is gone its title cannot be read. Read
  // the other way round, the viewer's window destroyed between the two reads (as a viewer without
  // OpenGL closes it) had a title and, read from a window that no longer existed, no process id.
  return [titled = WindowTitled(title)](Display* x, WindowId window) {
    return ExistsWithoutPid(x, window) && titled(x, window);
  };
}

bool WaitForSocket(ViewerProcess& server, const std::string& path, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  struct stat status {};
  while (server.Running() && Clock::now() < deadline) {
    if (stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

PrivateXServer::PrivateXServer(const std::string& screen, const std::vector<std::string>& options) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for Xvfb");
  try {
    // Xvfb writes the display number it chose to descriptor 3. Terminated, it removes its socket
    // and lock file.
    std::vector<std::string> command = {XVFB_LAUNCHER, screen};
    command.insert(command.end(), options.begin(), options.end());
    ProcessId = StartChild({.Command = std::move(command),
                            .Environment = EnvironmentWith({}),
                            .Descriptors = {{1, -1}, {2, -1}, {3, pipeFds[1]}},
                            .DeathSignal = SIGTERM});
  } catch (...) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    throw;
  }
  close(pipeFds[1]);
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  pollfd reader{.fd = pipeFds[0], .events = POLLIN, .revents = 0};
  char c = 0;
  while (c != '\n' && Clock::now() < deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (poll(&reader, 1, static_cast<int>(left.count()) + 1) <= 0 || read(pipeFds[0], &c, 1) != 1)
      break;
    if (c != '\n') number += c;
  }
  close(pipeFds[0]);
  if (c != '\n' || number.empty()) {
    Stop();
    throw std::runtime_error("Xvfb did not start");
  }
  Display = ":" + number;
}

void PrivateXServer::Stop() {
  if (ProcessId <= 0) return;
  kill(ProcessId, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (waitpid(ProcessId, nullptr, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(ProcessId, SIGKILL);
      waitpid(ProcessId, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ProcessId = -1;
}

DisplayOverride::DisplayOverride(const std::string& display) {
  if (const char* current = std::getenv("DISPLAY")) Saved = current;
  setenv("DISPLAY", display.c_str(), 1);
}

DisplayOverride::~DisplayOverride() {
  if (Saved.has_value())
    setenv("DISPLAY", Saved->c_str(), 1);
  else
    unsetenv("DISPLAY");
}

PlainWindow::PlainWindow(int x, int y, int width, int height) : X(OpenTestDisplay()) {
  Window = XCreateSimpleWindow(X, DefaultRootWindow(X), x, y, width, height, 0, 0, 0);
  XMapWindow(X, Window);
  XSync(X, False);
}

PlainWindow::~PlainWindow() { XCloseDisplay(X); }

namespace {

void SendClientMessage(Display* x, WindowId window, const char* type, long first, long second) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = second;
  XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
}

}  // namespace

bool PointerIsAt(WindowId window, int x, int y) {
  XConnection display;
  Window root, child;
  int rootX, rootY, windowX, windowY;
  unsigned mask;
  return XQueryPointer(display.X, window, &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask) &&
         windowX == x && windowY == y;
}

void SendCloseRequest(WindowId window) {
  XConnection display;
  const auto deleteWindow = XInternAtom(display.X, "WM_DELETE_WINDOW", False);
  SendClientMessage(display.X, window, "WM_PROTOCOLS", static_cast<long>(deleteWindow),
                    CurrentTime);
}

void SendDragFromAVanishedSource(WindowId window) {
  XConnection display;
  const WindowId source =
      XCreateSimpleWindow(display.X, DefaultRootWindow(display.X), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display.X, source);
  // The drag's position message names the source, which the target answers.
  SendClientMessage(display.X, window, "XdndPosition", static_cast<long>(source), 0);
}

std::pair<int, int> WindowSize(WindowId window) {
  XConnection display;
  XWindowAttributes attributes{};
  XGetWindowAttributes(display.X, window, &attributes);
  return {attributes.width, attributes.height};
}

namespace {

// The channel that the mask selects, rounded from its width to 8 bits.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long maximum = mask >> shift, value = (pixel & mask) >> shift;
  return static_cast<unsigned char>((value * 255 + maximum / 2) / maximum);
}

}  // namespace

Image GrabWindow(WindowId window, int width, int height, int x, int y) {
  XConnection display;
  XImage* image = XGetImage(display.X, window, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) throw std::runtime_error("cannot read the window's pixels");
  Image pixels;
  pixels.reserve(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const unsigned long p = XGetPixel(image, column, row);
      pixels.push_back({Channel(p, image->red_mask), Channel(p, image->green_mask),
                        Channel(p, image->blue_mask)});
    }
  XDestroyImage(image);
  return pixels;
}

ChannelBits WindowChannelBits(WindowId window) {
  XConnection display;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display.X, window, &attributes))
    throw std::runtime_error("cannot read the window's visual");
  const Visual& visual = *attributes.visual;
  return {std::popcount(visual.red_mask), std::popcount(visual.green_mask),
          std::popcount(visual.blue_mask)};
}
