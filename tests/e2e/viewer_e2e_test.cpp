// The built viewer as a user runs it: a real window on the test's X server, real X input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "e2e_checks.h"
#include "mesa_driver.h"
#include "shell.h"
#include "viewer_process.h"
#include "warning_shader.h"

namespace {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Whether the condition came true within 20 seconds.
bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pause(20);
  }
  return true;
}

// A viewer started fresh for the test, with its window mapped.
class RunningViewer : public testing::Test {
 protected:
  void SetUp() override {
    Window = Viewer.WaitForWindow();
    ASSERT_NE(Window, 0u) << Viewer.Stderr();
  }
  ViewerProcess Viewer;
  WindowId Window = 0;
};

TEST_F(RunningViewer, EscapeEndsItWithStatusZero) {
  ExpectReadyForInput(Window);
  // A write to a closed socket or pipe must fail, not end the viewer without a word.
  EXPECT_TRUE(Viewer.IgnoresSignal(SIGPIPE));
  ExpectEscapeToEndIt(Viewer, Window);
  EXPECT_EQ(Viewer.Stdout(), "");
}

TEST_F(RunningViewer, HeldEscapeEndsItWithStatusZero) {
  ExpectReadyForInput(Window);
  // Held past the server's auto-repeat delay (660 ms), so repeats arrive while it is down.
  EXPECT_EQ(Viewer.SendAndWaitForExit("keydown Escape sleep 1 keyup Escape"), 0);
}

// After the clicks, Escape ends the viewer with status 0 and nothing on standard output.
void ExpectTheSetZoomedByClicksAndEscape(ViewerProcess& viewer, WindowId window) {
  ExpectTheSetZoomedByClicks(window);
  ExpectEscapeToEndIt(viewer, window);
  EXPECT_EQ(viewer.Stdout().find("Shader object"), std::string::npos)
      << "Mesa has no messages for these shaders: " << viewer.Stdout();
}

TEST_F(RunningViewer, ShowsTheSetAndZoomsAtTheClickedPoint) {
  // glxinfo, started with the viewer's environment, names the driver that the viewer draws with.
  const std::string glxinfo = RunCommand("glxinfo -B 2>&1").Output;
  EXPECT_NE(glxinfo.find("OpenGL renderer string: " + MesaDriver()), std::string::npos) << glxinfo;
  ExpectTheSetZoomedByClicksAndEscape(Viewer, Window);
}

// What glxinfo prints under the given environment entries.
std::string GlxInfo(const std::string& environment) {
  return RunCommand("env " + environment + " glxinfo 2>&1").Output;
}

// Whether the extension is in glxinfo's lists (Mesa's warning quotes the names it cannot drop).
bool ListsExtension(const std::string& glxinfo, const std::string& name) {
  for (size_t at = glxinfo.find(name); at != std::string::npos; at = glxinfo.find(name, at + 1))
    if (at == 0 || glxinfo[at - 1] != '\'') return true;
  return false;
}

// Mesa told to report OpenGL 2.0 without naming GL_ARB_shader_objects: GLEW then leaves the ARB
// shader-object entry points unresolved and the OpenGL 2.0 ones must stand in.
TEST(OlderDriver, VersionTwoWithoutArbShaderObjectsStillShowsAndZoomsTheSet) {
  const std::string override =
      "MESA_GL_VERSION_OVERRIDE=2.0 MESA_EXTENSION_OVERRIDE=-GL_ARB_shader_objects";
  ASSERT_TRUE(ListsExtension(GlxInfo(""), "GL_ARB_shader_objects")) << "the driver has it";
  const std::string overridden = GlxInfo(override);
  ASSERT_NE(overridden.find("OpenGL version string: 2.0 "), std::string::npos) << overridden;
  ASSERT_FALSE(ListsExtension(overridden, "GL_ARB_shader_objects")) << overridden;

  ViewerProcess viewer({.Environment = {"MESA_GL_VERSION_OVERRIDE=2.0",
                                        "MESA_EXTENSION_OVERRIDE=-GL_ARB_shader_objects"}});
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << viewer.Stderr();
  ExpectTheSetZoomedByClicksAndEscape(viewer, window);
}

