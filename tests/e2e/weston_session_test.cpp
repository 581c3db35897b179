// The built viewer started as on a Wayland session, with no video-driver variable: Weston nested
// in the test's X server is the compositor, and the test's X server stands for the session's
// XWayland (DISPLAY), as GNOME and KDE give both to their programs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "nested_weston.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

// A program of the session: Wayland and the X server both reachable, and no SDL_VIDEODRIVER.
std::vector<std::string> SessionWithXServer(const NestedWeston& weston,
                                            const std::vector<std::string>& more = {}) {
  std::vector<std::string> environment = weston.SessionEnvironment();
  environment.back() = std::string("DISPLAY=") + std::getenv("DISPLAY");
  environment.push_back("SDL_VIDEODRIVER=");
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

// The viewer started as launched must show on Weston's last output, through Wayland (no X window
// of its own), and Escape end it with status 0.
void ExpectTheViewerOnWeston(const NestedWeston& weston, ViewerLaunch launch) {
  ViewerProcess viewer(std::move(launch));
  ExpectReadyForInput(weston.Output);
  EXPECT_EQ(viewer.WaitForWindow(1), 0u) << "no X window of the viewer's";
  // A write to a compositor that has gone must fail, not end the viewer without a word.
  EXPECT_TRUE(viewer.IgnoresSignal(SIGPIPE));
  ExpectEscapeToEndIt(viewer, weston.Output);
}

// Given two outputs, Weston's kiosk shell puts the viewer on the second (the one of 800 x 600
// pixels; the first has twice as many each way) only by its app id,
// mandelbrot-viewer; the viewer must keep that id when its executable has another name.
TEST(WaylandSession, TheViewerTalksWaylandAndKeepsItsAppIdUnderAnotherName) {
  NestedWeston weston({2, 1});
  ASSERT_NE(weston.Output, 0u);
  const TemporaryFolder folder("renamed-viewer");
  const std::string renamed = folder.Path + "/fractals";
  std::filesystem::copy_file(VIEWER_PATH, renamed);
  ExpectTheViewerOnWeston(weston,
                          {.Command = {renamed}, .Environment = SessionWithXServer(weston)});
  weston.ExpectACleanStop();
}

// A descriptor connected to the path's socket.
int ConnectedSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    ADD_FAILURE() << "cannot connect to " << path;
  return fd;
}

// A compositor may start a program with a connection of its own (WAYLAND_SOCKET, the descriptor's
// number) in place of a socket's name; the viewer must talk Wayland through it, though an X
// server is there too.
TEST(WaylandSession, AHandedOverWaylandConnectionIsTheOneTheViewerUses) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  const int connection = ConnectedSocket(weston.Runtime.Path + "/" + weston.Socket);
  ViewerLaunch launch{
      .Environment = {"XDG_RUNTIME_DIR=" + weston.Runtime.Path,
                      "WAYLAND_DISPLAY=", "WAYLAND_SOCKET=3",
                      std::string("DISPLAY=") + std::getenv("DISPLAY"), "SDL_VIDEODRIVER="},
      .Descriptors = {{3, connection}}};
  ExpectTheViewerOnWeston(weston, std::move(launch));
  close(connection);
}

// An empty SDL_VIDEODRIVER is no choice of a driver: the viewer chooses as without it.
TEST(WaylandSession, AnEmptyVideoDriverVariableLeavesTheChoiceToTheViewer) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  ExpectTheViewerOnWeston(weston, {.Command = {"env", "SDL_VIDEODRIVER=", VIEWER_PATH},
                                   .Environment = SessionWithXServer(weston)});
}

