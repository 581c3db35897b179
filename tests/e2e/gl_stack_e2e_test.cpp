// The built viewer on the OpenGL stacks and X servers that users have beside Mesa's llvmpipe on a
// local 24-bit display: virgl, the OpenGL of QEMU/KVM guests with virtio-gpu and of Chromebooks'
// Linux; zink, OpenGL over Vulkan (here over lavapipe, Mesa's CPU Vulkan driver), as Mesa runs on
// NVIDIA's open Vulkan driver; 16- and 30-bit X servers; and a display reached over TCP without
// shared memory, as `ssh -X` forwards it. Each case has an X server of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

struct GlStack {
  const char* Name;
  int Depth;                             // the X server's
  bool OverTcp;                          // the viewer reaches its server at 127.0.0.1:N
  bool Virgl;                            // the viewer draws through a virgl_test_server of its own
  std::vector<std::string> Environment;  // the viewer's
  std::string Renderer;                  // what glxinfo's renderer string starts with (not virgl)
  ChannelBits WindowBits;                // what the viewer's window keeps of each channel
};

// Xvfb offers no DRI3, without which zink draws only through Mesa's software path to the window.
const std::vector<std::string> Zink = {"MESA_LOADER_DRIVER_OVERRIDE=zink",
                                       "LIBGL_ALWAYS_SOFTWARE=1"};

// A display as `ssh -X` forwards it: over TCP, where MIT-SHM cannot work (the server's end of
// the shared memory would be on another machine).
const std::vector<std::string> TcpWithoutSharedMemory = {"-listen", "tcp", "-extension", "MIT-SHM"};

const GlStack Stacks[] = {
    {"Virgl", 24, false, true, {"GALLIUM_DRIVER=virpipe"}, "", {8, 8, 8}},
    {"ZinkOnLavapipe", 24, false, false, Zink, "zink", {8, 8, 8}},
    {"Depth16", 16, false, false, {}, "llvmpipe", {5, 6, 5}},
    {"Depth30", 30, false, false, {}, "llvmpipe", {10, 10, 10}},
    {"OverTcpWithoutSharedMemory", 24, true, false, {}, "llvmpipe", {8, 8, 8}},
};

// Failures name the case, not its bytes.
void PrintTo(const GlStack& stack, std::ostream* out) { *out << stack.Name; }

// virgl's renderer as a virtual machine's host runs it for its guest, drawing with the host's
// OpenGL (EGL without a window system), on a socket in a private folder. It forks a process for
// each program that connects.
class VirglServer {
 public:
  // With a space before it, virglrenderer 0.10.4 takes the path for a file of commands to replay.
  VirglServer()
      : Process(ViewerLaunch{.Command = {VIRGL_TEST_SERVER_PATH, "--use-egl-surfaceless",
                                         "--socket-path=" + Socket}}) {
    EXPECT_TRUE(WaitForSocket(Process, Socket, 20)) << Process.Stderr();
  }

  // What a program that draws with Mesa's virpipe driver needs in its environment to reach the
  // socket (Mesa 22.3 through the redirection that LD_PRELOAD loads).
  std::vector<std::string> ClientEnvironment() const {
    return {"VTEST_SOCKET_NAME=" + Socket, "LD_PRELOAD=" VIRGL_SOCKET_REDIRECT};
  }

  // Whether it has forked a process for a program that connected.
  bool ServesAProgram() const {
    const std::string pid = std::to_string(Process.Pid());
    return !ReadFile("/proc/" + pid + "/task/" + pid + "/children").empty();
  }

 private:
  TemporaryFolder Folder{"virgl"};
  const std::string Socket = Folder.Path + "/socket";
  ViewerProcess Process;
};

// The command line that runs the command with the environment entries.
std::string WithEnvironment(const std::vector<std::string>& environment,
                            const std::string& command) {
  std::string line = "env";
  for (const std::string& entry : environment) line += " " + Quoted(entry);
  return line + " " + command;
}

class OtherGlStack : public testing::TestWithParam<GlStack> {};

TEST_P(OtherGlStack, ShowsTheSetZoomsInOnALeftClickAndEndsOnEscape) {
  const GlStack& stack = GetParam();
  PrivateXServer server("1024x768x" + std::to_string(stack.Depth),
                        stack.OverTcp ? TcpWithoutSharedMemory : std::vector<std::string>{});
  const DisplayOverride lookThere(server.Display);
  std::vector<std::string> environment = stack.Environment;
  if (stack.OverTcp) {
    environment.push_back("DISPLAY=127.0.0.1" + server.Display);
    const CommandResult xdpyinfo = RunCommand(WithEnvironment(environment, "xdpyinfo"), 60);
    ASSERT_EQ(xdpyinfo.Status, 0) << "the display answers over TCP";
    EXPECT_EQ(xdpyinfo.Output.find("MIT-SHM"), std::string::npos) << xdpyinfo.Output;
  }
  std::optional<VirglServer> virgl;
  if (stack.Virgl) {
    for (const std::string& entry : virgl.emplace().ClientEnvironment())
      environment.push_back(entry);
  } else {
    // glxinfo, started with the viewer's environment, names the driver that the viewer draws
    // with. (On virpipe glxinfo fails: its window is never mapped, and Mesa cannot read it back.)
    const std::string glxinfo =
        RunCommand(WithEnvironment(environment, "glxinfo -B 2>&1"), 60).Output;
    ASSERT_NE(glxinfo.find("OpenGL renderer string: " + stack.Renderer), std::string::npos)
        << glxinfo;
  }

  ViewerProcess viewer({.Environment = environment});
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << viewer.Stderr();
  const ChannelBits bits = WindowChannelBits(window);
  EXPECT_EQ(bits, stack.WindowBits) << bits.R << "-" << bits.G << "-" << bits.B;

  const Picture picture(window);
  Focus(window);
  const double initial = AgreementWith(picture, TMandelBrotSet(), WaitLimit(20));
  EXPECT_GE(initial, MinimumAgreement) << "initial view";
  // Only the viewer can reach the server's private socket.
  if (virgl) {
    EXPECT_TRUE(virgl->ServesAProgram()) << "the viewer draws through virgl";
  }
  const TMandelBrotSet zoomed =
      ExpectAClickAtPixelToZoomAt(picture, TMandelBrotSet(), 1, 300, 200, 300, 200);
  std::printf("%s: %.2f%% of the initial view's pixels agree, %.2f%% after the click\n", stack.Name,
              100 * initial, 100 * AgreementWith(picture, zoomed, 0));
  ExpectEscapeToEndIt(viewer, window);
}

INSTANTIATE_TEST_SUITE_P(Stacks, OtherGlStack, testing::ValuesIn(Stacks),
                         [](const auto& stack) { return std::string(stack.param.Name); });

}  // namespace
