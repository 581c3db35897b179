// The built viewer as a user runs it: a real window on the test's X server, real X input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "viewer_process.h"

namespace {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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
  PointAt(Window, 400, 300);
  Xdotool("key Escape");
  EXPECT_EQ(Viewer.WaitForExit(), 0);
  EXPECT_EQ(Viewer.Stdout(), "");
}

TEST_F(RunningViewer, HeldEscapeEndsItWithStatusZero) {
  PointAt(Window, 10, 10);
  Xdotool("keydown Escape");
  const auto status = Viewer.WaitForExit();
  Xdotool("keyup Escape");
  EXPECT_EQ(status, 0);
}

// How closely the window comes to show the view, waiting up to two seconds for it to appear.
double AgreementWith(WindowId window, const TMandelBrotSet& view) {
  const Image expected = ReferenceImage(view);
  double best = 0;
  for (int attempt = 0; attempt < 20 && best < 0.995; ++attempt) {
    best = std::max(best, ShareMatching(GrabWindow(window, 800, 600), expected));
    Pause(100);
  }
  return best;
}

// The window shows the set, a left click zooms in and a right click zooms out at the clicked
// point, and Escape ends the viewer with status 0 and nothing on standard output.
void ExpectTheSetZoomedByClicks(ViewerProcess& viewer, WindowId window) {
  TMandelBrotSet expected;
  EXPECT_GE(AgreementWith(window, expected), 0.995) << "initial view";

  PointAt(window, 300, 200);
  Xdotool("click 1");
  expected.SetZoomRect(300, 200, 400, 300, 800, 600);
  EXPECT_GE(AgreementWith(window, expected), 0.995) << "zoomed in at (300, 200)";

  PointAt(window, 500, 450);
  Xdotool("click 3");
  expected.SetZoomRect(500, 450, 1600, 1200, 800, 600);
  EXPECT_GE(AgreementWith(window, expected), 0.995) << "zoomed out at (500, 450)";

  Xdotool("key Escape");
  EXPECT_EQ(viewer.WaitForExit(), 0);
  EXPECT_EQ(viewer.Stdout().find("Shader object"), std::string::npos)
      << "Mesa has no messages for these shaders: " << viewer.Stdout();
}

TEST_F(RunningViewer, ShowsTheSetAndZoomsAtTheClickedPoint) {
  ExpectTheSetZoomedByClicks(Viewer, Window);
}

// Mesa told to report OpenGL 2.0 without naming GL_ARB_shader_objects: GLEW then leaves the ARB
// shader-object entry points unresolved and the OpenGL 2.0 ones must stand in.
TEST(OlderDriver, VersionTwoWithoutArbShaderObjectsStillShowsAndZoomsTheSet) {
  ViewerProcess viewer(
      {"MESA_GL_VERSION_OVERRIDE=2.0", "MESA_EXTENSION_OVERRIDE=-GL_ARB_shader_objects"});
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << viewer.Stderr();
  ExpectTheSetZoomedByClicks(viewer, window);
}

TEST(OlderDriver, WithoutShadersAWarningBoxEndsTheViewerWithStatusZero) {
  ViewerProcess viewer(
      {"MESA_GL_VERSION_OVERRIDE=1.5", "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_shader"});
  const WindowId window = viewer.WaitForWindow();
  const WindowId dialog = viewer.WaitForDialog();
  ASSERT_NE(dialog, 0u) << viewer.Stderr();
  Pause(300);
  EXPECT_TRUE(viewer.Running()) << "the box waits for the user";
  EXPECT_LT(ShareMatching(GrabWindow(window, 800, 600), ReferenceImage(TMandelBrotSet())), 0.5)
      << "nothing is drawn before the box";

  // The box's single OK button sits centred near its bottom edge.
  const auto [width, height] = WindowSize(dialog);
  Xdotool("mousemove --window " + std::to_string(dialog) + " " + std::to_string(width / 2) + " " +
          std::to_string(height - 28) + " click 1");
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

TEST(Viewer, WithoutAnyDisplayItExitsWithStatusOneAndSaysWhy) {
  ViewerProcess viewer({"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  EXPECT_EQ(viewer.WaitForExit(), 1);
  EXPECT_NE(viewer.Stderr().find("mandelbrot-viewer: cannot open a window"), std::string::npos)
      << viewer.Stderr();
}

}  // namespace

TEST(Viewer, ADisplayThatDoesNotExistEndsItWithStatusOneAndSaysWhy) {
  ViewerProcess viewer({"DISPLAY=:9876", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  EXPECT_EQ(viewer.WaitForExit(), 1);
  EXPECT_NE(viewer.Stderr().find("mandelbrot-viewer: cannot open a window"), std::string::npos)
      << viewer.Stderr();
}

TEST(Viewer, WhenItsDisplayDiesItEndsWithAnErrorInsteadOfHanging) {
  PrivateXServer server;
  ViewerProcess viewer({"DISPLAY=" + server.Display});
  Pause(1500);
  ASSERT_TRUE(viewer.Running()) << viewer.Stderr();
  server.Stop();
  const auto status = viewer.WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the viewer hangs without its display";
  EXPECT_NE(*status, 0);
  EXPECT_NE(viewer.Stderr(), "");
}