// The viewer's one line comes last; what Mesa's drivers (EGL and zink without a GPU, Mesa 26) and
// SDL 3 itself ("Wayland display connection closed by server") print before it is not the
// viewer's.
TEST(WaylandSession, ALostCompositorEndsTheViewerWithStatusOneAndALineThatNamesTheDisplay) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  ViewerProcess viewer({.Environment = SessionWithXServer(weston)});
  ExpectReadyForInput(weston.Output);
  kill(weston.Process.Pid(), SIGKILL);
  const auto status = viewer.WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the viewer hangs without its compositor";
  EXPECT_EQ(*status, 1) << viewer.Stderr();
  const std::vector<std::string> lines = Lines(viewer.Stderr());
  std::vector<std::string> own;
  for (const std::string& line : lines)
    if (line.starts_with("mandelbrot-viewer:")) own.push_back(line);
  const std::string lost =
      "mandelbrot-viewer: lost the connection to the Wayland display " + weston.Socket;
  EXPECT_EQ(own, std::vector<std::string>{lost}) << viewer.Stderr();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), lost) << viewer.Stderr();
  EXPECT_TRUE(viewer.Stderr().ends_with("\n")) << viewer.Stderr();
}

// Mesa told to drop fragment shaders from the OpenGL context, as the X11 tests do.
const std::vector<std::string> NoShaders = {"MESA_GL_VERSION_OVERRIDE=1.5",
                                            "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_shader"};

// The warning box as the viewer shows it on X11, above its window: its pixels.
Image WarningBoxOnX11() {
  ViewerProcess viewer({.Environment = NoShaders});
  const WindowId box = viewer.WaitForDialog();
  if (box == 0) return {};
  const auto [width, height] = WindowSize(box);
  return GrabWindow(box, width, height);
}

// SDL draws a box over a Wayland window only through zenity; without it the viewer's box comes
// through the session's X server, with the same text and button as on X11.
TEST(WaylandSession, WithoutZenityTheWarningBoxStillShowsAndOkEndsTheViewerWithStatusZero) {
  const Image expected = WarningBoxOnX11();
  ASSERT_FALSE(expected.empty()) << "the box on X11";

  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  const TemporaryFolder noPrograms("no-zenity");
  std::vector<std::string> environment = SessionWithXServer(weston, NoShaders);
  environment.push_back("PATH=" + noPrograms.Path);
  ViewerProcess viewer(
      {.Environment = environment, .IsMainWindow = WindowTitled("Mandelbrot Viewer")});
  const WindowId box = viewer.WaitForWindow();
  ASSERT_NE(box, 0u) << viewer.Stderr();
  const auto [width, height] = WindowSize(box);
  EXPECT_EQ(ShareMatching(GrabWindow(box, width, height), expected), 1.0)
      << "the box on X11 is " << expected.size() << " pixels, this one " << width << " x "
      << height;
  EXPECT_TRUE(viewer.Running()) << "the box waits for the user";

  ClickTheOkButton(box);
  EXPECT_EQ(viewer.WaitForExit(), 0);
  EXPECT_EQ(viewer.Stderr().find("GLSL"), std::string::npos) << "the box itself was shown";
}

