// The arm64 package's viewer (make package ARCH=arm64) run here under qemu's user-mode emulation,
// with arm64 Mesa's llvmpipe: the program a Raspberry Pi 4 or 5 or an ARM laptop runs, on X11
// and on a Wayland compositor. The Pi's own driver (v3d) cannot be tried here.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_checks.h"
#include "nested_desktop.h"
#include "nested_weston.h"
#include "nested_wlroots.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

namespace fs = std::filesystem;

// Emulation starts the viewer and compiles its shaders some ten times slower than running natively.
constexpr double WindowSeconds = 60;

// The package's program, unpacked once for all the tests: the file apt installs.
class EmulatedArm64Viewer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder.emplace("viewer-arm64");
    Unpacked =
        RunCommand("dpkg-deb -x " + Quoted(ARM64_DEB) + " " + Quoted(Folder->Path) + " 2>&1");
  }
  static void TearDownTestSuite() { Folder.reset(); }
  void SetUp() override {
    ASSERT_TRUE(fs::exists(ARM64_DEB)) << ARM64_DEB << " is missing: make package ARCH=arm64";
    ASSERT_EQ(Unpacked.Status, 0) << Unpacked.Output;
  }

  static ViewerLaunch Launch(std::vector<std::string> environment = {}) {
    return {.Command = Emulated(QEMU_AARCH64, Folder->Path + "/usr/bin/mandelbrot-viewer"),
            .Environment = std::move(environment)};
  }

  static std::optional<TemporaryFolder> Folder;
  static CommandResult Unpacked;
};

std::optional<TemporaryFolder> EmulatedArm64Viewer::Folder;
CommandResult EmulatedArm64Viewer::Unpacked;

// Whether the process has mapped an arm64 library of Mesa's OpenGL driver (its GLX vendor
// library), as the emulated program's own mappings show in the emulator's.
bool DrawsWithArm64Mesa(int pid) {
  return ReadFile("/proc/" + std::to_string(pid) + "/maps")
             .find("/aarch64-linux-gnu/libGLX_mesa.so") != std::string::npos;
}

TEST_F(EmulatedArm64Viewer, ShowsTheSetZoomsAtTheClickedPointsAndEndsWithStatusZeroOnEscape) {
  ViewerProcess viewer(Launch());
  const WindowId window = viewer.WaitForWindow(WindowSeconds);
  ASSERT_NE(window, 0u) << viewer.Stderr();
  ExpectTheSetZoomedByClicks(window);
  EXPECT_TRUE(DrawsWithArm64Mesa(viewer.Pid()));
  ExpectEscapeToEndIt(viewer, window);
  EXPECT_EQ(viewer.Stdout(), "");
}

TEST_F(EmulatedArm64Viewer, CloseRequestEndsItWithStatusZero) {
  ViewerProcess viewer(Launch());
  const WindowId window = viewer.WaitForWindow(WindowSeconds);
  ASSERT_NE(window, 0u) << viewer.Stderr();
  ExpectReadyForInput(window);
  SendCloseRequest(window);
  EXPECT_EQ(viewer.WaitForExit(), 0) << viewer.Stderr();
}

// Mesa told to be an OpenGL 1.5 driver without fragment shaders.
TEST_F(EmulatedArm64Viewer, WithoutShadersAWarningBoxEndsItWithStatusZero) {
  ViewerProcess viewer(
      Launch({"MESA_GL_VERSION_OVERRIDE=1.5", "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_shader"}));
  const WindowId dialog = viewer.WaitForDialog(WindowSeconds);
  ASSERT_NE(dialog, 0u) << viewer.Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(viewer.Running()) << "the box waits for the user";
  ClickTheOkButton(dialog);
  EXPECT_EQ(viewer.WaitForExit(), 0) << viewer.Stderr();
  EXPECT_EQ(viewer.Stdout(), "");
}

// Talking Wayland (no DISPLAY to fall back on) to a Weston compositor nested in the test's X
// server.
TEST_F(EmulatedArm64Viewer, OnWestonShowsTheSetAndEndsWithStatusZeroOnEscape) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  {
    std::vector<std::string> environment = weston.SessionEnvironment();
    environment.push_back("SDL_VIDEODRIVER=wayland");
    ViewerProcess viewer(Launch(environment));
    EXPECT_GE(AgreementWith(weston.Output, TMandelBrotSet(), WindowSeconds), MinimumAgreement)
        << viewer.Stderr();
    ExpectEscapeToEndIt(viewer, weston.Output);
  }
  weston.ExpectACleanStop();
}

// labwc, the compositor of Raspberry Pi OS on the Pi 4 and 5 (Debian 13 has it, Debian 12 not),
// nested in the test's X server: it frames the viewer's window and places it in its output, where
// the test finds the picture. The viewer chooses Wayland itself, as on the Pi's desktop.
TEST_F(EmulatedArm64Viewer, OnLabwcShowsTheSetFramedAndEndsWithStatusZeroOnEscape) {
  NestedWlroots labwc(NestedWlroots::Labwc, 1024, 768);
  if (!labwc.Unavailable.empty()) GTEST_SKIP() << labwc.Unavailable;
  ASSERT_NE(labwc.Output, 0u);
  ViewerProcess viewer(Launch(labwc.SessionEnvironment()));
  const auto framed = FindFramedPicture(labwc.Output, 1, WindowSeconds);
  ASSERT_TRUE(framed.has_value()) << "no picture of the set in labwc's output\n" << viewer.Stderr();
  EXPECT_GT(framed->TitleBarHeight, 0) << "labwc frames the window";
  EXPECT_GE(AgreementWith(framed->Content, TMandelBrotSet(), WindowSeconds), MinimumAgreement);
  ExpectEscapeToEndIt(viewer, labwc.Output);
}

}  // namespace
