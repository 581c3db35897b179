#include "nested_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

#include "x11_window_managers.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int OutputWidth = 960, OutputHeight = 720;  // in the desktop's units

// Waits until ready() holds, the process ends or the time runs out; whether ready() held.
template <typename Ready>
bool WaitFor(ViewerProcess& process, double seconds, Ready ready) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (process.Running() && Clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The scale as a command-line argument: 2, 1.25.
std::string ScaleText(double scale) {
  std::ostringstream text;
  text << scale;
  return text.str();
}

int Scaled(int units, double scale) { return static_cast<int>(std::lround(units * scale)); }

// KWin 6's saved configuration of its nested output, X11-0: the mode (the output window's size in
// pixels) and the scale, the one setup that enables it.
std::string KwinOutputConfiguration(double scale) {
  std::ostringstream json;
  json << R"([{"name": "outputs", "data": [{"connectorName": "X11-0", "mode": {"width": )"
       << Scaled(OutputWidth, scale) << R"(, "height": )" << Scaled(OutputHeight, scale)
       << R"(, "refreshRate": 60000}, "scale": )" << scale << R"(, "transform": "Normal"}]},
{"name": "setups", "data": [{"lidClosed": false, "outputs": [{"enabled": true, "outputIndex": 0,
"position": {"x": 0, "y": 0}, "priority": 0}]}]}])";
  return json.str();
}

}  // namespace

NestedDesktop::NestedDesktop(TwoMonitors) : Scale(1), SecondScale(2) {
  std::filesystem::create_directory(Runtime);
  std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all);
  StartMutter(2);
  if (Output == 0 && Failure.empty() && Skip.empty())
    Failure = "its output window did not appear: " + Process->Stderr();
  if (Output == 0) return;
  Focus(Output);
  const auto [width, height] = WindowSize(Output);
  PointAt(Output, width + 10, height + 10);
}

NestedDesktop::NestedDesktop(Kind kind, double scale) : Scale(scale) {
  std::filesystem::create_directory(Runtime);
  std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all);
  if (kind == Gnome)
    StartMutter();
  else if (kind == Kde)
    StartKwin();
  else
    StartLabwc();
  if (!Skip.empty() || !Failure.empty()) return;
  if (Output == 0) {
    Failure = "its output window did not appear: " + (Process ? Process->Stderr() : "");
    return;
  }
  // The compositor gets keyboard input through its output window, as from a window manager.
  Focus(Output);
  // As Weston's, mutter's X backend follows the pointer from where it entered the output window:
  // it must start outside (seen: clicks that zoomed at another point than the one clicked).
  const auto [width, height] = WindowSize(Output);
  PointAt(Output, width + 10, height + 10);
}

double NestedDesktop::ShownScale() const {
  if (Devkit) return Scale;
  return static_cast<double>(WindowSize(Output).first) / OutputWidth;
}

std::string NestedDesktop::Installed(const char* program) {
  const CommandResult where = RunCommand(std::string("command -v ") + program, 30);
  if (where.Status == 0) return Lines(where.Output).at(0);
  (std::getenv("CI") != nullptr ? Failure : Skip) = std::string(program) + " is not installed";
  return "";
}

std::vector<std::string> NestedDesktop::SessionEnvironment() const {
  if (Wlroots) return Wlroots->SessionEnvironment();
  std::vector<std::string> environment = {"HOME=" + Home.Path, "XDG_RUNTIME_DIR=" + Runtime,
                                          "XDG_CONFIG_HOME=" + Home.Path + "/config",
                                          "WAYLAND_DISPLAY=" + Socket, "SDL_VIDEODRIVER="};
  environment.insert(environment.end(), XWayland.begin(), XWayland.end());
  return environment;
}

