// The built viewer on X displays that work but give it no OpenGL it can draw with, each on an X
// server of the test's own: it must show its warning box, which Return ends with status 0, and
// never Xlib's own error report (which ends a program with status 1 and no window).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

struct WithoutShaders {
  const char* Name;
  std::vector<std::string> ServerArguments;  // to Xvfb
  std::vector<std::string> Environment;      // the viewer's
  // Whether the viewer gets no OpenGL at all and says why in one line of its own; where it gets an
  // OpenGL too old for shaders, the box alone tells.
  bool NoOpenGl;
};

const WithoutShaders Displays[] = {
    {"AServerWithoutGlx", {"-extension", "GLX"}, {}, true},
    // As `ssh -X` users are told to start OpenGL programs; Xorg, like Xvfb, refuses indirect
    // contexts unless started with +iglx.
    {"IndirectRenderingRefusedByTheServer", {}, {"LIBGL_ALWAYS_INDIRECT=1"}, true},
    // A driver that cannot be loaded (a broken install): libGL falls back to indirect rendering,
    // which the server refuses. (Mesa 25 has its drivers in one library: a LIBGL_DRIVERS_PATH
    // that names an empty folder no longer keeps it from loading them.)
    {"NoDriverThatLoads", {}, {"GALLIUM_DRIVER=nonexistent"}, true},
    // Zink, OpenGL over Vulkan, needs DRI3, which Xvfb, like a remote X server, lacks.
    {"ZinkWithoutDri3", {}, {"MESA_LOADER_DRIVER_OVERRIDE=zink"}, true},
    // Indirect rendering allowed: OpenGL 1.4, without the shader extensions.
    {"IndirectRenderingAllowed", {"+iglx"}, {"LIBGL_ALWAYS_INDIRECT=1"}, false},
};

void PrintTo(const WithoutShaders& display, std::ostream* out) { *out << display.Name; }

class DisplayWithoutShaders : public testing::TestWithParam<WithoutShaders> {};

// Whether the server still runs once glxinfo has asked it for OpenGL in the same set-up:
// Xvfb 21.1.16 (Debian 13) crashes as it makes an indirect context, for glxinfo as for any program.
bool SurvivesGlxinfo(const PrivateXServer& server, const std::vector<std::string>& environment) {
  std::string variables;
  for (const std::string& variable : environment) variables += Quoted(variable) + " ";
  return RunCommand("env DISPLAY=" + server.Display + " " + variables +
                    "glxinfo -B >/dev/null 2>&1; xdpyinfo -display " + server.Display +
                    " >/dev/null 2>&1")
             .Status == 0;
}

TEST_P(DisplayWithoutShaders, ShowsTheWarningBoxThatReturnEndsWithStatusZero) {
  const WithoutShaders& display = GetParam();
  PrivateXServer server("1024x768x24", display.ServerArguments);
  const bool makesIndirectContexts = std::ranges::count(display.ServerArguments, "+iglx") > 0;
  if (makesIndirectContexts && !SurvivesGlxinfo(server, display.Environment))
    GTEST_SKIP() << "this Xvfb crashes as it makes an indirect context, glxinfo's too";
  const DisplayOverride lookThere(server.Display);
  std::vector<std::string> environment = {"DISPLAY=" + server.Display,
                                          "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  environment.insert(environment.end(), display.Environment.begin(), display.Environment.end());
  ViewerProcess viewer(
      {.Environment = environment, .IsMainWindow = MessageBoxTitled("Mandelbrot Viewer")});
  const WindowId box = viewer.WaitForWindow(WaitLimit(20));
  ASSERT_NE(box, 0u) << "no warning box; the viewer's standard error:\n" << viewer.Stderr();
  Focus(box);
  EXPECT_EQ(viewer.SendAndWaitForExit("key Return", WaitLimit(20)), 0) << viewer.Stderr();

  const std::string errors = viewer.Stderr();
  EXPECT_EQ(errors.find("X Error"), std::string::npos) << errors;
  // libGL may say what failed too; those lines are the driver's.
  std::vector<std::string> own;
  for (const std::string& line : Lines(errors))
    if (line.starts_with("mandelbrot-viewer:")) own.push_back(line);
  if (display.NoOpenGl) {
    ASSERT_EQ(own.size(), 1u) << errors;
    EXPECT_TRUE(own[0].starts_with("mandelbrot-viewer: no OpenGL on the X display " +
                                   server.Display + ": "))
        << errors;
  } else {
    EXPECT_TRUE(own.empty()) << errors;
  }
  EXPECT_EQ(viewer.Stdout(), "");
  std::printf("%s\n", errors.c_str());
}

INSTANTIATE_TEST_SUITE_P(X11, DisplayWithoutShaders, testing::ValuesIn(Displays),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