// Where Wayland gives no OpenGL window (here: EGL finds no driver; X11 draws through GLX), the
// viewer opens its window on the X server instead, with the class the menu entry names.
TEST(WaylandSession, WithoutOpenGlOnWaylandTheViewerFallsBackToX11) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  ViewerProcess viewer(
      {.Environment = SessionWithXServer(weston, {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent"})});
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << viewer.Stderr();
  EXPECT_EQ(RunCommand("xprop -id " + std::to_string(window) + " WM_CLASS").Output,
            "WM_CLASS(STRING) = \"mandelbrot-viewer\", \"mandelbrot-viewer\"\n");
  ExpectReadyForInput(window);
  ExpectEscapeToEndIt(viewer, window);
}

// Wayland asked for by name, and no OpenGL there (EGL finds no driver): the viewer says so in one
// line; without zenity its box comes through the session's X server, where there is one, and OK
// ends it with 0; with no X server either no box can show, and the line is all, with status 1.
TEST(WaylandSession, WaylandAskedForWithoutOpenGlSaysSoAndShowsTheBoxWhereItCan) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  const TemporaryFolder noPrograms("no-zenity");
  for (const bool xServer : {true, false}) {
    const std::vector<std::string> noOpenGl = {"SDL_VIDEODRIVER=wayland",
                                               "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent",
                                               "PATH=" + noPrograms.Path};
    std::vector<std::string> environment = weston.SessionEnvironment();  // no DISPLAY
    environment.insert(environment.end(), noOpenGl.begin(), noOpenGl.end());
    if (xServer) environment = SessionWithXServer(weston, noOpenGl);
    ViewerProcess viewer(
        {.Environment = environment, .IsMainWindow = MessageBoxTitled("Mandelbrot Viewer")});
    if (xServer) {
      const WindowId box = viewer.WaitForWindow();
      ASSERT_NE(box, 0u) << viewer.Stderr();
      ClickTheOkButton(box);
    }
    EXPECT_EQ(viewer.WaitForExit(), xServer ? 0 : 1) << viewer.Stderr();
    const std::vector<std::string> lines = Lines(viewer.Stderr());
    ASSERT_EQ(lines.size(), 1u) << viewer.Stderr();
    EXPECT_TRUE(lines[0].starts_with("mandelbrot-viewer: no OpenGL on the Wayland display " +
                                     weston.Socket + ": "))
        << lines[0];
  }
}

// Shaders refused where no box can be drawn (Wayland alone, without zenity): the box's text as a
// line, and status 1, as without OpenGL there. Seen before: the line and 0.
TEST(WaylandSession, ShadersRefusedWhereNoBoxCanShowEndWithTheLineAndStatusOne) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  const TemporaryFolder noPrograms("no-zenity");
  std::vector<std::string> environment = weston.SessionEnvironment();  // no DISPLAY
  environment.insert(environment.end(), {"SDL_VIDEODRIVER=wayland", "PATH=" + noPrograms.Path,
                                         "MESA_GL_VERSION_OVERRIDE=1.5",
                                         "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_shader"});
  ViewerProcess viewer({.Environment = environment});
  EXPECT_EQ(viewer.WaitForExit(), 1) << viewer.Stderr();
  std::vector<std::string> own;
  for (const std::string& line : Lines(viewer.Stderr()))
    if (line.starts_with("mandelbrot-viewer:")) own.push_back(line);
  EXPECT_EQ(own, std::vector<std::string>{"mandelbrot-viewer: GLSL wird nicht unterstützt."})
      << viewer.Stderr();
}

// Where Wayland gives no OpenGL window and there is no X server either, the user learns what
// failed on each: one line for Wayland, one for X11.
TEST(WaylandSession, WithoutOpenGlOnWaylandAndWithoutAnXServerEachDriverSaysWhatFailed) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  std::vector<std::string> environment = weston.SessionEnvironment();
  environment.insert(environment.end(),
                     {"SDL_VIDEODRIVER=", "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent"});
  ViewerProcess viewer({.Environment = environment});
  EXPECT_EQ(viewer.WaitForExit(), 1);
  const std::vector<std::string> lines = Lines(viewer.Stderr());
  ASSERT_EQ(lines.size(), 2u) << viewer.Stderr();
  EXPECT_TRUE(lines[0].starts_with("mandelbrot-viewer: cannot open a window on Wayland: "))
      << lines[0];
  EXPECT_TRUE(lines[1].starts_with("mandelbrot-viewer: cannot open a window on X11: ")) << lines[1];
}

// A compositor that has hung: its socket listens but nothing answers. With its queue of new
// connections full, as a hung compositor's fills up with clients that keep trying, a connection is
// not even taken.
class HungCompositor {
 public:
  explicit HungCompositor(bool queueFull) {
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    (Runtime.Path + "/" + Name).copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(Socket, queueFull ? 0 : 8) != 0)
      ADD_FAILURE() << "cannot listen on " << address.sun_path;
    while (queueFull) {
      const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        EXPECT_EQ(errno, EAGAIN) << "the queue is full";
        close(client);
        break;
      }
      Clients.push_back(client);
    }
  }
  ~HungCompositor() {
    for (const int client : Clients) close(client);
    close(Socket);
  }
  HungCompositor(const HungCompositor&) = delete;
  HungCompositor& operator=(const HungCompositor&) = delete;

  TemporaryFolder Runtime{"hung-wayland"};
  const std::string Name = "hung";

 private:
  int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::vector<int> Clients;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Starts the viewer and waits for its window on X11; returns how long it took, or a negative
