// The built viewer under the X servers of remote desktops, each of the test's own, and how it ends
// on SIGTERM and SIGINT in each of its states.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_checks.h"
#include "nested_nxagent.h"
#include "nested_weston.h"
#include "nested_xpra.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

// Whether a process of the group still runs; a zombie waiting for its reaper does not count.
bool GroupRuns(int group) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string stat = ReadFile(entry.path() / "stat");
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) continue;
    std::istringstream fields(stat.substr(nameEnd + 1));
    char state = 'Z';
    int parent = 0, processGroup = 0;
    fields >> state >> parent >> processGroup;
    if (processGroup == group && state != 'Z') return true;
  }
  return false;
}

// Whether the group has ended within the time; the message box's process may take a moment more
// than the viewer.
bool GroupEndsWithin(int group, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (GroupRuns(group)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<std::string> OwnLines(const std::string& errors) {
  std::vector<std::string> own;
  for (const std::string& line : Lines(errors))
    if (line.starts_with("mandelbrot-viewer:")) own.push_back(line);
  return own;
}

std::vector<std::string> OnDisplay(const std::string& display,
                                   const std::vector<std::string>& more) {
  std::vector<std::string> environment = {"DISPLAY=" + display,
                                          "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

struct AgentCase {
  const char* Name;
  std::vector<std::string> Environment;  // the viewer's
  bool NoOpenGl;  // the viewer gets no OpenGL and says so in a line; else OpenGL 1.2, no shaders,
                  // where the driver makes an indirect context
};

void PrintTo(const AgentCase& agentCase, std::ostream* out) { *out << agentCase.Name; }

const AgentCase AgentCases[] = {
    {"Direct", {}, true},
    // As x2go's own advice for OpenGL programs has it.
    {"LibGlAlwaysIndirect", {"LIBGL_ALWAYS_INDIRECT=1"}, false},
};

class UnderX2goAgent : public testing::TestWithParam<AgentCase> {};

// Seen before: the line, no box, and the viewer running on without a window, which SIGTERM did
// not end once the driver hung as the display closed.
TEST_P(UnderX2goAgent, ShowsTheWarningBoxThatReturnEndsWithStatusZeroAndLeavesNothingRunning) {
  ASSERT_TRUE(HaveNxAgent()) << "nxagent is not installed; make test installs it";
  const NestedNxAgent agent;
  ASSERT_FALSE(agent.Display.empty());
  const DisplayOverride lookThere(agent.Display);
  ViewerProcess viewer({.Environment = OnDisplay(agent.Display, GetParam().Environment),
                        .IsMainWindow = MessageBoxTitled("Mandelbrot Viewer")});
  const WindowId box = viewer.WaitForWindow(WaitLimit(20));
  ASSERT_NE(box, 0u) << "no warning box; the viewer's standard error:\n" << viewer.Stderr();
  Focus(box);
  EXPECT_EQ(viewer.SendAndWaitForExit("key Return", WaitLimit(20)), 0) << viewer.Stderr();
  const std::vector<std::string> own = OwnLines(viewer.Stderr());
  // Mesa 25's indirect GLX finds no visual on the agent (Debian 13): no OpenGL there either.
  if (GetParam().NoOpenGl || !own.empty()) {
    ASSERT_EQ(own.size(), 1u) << viewer.Stderr();
    EXPECT_TRUE(
        own[0].starts_with("mandelbrot-viewer: no OpenGL on the X display " + agent.Display + ": "))
        << own[0];
  }
  EXPECT_TRUE(GroupEndsWithin(viewer.Pid(), 1));
}

INSTANTIATE_TEST_SUITE_P(Nxagent, UnderX2goAgent, testing::ValuesIn(AgentCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// waypipe carries the viewer's Wayland connection from its server side, which starts the viewer
// as it does at the far end of ssh, to its client side, which hands it to Weston.
TEST(Waypipe, TheViewerShowsTheSetZoomsAtTheClickedPointAndEndsOnEscape) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  const std::string socket = weston.Runtime.Path + "/waypipe";
  ViewerProcess client({.Command = {"waypipe", "--socket", socket, "client"},
                        .Environment = weston.SessionEnvironment(),
                        .IsMainWindow = [](auto*, WindowId) { return false; }});
  ASSERT_TRUE(WaitForSocket(client, socket, 20)) << client.Stderr();
  {
    // No DISPLAY: what Weston shows came through waypipe.
    ViewerProcess viewer({.Command = {"waypipe", "--socket", socket, "server", "--", VIEWER_PATH},
                          .Environment = weston.SessionEnvironment()});
    ExpectTheSetZoomedByClicks(weston.Output, weston.Scale);
    ExpectEscapeToEndIt(viewer, weston.Output);
    EXPECT_TRUE(OwnLines(viewer.Stderr()).empty()) << viewer.Stderr();
  }
  weston.ExpectACleanStop();
}

// xpra forwards the viewer's window from its server's display to its client's, at the Xft.dpi the
// server took from the client's screen.
TEST(Xpra, TheViewerShowsTheSetZoomsAtTheClickedPointAndEndsOnEscape) {
  if (!HaveXpra()) GTEST_SKIP() << "this release has no xpra package (Debian 13 has none)";
  const XpraSession xpra;
  ASSERT_FALSE(xpra.Display.empty());
  // Debian testing's xpra 3.1.5 forwards no window at all, not even xmessage's: a case that
  // cannot run there, told apart from a viewer of ours that xpra cannot forward.
  {
    ViewerProcess probe({.Command = {"xmessage", "-title", "xpra probe", "forwarded"},
                         .Environment = OnDisplay(xpra.Display, {}),
                         .IsMainWindow = WindowTitled("xpra probe")});
    if (probe.WaitForWindow(WaitLimit(20)) == 0)
      GTEST_SKIP() << "this release's xpra forwards no window, not even xmessage's";
  }
  // Found on the client's display, the test's: xpra's window for the viewer's.
  ViewerProcess viewer({.Environment = OnDisplay(xpra.Display, {}),
                        .IsMainWindow = WindowTitled("Mandelbrot Viewer")});
  const WindowId window = viewer.WaitForWindow(WaitLimit(20));
  ASSERT_NE(window, 0u) << viewer.Stderr();
  constexpr double XftDpi100 = 100.0 / 96;
  ASSERT_EQ(WindowSize(window), std::make_pair(833, 625));  // the grabs below take that size
  ExpectTheSetZoomedByClicks(window, XftDpi100);
  ExpectEscapeToEndIt(viewer, window);
  EXPECT_TRUE(OwnLines(viewer.Stderr()).empty()) << viewer.Stderr();
  EXPECT_TRUE(GroupEndsWithin(viewer.Pid(), 1));
}

// The server refuses SDL's XInput2 selection on the window as it is made: another extension's
// error than GLX's there is no refusal of OpenGL (seen before: the box, as for a server without
// GLX).
TEST(ServerRefusingAnotherExtension, TheViewerDrawsTheSetAndEndsOnEscape) {
  ViewerProcess viewer({.Environment = {"LD_PRELOAD=" REFUSED_XINPUT_SELECTION}});
  const WindowId window = viewer.WaitForWindow(WaitLimit(20));
  ASSERT_NE(window, 0u) << viewer.Stderr();
  ExpectReadyForInput(window);
  ExpectEscapeToEndIt(viewer, window);
  EXPECT_TRUE(OwnLines(viewer.Stderr()).empty()) << viewer.Stderr();
}

enum class Server { TestDisplay, WithoutGlx, X2goAgent };

struct SignalCase {
  const char* Name;
  Server On;
  std::vector<std::string> Environment;  // the viewer's
  bool Box;                              // the warning box is up, else the set is drawn
  int Signal;
};

void PrintTo(const SignalCase& signalCase, std::ostream* out) { *out << signalCase.Name; }

const std::vector<std::string> ShadersRefused = {"MESA_GL_VERSION_OVERRIDE=1.5",
                                                 "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_shader"};

const SignalCase SignalCases[] = {
    {"TermWhileDrawing", Server::TestDisplay, {}, false, SIGTERM},
    {"IntWhileDrawing", Server::TestDisplay, {}, false, SIGINT},
    {"TermWithTheBoxForShaders", Server::TestDisplay, ShadersRefused, true, SIGTERM},
    {"IntWithTheBoxForShaders", Server::TestDisplay, ShadersRefused, true, SIGINT},
    {"TermWithTheBoxWithoutOpenGl", Server::WithoutGlx, {}, true, SIGTERM},
    {"TermWithTheBoxOnX2goAgent", Server::X2goAgent, {}, true, SIGTERM},
};

class EndingBySignal : public testing::TestWithParam<SignalCase> {};

// While it lives, the test's programs start with the signal's default action, as from a terminal;
// a test run in the background ignores SIGINT, and so would they.
class DefaultAction {
 public:
  explicit DefaultAction(int signal) : Signal(signal) {
    struct sigaction initial {};
    sigaction(signal, &initial, &Saved);
  }
  ~DefaultAction() { sigaction(Signal, &Saved, nullptr); }
  DefaultAction(const DefaultAction&) = delete;
  DefaultAction& operator=(const DefaultAction&) = delete;

 private:
  int Signal;
  struct sigaction Saved {};
};

// As a user's kill or Ctrl-C: the viewer and its box's process end within a second, by the
// signal. Seen before: SDL turned both into a close request that the box never read.
TEST_P(EndingBySignal, EndsTheViewerAndItsBoxWithinASecond) {
  const SignalCase& signalCase = GetParam();
  std::optional<PrivateXServer> server;
  std::optional<NestedNxAgent> agent;
  std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  if (signalCase.On == Server::WithoutGlx) {
    server.emplace("1024x768x24", std::vector<std::string>{"-extension", "GLX"});
    display = server->Display;
  } else if (signalCase.On == Server::X2goAgent) {
    ASSERT_TRUE(HaveNxAgent()) << "nxagent is not installed; make test installs it";
    agent.emplace();
    ASSERT_FALSE(agent->Display.empty());
    display = agent->Display;
  }
  const DisplayOverride lookThere(display);
  ViewerLaunch launch{.Environment = OnDisplay(display, signalCase.Environment)};
  if (signalCase.Box) launch.IsMainWindow = MessageBoxTitled("Mandelbrot Viewer");
  std::optional<DefaultAction> asFromATerminal(signalCase.Signal);
  ViewerProcess viewer(launch);
  asFromATerminal.reset();
  const WindowId window = viewer.WaitForWindow(WaitLimit(20));
  ASSERT_NE(window, 0u) << viewer.Stderr();
  if (!signalCase.Box) {
    ASSERT_GE(AgreementWith(Picture(window), TMandelBrotSet{}, WaitLimit(20)), MinimumAgreement);
  }

  kill(viewer.Pid(), signalCase.Signal);
  EXPECT_EQ(viewer.WaitForExit(1), 128 + signalCase.Signal) << viewer.Stderr();
  EXPECT_TRUE(GroupEndsWithin(viewer.Pid(), 1)) << "the box's process outlived the viewer";
}

INSTANTIATE_TEST_SUITE_P(States, EndingBySignal, testing::ValuesIn(SignalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
