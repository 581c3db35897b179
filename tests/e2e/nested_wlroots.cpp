#include "nested_wlroots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

std::string Found(const char* program) {
  const CommandResult where = RunCommand(std::string("command -v ") + program, 30);
  return where.Status == 0 ? Lines(where.Output).at(0) : "";
}

// The first file in the folder whose name starts so and that is a socket, once there is one.
std::string SocketIn(const std::string& folder, const std::string& start) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_socket(error) && entry.path().filename().string().starts_with(start))
      return entry.path().string();
  return "";
}

// Waits for the compositor to make a socket whose name starts so in the folder; its path, or
// nothing when the compositor ends or the time runs out first.
std::string AwaitSocket(ViewerProcess& compositor, const std::string& folder,
                        const std::string& start) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (compositor.Running() && std::chrono::steady_clock::now() < deadline) {
    if (std::string socket = SocketIn(folder, start); !socket.empty()) return socket;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// The output window carries no name; it is the one top-level window of the output's size.
std::function<bool(_XDisplay*, WindowId)> WindowOfSize(int width, int height) {
  return [width, height](_XDisplay*, WindowId window) {
    return WindowSize(window) == std::pair(width, height);
  };
}

}  // namespace

NestedWlroots::NestedWlroots(Kind kind, int outputWidth, int outputHeight, double scale) {
  const std::string name = std::array{"sway", "labwc", "cage", "phoc", "miriway"}.at(kind);
  const std::string program = Found(kind == Mir ? "miriway-shell" : name.c_str());
  if (program.empty()) {
    // make test installs it wherever the release has it: missing there, the machine is wrong.
    if (RunCommand("apt-cache show " + name + " >/dev/null 2>&1", 30).Status == 0)
      ADD_FAILURE() << name << " is not installed, though this release has it";
    else
      Unavailable = "this release has no " + name + " package";
    return;
  }
  switch (kind) {
    case Sway:
      StartSway(program, outputWidth, outputHeight, scale);
      break;
    case Labwc:
      StartLabwc(program, outputWidth, outputHeight, scale);
      break;
    // cage runs a program and ends with it: one that waits, so that the viewer comes on its own.
    case Cage:
      Start(AsNobody({program, "--", "sleep", "infinity"}), 1024, 768);
      break;
    case Phoc:
      StartPhoc(program, outputWidth, outputHeight, scale);
      break;
    // miriway's shell alone, without the session that the miriway command starts around it.
    case Mir:
      Start({program, "--platform-display-libs=mir:x11",
             "--x11-output=" + std::to_string(outputWidth) + "x" + std::to_string(outputHeight)},
            outputWidth, outputHeight);
      break;
  }
  if (testing::Test::HasFatalFailure()) Output = 0;
  if (Output == 0) return;
  // The compositor takes keyboard input through its output window, as from a window manager;
  // and it follows the pointer from where it entered that window, so the pointer starts outside.
  Focus(Output);
  PointAt(Output, outputWidth + 10, outputHeight + 10);
}

void NestedWlroots::StartSway(const std::string& program, int outputWidth, int outputHeight,
                              double scale) {
  const std::string config = Runtime.Path + "/config";
  // Lean: no XWayland; the output's size in pixels, and its scale.
  std::ofstream(config) << "xwayland disable\noutput X11-1 mode " << outputWidth << "x"
                        << outputHeight << " scale " << scale << "\n";
  ASSERT_EQ(chown(config.c_str(), Nobody, Nobody), 0);
  Start(AsNobody({program, "-c", config}), outputWidth, outputHeight);
  if (Output == 0) return;
  SwayIpcSocket = AwaitSocket(*Compositor, Runtime.Path, "sway-ipc.");
  ASSERT_FALSE(SwayIpcSocket.empty()) << "sway made no IPC socket: " << Compositor->Stderr();
}