// Standard output carries only the driver's messages about the shaders: a reader that has gone
// (`mandelbrot-viewer | head -c 10`, a launcher that closed its end) loses them, nothing more.
TEST(DriverMessages, AStandardOutputWhoseReaderHasGoneLeavesTheViewerRunning) {
  const WarningShader shader;
  {
    ViewerProcess reporting({.Environment = shader.Environment()});
    ASSERT_TRUE(WaitFor([&] { return reporting.Stdout().find("made_up") != std::string::npos; }))
        << "the driver reports a warning: " << reporting.Stdout() << reporting.Stderr();
  }
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  close(pipeFds[0]);
  ViewerProcess viewer({.Environment = shader.Environment(), .Descriptors = {{1, pipeFds[1]}}});
  close(pipeFds[1]);
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << viewer.Stderr();
  ExpectTheSetZoomedByClicks(window);
  ExpectEscapeToEndIt(viewer, window);
}

TEST(OlderDriver, WithoutShadersAWarningBoxEndsTheViewerWithStatusZero) {
  ViewerProcess viewer({.Environment = {"MESA_GL_VERSION_OVERRIDE=1.5",
                                        "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_shader"}});
  const WindowId window = viewer.WaitForWindow();
  const WindowId dialog = viewer.WaitForDialog();
  ASSERT_NE(dialog, 0u) << viewer.Stderr();
  Pause(300);
  EXPECT_TRUE(viewer.Running()) << "the box waits for the user";
  EXPECT_LT(ShareMatching(GrabWindow(window, 800, 600), ReferenceImage(TMandelBrotSet())), 0.5)
      << "nothing is drawn before the box";

  ClickTheOkButton(dialog);
  EXPECT_EQ(viewer.WaitForExit(), 0);
  EXPECT_EQ(viewer.Stdout(), "");
  EXPECT_EQ(viewer.Stderr().find("GLSL"), std::string::npos) << "the box itself was shown";
}

TEST_F(RunningViewer, CloseRequestEndsItWithStatusZero) {
  Pause(200);
  EXPECT_TRUE(Viewer.Running()) << "the viewer must run until asked to stop";
  SendCloseRequest(Window);
  EXPECT_EQ(Viewer.WaitForExit(), 0);
}

// A program that ends in the middle of a drag over the window leaves the viewer's answer to it
// addressed to a window that no longer exists; that is no reason to stop.
TEST_F(RunningViewer, ADragSourceThatVanishedLeavesItRunning) {
  ExpectReadyForInput(Window);
  SendDragFromAVanishedSource(Window);
  ExpectTheSetZoomedByClicks(Window);
  ExpectEscapeToEndIt(Viewer, Window);
  EXPECT_EQ(Viewer.Stderr(), "");
}

// The window shows before the GL context and the shaders are ready; a close request that arrives
// meanwhile still counts.
TEST(Viewer, CloseRequestAsSoonAsTheWindowShowsEndsItWithStatusZero) {
  for (int run = 0; run < 3; ++run) {
    ViewerProcess viewer;
    const WindowId window = viewer.WaitForWindow();
    ASSERT_NE(window, 0u) << viewer.Stderr();
    SendCloseRequest(window);
    EXPECT_EQ(viewer.WaitForExit(), 0) << "run " << run;
  }
}

TEST(Viewer, WithoutAnyDisplayItExitsWithStatusOneAndSaysWhy) {
  ViewerProcess viewer({.Environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}});
  EXPECT_EQ(viewer.WaitForExit(), 1);
  EXPECT_NE(viewer.Stderr().find("mandelbrot-viewer: cannot open a window"), std::string::npos)
      << viewer.Stderr();
}

}  // namespace

TEST(Viewer, ADisplayThatDoesNotExistEndsItWithStatusOneAndSaysWhy) {
  ViewerProcess viewer({.Environment = {"DISPLAY=:9876", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}});
  EXPECT_EQ(viewer.WaitForExit(), 1);
  EXPECT_NE(viewer.Stderr().find("mandelbrot-viewer: cannot open a window"), std::string::npos)
      << viewer.Stderr();
}

TEST(Viewer, WhenItsDisplayDiesItEndsWithStatusOneAndALineThatNamesTheDisplay) {
  PrivateXServer server;
  ViewerProcess viewer({.Environment = {"DISPLAY=" + server.Display}});
  const DisplayOverride lookThere(server.Display);
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << viewer.Stderr();
  server.Stop();
  const auto status = viewer.WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the viewer hangs without its display";
  EXPECT_EQ(*status, 1) << viewer.Stderr();
  EXPECT_EQ(viewer.Stderr(),
            "mandelbrot-viewer: lost the connection to the X display " + server.Display + "\n");
}