// number if it did not show.
double SecondsToAWindowOnX11(ViewerLaunch launch) {
  const auto start = std::chrono::steady_clock::now();
  ViewerProcess viewer(std::move(launch));
  const WindowId window = viewer.WaitForWindow(WaitLimit(20));
  const double seconds = SecondsSince(start);
  EXPECT_NE(window, 0u) << viewer.Stderr();
  if (window == 0) return -1;
  ExpectReadyForInput(window);
  ExpectEscapeToEndIt(viewer, window);
  return seconds;
}

// The viewer waits up to 1.5 s for a compositor, connection included, and then takes X11; a
// compositor that has hung costs it no more than that on top of its own start.
TEST(WaylandSession, AHungCompositorLeavesTheViewerToX11WithinItsOwnStartAndOneAndAHalfSeconds) {
  const double ownStart = SecondsToAWindowOnX11({.Environment = {"WAYLAND_DISPLAY="}});
  // Twice its own start and a quarter of a second for a busy machine; a limit of 3 s in place of
  // 1.5 s would take at least 1.5 s more.
  const double limit = 1.5 + 2 * ownStart + 0.25;
  for (const bool queueFull : {false, true}) {
    const HungCompositor compositor(queueFull);
    const double seconds = SecondsToAWindowOnX11(
        {.Environment = {"XDG_RUNTIME_DIR=" + compositor.Runtime.Path,
                         "WAYLAND_DISPLAY=" + compositor.Name, "SDL_VIDEODRIVER="}});
    std::printf("queue %s: the window on X11 after %.2f s (its own start %.2f s)\n",
                queueFull ? "full" : "open", seconds, ownStart);
    EXPECT_GE(seconds, 1.5) << "the viewer waited for the compositor";
    EXPECT_LT(seconds, limit) << (queueFull ? "queue full" : "queue open");
  }
}

// An empty WAYLAND_DISPLAY names no compositor, and without XDG_RUNTIME_DIR there is no folder to
// find a named one in: either way X11, without a word from libwayland.
TEST(WaylandSession, NoCompositorNamedOrNoFolderForItMeansX11Quietly) {
  const std::vector<std::vector<std::string>> settings = {
      {"env", "-u", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY=", VIEWER_PATH},
      {"env", "-u", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY=wayland-0", VIEWER_PATH}};
  for (const auto& command : settings) {
    ViewerProcess viewer({.Command = command, .Environment = {"SDL_VIDEODRIVER="}});
    const WindowId window = viewer.WaitForWindow(WaitLimit(20));
    ASSERT_NE(window, 0u) << viewer.Stderr();
    ExpectReadyForInput(window);
    ExpectEscapeToEndIt(viewer, window);
    EXPECT_EQ(viewer.Stderr(), "") << command[3];
  }
}

// A libdecor plugin that crashes as SDL loads it (on Weston, which leaves frames to libdecor)
// must not take the viewer with it where X11 can show the window: the viewer tries Wayland, which
// loads the plugin once, and starts again on X11 with one line on standard error. A viewer that
// went to X11 at once would show the same window without either.
TEST(WaylandSession, ALibdecorPluginThatCrashesWhenLoadedLeavesTheViewerToX11) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  const TemporaryFolder folder("plugin-loads");
  const std::string loads = folder.Path + "/loads";
  ViewerProcess viewer(
      {.Environment = SessionWithXServer(weston, {"LIBDECOR_PLUGIN_DIR=" CRASHING_PLUGIN_FOLDER,
                                                  "CRASHING_PLUGIN_LOADS=" + loads})});
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << viewer.Stderr();
  EXPECT_EQ(ReadFile(loads), "loaded\n") << "a line for each time the plugin was loaded";
  ExpectReadyForInput(window);
  ExpectEscapeToEndIt(viewer, window);
  EXPECT_EQ(viewer.Stderr(),
            "mandelbrot-viewer: the Wayland driver crashed as it started (a libdecor plugin?); "
            "starting again on X11\n");
}

}  // namespace