// mutter names its XWayland display in its log and keeps the display's key beside its socket.
// mutter 49 and later cannot nest in an X server (no --nested): there the session runs as
// mutter's devkit, a headless mutter whose virtual monitor mutter-devkit shows in a window of the X
// server through PipeWire (WirePlumber links the stream), sending that window's input back.
void NestedDesktop::StartMutter(int monitors) {
  const std::string mutter = Installed("mutter");
  if (mutter.empty()) return;
  Devkit = !MutterOffers("--nested");
  if (Devkit && !MutterOffers("--devkit")) {
    Skip = "this mutter offers neither --nested nor --devkit in mutter --help";
    return;
  }
  if (Devkit && monitors > 1) {
    Skip =
        "this mutter runs nested only as its devkit (no --nested in mutter --help), whose "
        "window shows one monitor";
    return;
  }
  // mutter 44 brought the fractional-scale protocol; before it a window draws at the next whole
  // scale and mutter shrinks it (seen on mutter 43 at 1.5: a 1600 x 1200 buffer at scale 2).
  std::smatch version;
  const std::string said = RunCommand(mutter + " --version").Output;
  if (Scale != std::round(Scale) &&
      std::regex_search(said, version, std::regex("mutter ([0-9]+)")) &&
      std::stoi(version[1]) < 44) {
    Skip = "mutter " + version[1].str() +
           " has no fractional-scale protocol: the viewer would draw at scale 2 and be shrunk";
    return;
  }
  const int width = Scaled(OutputWidth, monitors == 1 ? Scale : SecondScale);
  const int height = Scaled(OutputHeight, monitors == 1 ? Scale : SecondScale);
  std::vector<std::string> environment = {"HOME=" + Home.Path, "XDG_RUNTIME_DIR=" + Runtime,
                                          "XDG_CONFIG_HOME=" + Home.Path + "/config",
                                          "WAYLAND_DISPLAY="};
  // A fractional scale needs this feature, which a user turns on with gsettings.
  if (Scale != std::round(Scale))
    environment.push_back("MUTTER_DEBUG_EXPERIMENTAL_FEATURES=scale-monitor-framebuffer");
  if (Devkit) {
    const std::string bus = Home.Path + "/bus";
    // mutter that finds no PipeWire at its start shows no monitor: it comes once PipeWire's
    // socket is there (up to ten seconds).
    Process.emplace(ViewerLaunch{
        .Command = {"dbus-run-session", "--", "sh", "-c",
                    "echo \"$DBUS_SESSION_BUS_ADDRESS\" >" + Quoted(bus) +
                        " && pipewire & for _ in $(seq 200); do"
                        " [ -S \"$XDG_RUNTIME_DIR/pipewire-0\" ] && break;"
                        " sleep 0.05; done; wireplumber & exec " +
                        Quoted(mutter) + " --wayland --devkit --wayland-display=" + Socket},
        .Environment = environment,
        .IsMainWindow = WindowTitled("Mutter Development Kit")});
    Output = Process->WaitForWindow(WaitLimit(60));
    if (Output == 0) return;
    if (!ShowDevkitMonitor(bus, width, height)) return;
  } else {
    environment.insert(
        environment.end(),
        {"MUTTER_DEBUG_DUMMY_MODE_SPECS=" + std::to_string(width) + "x" + std::to_string(height),
         "MUTTER_DEBUG_DUMMY_MONITOR_SCALES=" +
             (monitors == 1 ? ScaleText(Scale) : ScaleText(Scale) + "," + ScaleText(SecondScale)),
         "MUTTER_DEBUG_NUM_DUMMY_MONITORS=" + std::to_string(monitors)});
    // The output window is as large as the mode at a whole scale, and as the desktop's units at
    // a fractional one (seen: 1200 x 900 for a 1800 x 1350 mode at 1.5).
    Process.emplace(ViewerLaunch{.Command = {"dbus-run-session", "--", mutter, "--nested",
                                             "--wayland", "--wayland-display=" + Socket},
                                 .Environment = environment,
                                 .IsMainWindow = WindowTitled("mutter")});
    Output = Process->WaitForWindow(WaitLimit(60));
    if (Output == 0) return;
  }
  const std::regex announced("Using public X11 display (:[0-9]+)");
  std::smatch display;
  const bool named = WaitFor(*Process, WaitLimit(60), [&] {
    const std::string log = Process->Stderr();
    return std::regex_search(log, display, announced);
  });
  if (!named) {
    Failure = "mutter named no XWayland display: " + Process->Stderr();
    return;
  }
  for (const auto& entry : std::filesystem::directory_iterator(Runtime))
    if (entry.path().filename().string().starts_with(".mutter-Xwaylandauth"))
      XWayland = {"DISPLAY=" + display[1].str(), "XAUTHORITY=" + entry.path().string()};
}

