// The built viewer started as on a Wayland session, with no video-driver variable: Weston nested
// in the test's X server is the compositor, and the test's X server stands for the session's
// XWayland (DISPLAY), as GNOME and KDE give both to their programs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

TEST(WaylandSession, ALostCompositorEndsTheViewerWithStatusOneAndALineThatNamesTheDisplay) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  ViewerProcess viewer({.Environment = SessionWithXServer(weston)});
  ExpectReadyForInput(weston.Output);
  kill(weston.Process.Pid(), SIGKILL);
  const auto status = viewer.WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the viewer hangs without its compositor";
  EXPECT_EQ(*status, 1) << viewer.Stderr();
  EXPECT_EQ(viewer.Stderr(), "mandelbrot-viewer: lost the connection to the Wayland display " +
                                 weston.Socket + "\n");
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

// A socket that takes connections and never answers, as a compositor that hangs.
class SilentCompositor {
 public:
  SilentCompositor() {
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    (Runtime.Path + "/" + Name).copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(Socket, 8) != 0)
      ADD_FAILURE() << "cannot listen on " << address.sun_path;
  }
  ~SilentCompositor() { close(Socket); }
  SilentCompositor(const SilentCompositor&) = delete;
  SilentCompositor& operator=(const SilentCompositor&) = delete;

  TemporaryFolder Runtime{"silent-wayland"};
  const std::string Name = "silent";

 private:
  int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
};

TEST(WaylandSession, ACompositorThatNeverAnswersLeavesTheViewerToX11WithinSeconds) {
  const SilentCompositor compositor;
  const auto start = std::chrono::steady_clock::now();
  ViewerProcess viewer({.Environment = {"XDG_RUNTIME_DIR=" + compositor.Runtime.Path,
                                        "WAYLAND_DISPLAY=" + compositor.Name, "SDL_VIDEODRIVER="}});
  const WindowId window = viewer.WaitForWindow(8);
  ASSERT_NE(window, 0u) << viewer.Stderr();
  std::printf("the window on X11 after %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  ExpectReadyForInput(window);
  ExpectEscapeToEndIt(viewer, window);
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