// labwc takes no output size in its configuration: its output starts at wlroots' default size and
// is then resized as any Wayland output is.
void NestedWlroots::StartLabwc(const std::string& program, int outputWidth, int outputHeight,
                               double scale) {
  const std::string config = Runtime.Path + "/labwc";
  fs::create_directory(config);
  Start({program, "-C", config}, 1024, 768);
  if (Output == 0) return;
  const std::string mode = std::to_string(outputWidth) + "x" + std::to_string(outputHeight);
  const CommandResult resized =
      RunCommand("WAYLAND_DISPLAY=" + Socket + " XDG_RUNTIME_DIR=" + Quoted(Runtime.Path) +
                     " wlr-randr --output X11-1 --custom-mode " + mode + " --scale " +
                     (std::ostringstream() << scale).str() + " 2>&1",
                 30);
  ASSERT_EQ(resized.Status, 0) << resized.Output;
  // The same X window takes the new size.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (WindowSize(Output) != std::pair(outputWidth, outputHeight) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(WindowSize(Output), std::pair(outputWidth, outputHeight)) << "labwc's output";
}

// sway and cage 0.1 refuse to run as root: they run as nobody, which must reach its runtime
// folder through the test's private temporary folders (one in another when a test runs under
// make test), up to the first that others may pass already, though not list them.
std::vector<std::string> NestedWlroots::AsNobody(const std::vector<std::string>& command) {
  for (fs::path folder = fs::path(Runtime.Path).parent_path();
       (fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none;
       folder = folder.parent_path())
    fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
  EXPECT_EQ(chown(Runtime.Path.c_str(), Nobody, Nobody), 0);
  std::vector<std::string> asNobody = {"setpriv", "--reuid=" + std::to_string(Nobody),
                                       "--regid=" + std::to_string(Nobody), "--clear-groups"};
  asNobody.insert(asNobody.end(), command.begin(), command.end());
  return asNobody;
}

void NestedWlroots::StartPhoc(const std::string& program, int outputWidth, int outputHeight,
                              double scale) {
  const std::string config = Runtime.Path + "/phoc.ini";
  std::ofstream(config) << "[output:X11-1]\nmode = " << outputWidth << "x" << outputHeight
                        << "\nscale = " << scale << "\n";
  Start({program, "-C", config}, outputWidth, outputHeight);
  TitleBarOnOutput =
      RunCommand("dpkg --compare-versions \"$(dpkg-query -W -f='${Version}' phoc)\" lt 0.46", 30)
          .Status == 0;
}

void NestedWlroots::Start(const std::vector<std::string>& command, int width, int height) {
  Compositor.emplace(
      ViewerLaunch{.Command = command,
                   .Environment = {"HOME=" + Runtime.Path, "XDG_RUNTIME_DIR=" + Runtime.Path,
                                   "WAYLAND_DISPLAY=", "WLR_BACKENDS=x11", "WLR_RENDERER=pixman"},
                   .IsMainWindow = WindowOfSize(width, height)});
  Output = Compositor->WaitForWindow(30);
  ASSERT_NE(Output, 0u) << "its output window did not appear: " << Compositor->Stderr();
  const std::string socket = AwaitSocket(*Compositor, Runtime.Path, "wayland-");
  ASSERT_FALSE(socket.empty()) << "no Wayland socket: " << Compositor->Stderr();
  Socket = fs::path(socket).filename();
}

std::vector<std::string> NestedWlroots::SessionEnvironment() const {
  return {"WAYLAND_DISPLAY=" + Socket, "XDG_RUNTIME_DIR=" + Runtime.Path,
          "DISPLAY=", "SDL_VIDEODRIVER="};
}

std::string NestedWlroots::Swaymsg(const std::string& arguments) {
  const CommandResult result =
      RunCommand("swaymsg -s " + Quoted(SwayIpcSocket) + " " + arguments, 30);
  EXPECT_EQ(result.Status, 0) << "swaymsg " << arguments << ": " << result.Output;
  return result.Output;
}

std::optional<SwayWindow> FindInSway(NestedWlroots& sway) {
  const CommandResult found = RunCommand(
      "swaymsg -s " + Quoted(sway.IpcSocket()) + " -t get_tree | jq -r " +
          Quoted(
              "first(.. | objects | select(.app_id? == \"mandelbrot-viewer\" and .visible)) | "
              "\"\\(.rect.x + .window_rect.x) \\(.rect.y + .window_rect.y) "
              "\\(.window_rect.width) \\(.window_rect.height) \\(.type) \\(.deco_rect.height)\""),
      30);
  std::istringstream fields(found.Output);
  SwayWindow shown;
  std::string type;
  if (!(fields >> shown.X >> shown.Y >> shown.Width >> shown.Height >> type >>
        shown.TitleBarHeight))
    return std::nullopt;
  shown.Floats = type == "floating_con";
  return shown;
}