// The devkit's virtual monitor takes the size of its place in the devkit's window, and the scale
// that mutter's display configuration (gdctl) gives it, as in a user's settings.
bool NestedDesktop::ShowDevkitMonitor(const std::string& bus, int width, int height) {
  std::smatch added;
  if (!WaitFor(*Process, WaitLimit(60), [&] {
        const std::string log = Process->Stderr();
        return std::regex_search(log, added, std::regex("Added virtual monitor ([^ \\n]+)"));
      })) {
    Failure = "mutter's devkit added no monitor: " + Process->Stderr();
    return false;
  }
  const std::string connector = added[1].str();
  SessionBus = "DBUS_SESSION_BUS_ADDRESS=" + Lines(ReadFile(bus)).at(0);
  const auto gdctl = [&](const std::string& arguments) {
    return RunCommand("env " + Quoted(SessionBus) + " gdctl " + arguments + " 2>&1", 30);
  };
  const auto mode = [&] {
    std::smatch size;
    const std::string shown = gdctl("show").Output;
    if (!std::regex_search(shown, size, std::regex("([0-9]+)x([0-9]+)@"))) return std::pair(0, 0);
    return std::pair(std::stoi(size[1]), std::stoi(size[2]));
  };
  const auto [monitorWidth, monitorHeight] = mode();
  const auto [windowWidth, windowHeight] = WindowSize(Output);
  Xdotool("windowsize " + std::to_string(Output) + " " +
          std::to_string(width + windowWidth - monitorWidth) + " " +
          std::to_string(height + windowHeight - monitorHeight));
  if (!WaitFor(*Process, WaitLimit(30), [&] { return mode() == std::pair(width, height); })) {
    Failure = "the devkit's monitor did not take the size " + std::to_string(width) + " x " +
              std::to_string(height) + ": " + gdctl("show").Output;
    return false;
  }
  const CommandResult scaled = gdctl("set --logical-monitor --primary --monitor " + connector +
                                     " --scale " + ScaleText(Scale));
  std::smatch scale;
  const bool taken = WaitFor(*Process, WaitLimit(30), [&] {
    const std::string shown = gdctl("show").Output;
    return std::regex_search(shown, scale, std::regex("Scale: ([0-9.]+)")) &&
           std::stod(scale[1]) == Scale;
  });
  if (!taken) Failure = "the devkit's monitor did not take the scale: " + scaled.Output;
  return taken;
}

// KWin runs the session's program with the session's environment, which that program writes down.
// Its installed binary carries a file capability that a container may not grant: a plain copy runs.
void NestedDesktop::StartKwin() {
  const std::string kwin = Installed("kwin_wayland");
  if (kwin.empty()) return;
  const std::string copy = Home.Path + "/kwin_wayland", session = Home.Path + "/session";
  const std::string written = Home.Path + "/session.env";
  std::filesystem::copy_file(kwin, copy);
  // KWin 6 sizes its nested output's window by --scale but gives an output without a physical
  // size the scale 1 (seen: an 800 x 600 pixel viewer in a 1920 x 1440 window), unless its saved
  // configuration names the output with another; KWin 5 takes --scale and ignores the file.
  std::filesystem::create_directories(Home.Path + "/config");
  std::ofstream(Home.Path + "/config/kwinoutputconfig.json") << KwinOutputConfiguration(Scale);
  std::ofstream(session) << "#!/bin/sh\nenv >" << written << ".new && mv " << written << ".new "
                         << written << "\nexec sleep 100000\n";
  std::filesystem::permissions(session, std::filesystem::perms::owner_all);
  Process.emplace(ViewerLaunch{
      .Command = {"dbus-run-session", "--", copy, "--x11-display", std::getenv("DISPLAY"),
                  "--socket", Socket, "--xwayland", "--width", std::to_string(OutputWidth),
                  "--height", std::to_string(OutputHeight), "--scale", ScaleText(Scale),
                  "--exit-with-session", session},
      // The touch test's client, which has no menu entry to list it, may use fake input.
      .Environment = {"HOME=" + Home.Path, "XDG_RUNTIME_DIR=" + Runtime,
                      "XDG_CONFIG_HOME=" + Home.Path + "/config",
                      "WAYLAND_DISPLAY=", "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1"},
      .IsMainWindow = WindowTitled("KDE Wayland Compositor", Scaled(OutputWidth, Scale),
                                   Scaled(OutputHeight, Scale))});
  Output = Process->WaitForWindow(WaitLimit(60));
  if (Output == 0) return;
  if (!WaitFor(*Process, WaitLimit(60), [&] { return std::filesystem::exists(written); })) {
    Failure = "KWin did not start its session: " + Process->Stderr();
    return;
  }
  for (const std::string& line : Lines(ReadFile(written)))
    if (line.starts_with("DISPLAY=") || line.starts_with("XAUTHORITY="))
      XWayland.push_back(line);
    else if (line.starts_with("DBUS_SESSION_BUS_ADDRESS="))
      SessionBus = line;
}

// KWin's scripting interface loads a script from a file by a name of its own, and starts the
// scripts it has loaded.
void NestedDesktop::RunKwinScript(const std::string& script) {
  const std::string name = "viewer-test-" + std::to_string(++Scripts);
  const std::string file = Home.Path + "/" + name + ".js";
  std::ofstream(file) << script;
  const std::string call = "env " + Quoted(SessionBus) +
                           " gdbus call --session --dest org.kde.KWin --object-path /Scripting "
                           "--method org.kde.kwin.Scripting.";
  for (const std::string& method :
       {"loadScript " + Quoted(file) + " " + name, std::string("start")}) {
    const CommandResult result = RunCommand(call + method + " 2>&1", 30);
    EXPECT_EQ(result.Status, 0) << method << ": " << result.Output;
  }
}

// Debian 12 has no labwc: there the session cannot run, CI or not.
void NestedDesktop::StartLabwc() {
  if (RunCommand("command -v labwc >/dev/null || apt-cache show labwc >/dev/null 2>&1", 30)
          .Status) {
    Skip = "this release has no labwc package (Debian 12 has none)";
    return;
  }
  if (Installed("labwc").empty()) return;
  Wlroots.emplace(NestedWlroots::Labwc, Scaled(OutputWidth, Scale), Scaled(OutputHeight, Scale),
                  Scale);
  if (testing::Test::HasFatalFailure()) Failure = "labwc did not start: see above";
  Output = Wlroots->Output;
}

namespace {

bool Near(const Rgb& a, const Rgb& b, int steps) {
  return std::abs(a.R - b.R) <= steps && std::abs(a.G - b.G) <= steps &&
         std::abs(a.B - b.B) <= steps;
}

// How many of the reference's grid points differ at the offset, counting up to limit.
int Misses(const Image& grab, int grabWidth, const Image& reference, int width, int height, int x,
           int y, int grid, int limit) {
  int misses = 0;
  for (int j = 0; j < grid * 3 / 4 && misses < limit; ++j)
    for (int i = 0; i < grid && misses < limit; ++i) {
      const int u = (2 * i + 1) * width / (2 * grid), v = (2 * j + 1) * height / (grid * 3 / 2);
      if (!Near(grab[(y + v) * grabWidth + x + u], reference[v * width + u], 1)) ++misses;
    }
  return misses;
}

// The offset where the grab shows the reference: found on a coarse grid of points, then the
// nearby offset that matches a fine grid best (the picture's smooth dark parts let the coarse
// grid match a few pixels off, more at scale 2).
std::optional<std::pair<int, int>> Locate(const Image& grab, int grabWidth, int grabHeight,
                                          const Image& reference, int width, int height) {
  const int reach = width / 50;
  for (int y = 0; y + height <= grabHeight; ++y)
    for (int x = 0; x + width <= grabWidth; ++x) {
      if (Misses(grab, grabWidth, reference, width, height, x, y, 16, 8) >= 8) continue;
      std::pair<int, int> best{x, y};
      int fewest = 64 * 48;
      for (int v = y; v <= std::min(y + reach, grabHeight - height); ++v)
        for (int u = std::max(0, x - reach); u <= std::min(x + reach, grabWidth - width); ++u) {
          const int misses = Misses(grab, grabWidth, reference, width, height, u, v, 64, fewest);
          if (misses < fewest) fewest = misses, best = {u, v};
        }
      return best;
    }
  return std::nullopt;
}

}  // namespace

std::optional<FramedPicture> FindFramedPicture(WindowId output, double scale, double seconds) {
  const auto [grabWidth, grabHeight] = WindowSize(output);
  const int width = Scaled(800, scale), height = Scaled(600, scale);
  const Image reference = ReferenceImage(TMandelBrotSet(), width, height);
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  // Where the previous grab showed the picture: a window that the compositor is still placing
  // (seen: mutter moving it by a title bar's height, or a pixel, after it first showed) is found
  // only once it stays put from one grab to the next.
  std::pair<int, int> before{-1, -1};
  while (true) {
    const Image grab = GrabWindow(output, grabWidth, grabHeight);
    const auto at = Locate(grab, grabWidth, grabHeight, reference, width, height);
    const bool settled = at && *at == before;
    before = at.value_or(std::pair(-1, -1));
    if (settled) {
      // The title bar: the rows above the picture (past a separating line of up to two pixels,
      // which mutter draws) of the colour there, 50 units along, past any icon and short of the
      // title and the buttons, and unlike the desktop beside the window in the same row, so that
      // a frameless window on a plain desktop is told apart. The desktop is sampled 16 units
      // to the side: past any frame border, and near enough that a shaded background (mutter's
      // darkens towards the output's edges) has not changed much.
      const auto [x, y] = *at;
      const int column = x + Scaled(50, scale), separator = 2, aside = Scaled(16, scale);
      const int desktop = x >= aside ? x - aside : std::min(x + width + aside, grabWidth - 1);
      const auto pixel = [&](int row, int col) { return grab[row * grabWidth + col]; };
      const auto framed = [&](int row) {
        return Near(pixel(row, column), pixel(y - separator - 1, column), 8) &&
               !Near(pixel(row, column), pixel(row, desktop), 8);
      };
      int bar = separator;
      while (y - bar - 1 >= 0 && framed(y - bar - 1)) ++bar;
      return FramedPicture{{output, scale, x, y}, bar > separator ? bar : 0};
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}
