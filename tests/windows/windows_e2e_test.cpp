// The Windows build (make windows) as a Windows user runs it, under Wine on the test's X server:
// Wine's OpenGL is the same Mesa driver as the Linux viewer's, so the same pictures are expected.
// One fresh Wine prefix serves the whole run.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "shell.h"
#include "viewer_process.h"
#include "warning_shader.h"

namespace {

namespace fs = std::filesystem;

const std::string Exe = WINDOWS_BUILD "/mandelbrot-viewer.exe";
const std::string Zip = WINDOWS_BUILD "/mandelbrot-viewer-" PROJECT_VERSION "-windows-x64.zip";
const std::string Probe = WINDOWS_BUILD "/tests/windows/wine_probe.exe";

// Wine starts slowly on a busy machine (a new prefix's services, then the program itself).
constexpr double WineSeconds = 120;

// Wine runs without TMPDIR: Debian's Wine 10 aborts ("free(): invalid pointer") whenever TMPDIR
// is set and /run/user/<uid> does not exist, as for root on a new machine, because the code that
// picks its server's folder frees the variable's value. Without TMPDIR that folder is named in
// the prefix, which keeps it in the prefix's own temporary folder (see WinePrefix).
const std::string Wine = "env -u TMPDIR " WINE64;
const std::string WineServer = "env -u TMPDIR " WINESERVER;

const std::vector<std::string> ShaderlessDriver = {
    "MESA_GL_VERSION_OVERRIDE=1.5", "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_shader"};

class WinePrefix : public testing::Environment {
 public:
  void SetUp() override {
    Folder.emplace("wine-prefix");
    setenv("WINEPREFIX", Folder->Path.c_str(), 1);
    KeepServerFolderInPrefix();
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);  // no Mono or Gecko install prompts
    setenv("WINEDEBUG", "-all", 1);
    // A server that lingers a few seconds after its last program, so that it stays up between the
    // cases, yet ends by itself when the test binary was killed and its programs with it.
    ASSERT_EQ(RunCommand(WineServer + " --persistent=5", 60).Status, 0);
    // Made once here, so that no case's time limit includes it.
    ASSERT_EQ(RunCommand(Wine + " wineboot -i", 600).Status, 0);
  }
  void TearDown() override {
    // The server saves the prefix's registry as it exits: wait for that before the folder goes.
    RunCommand(WineServer + " -k; " + WineServer + " -w", 60);
    Folder.reset();
  }

  // Debian's Wine keeps the folder of its server's socket in /run/user/<uid>/wine where that
  // exists and otherwise in the folder that the prefix's "wineserver" file names, relative to
  // TMPDIR or /tmp, making one in /tmp when the file is missing. Named here, it is inside the
  // prefix's folder and goes with it, after an interrupted run too.
  void KeepServerFolderInPrefix() {
    const fs::path file = Folder->Path + "/wineserver";
    std::ofstream(file) << fs::path(Folder->Path + "/server").lexically_relative("/tmp").string();
    fs::permissions(file, fs::perms::owner_read);  // Wine ignores the file with any other mode
  }

 private:
  std::optional<TemporaryFolder> Folder;
};

[[maybe_unused]] const auto* const Prefix = testing::AddGlobalTestEnvironment(new WinePrefix);

// The path as Windows programs in the prefix see it: drive Z: is the Linux root.
std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

// Wine names its X windows' class after the exe; besides the viewer's window there are 1 x 1 and
// 10 x 10 ones of its own. At a scale of 2 the viewer's window has 1600 x 1200 pixels.
ViewerLaunch UnderWine(const std::vector<std::string>& environment = {}, int scale = 1) {
  std::vector<std::string> withoutTmpdir = {"TMPDIR="};
  withoutTmpdir.insert(withoutTmpdir.end(), environment.begin(), environment.end());
  return {.Command = {WINE64, Exe},
          .Environment = withoutTmpdir,
          .IsMainWindow = WindowOfClass("mandelbrot-viewer.exe", 800 * scale, 600 * scale)};
}

// For a failure message: how the viewer whose window did not come ended, if it did.
std::string Ending(ViewerProcess& viewer) {
  const std::optional<int> status = viewer.WaitForExit(0);
  return status ? "exited with status " + std::to_string(*status) : "still running";
}

// Wine passes keys on to the window that has the X keyboard focus, which the pointer alone does
// not give it. Only once the viewer draws: a key sent as soon as its window appeared was lost now
// and then, counted before Wine activated the window and cleared with the activation.
void PressEscape(WindowId window) {
  Focus(window);
  Xdotool("key Escape");
}

// A viewer started under Wine for the test, with its window mapped.
class WineViewer : public testing::Test {
 protected:
  WineViewer() : Viewer(UnderWine()) {}
  explicit WineViewer(ViewerLaunch launch) : Viewer(std::move(launch)) {}
  void SetUp() override {
    Window = Viewer.WaitForWindow(WineSeconds);
    ASSERT_NE(Window, 0u) << Ending(Viewer) << Viewer.Stderr();
  }
  ViewerProcess Viewer;
  WindowId Window = 0;
};

TEST_F(WineViewer, ShowsTheSetZoomsAtTheClickedPointsAndEndsOnEscape) {
  ExpectTheSetZoomedByClicks(Window);
  PressEscape(Window);
  EXPECT_EQ(Viewer.WaitForExit(WineSeconds), 0);
  EXPECT_EQ(Viewer.Stdout(), "");
}

// The 200 % of Windows' display settings: the prefix's DPI at 192 for one case, back to the default
// afterwards. Wine gives a per-monitor DPI-aware program the real pixels (one that is not aware
// gets an 800 x 600 pixel window, half the size on screen, and no enlarging).
class DesktopAtScaleTwo : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Reg("add", "/t REG_DWORD /d 192"), 0);
    RestartWine();
  }
  void TearDown() override {
    Reg("delete", "");
    RestartWine();
  }
  // Wine 10 gives each display the DPI the prefix had when its server first listed the displays,
  // and keeps that list while the server runs: a new DPI counts from the next server on.
  static void RestartWine() {
    RunCommand(WineServer + " -k; " + WineServer + " -w; " + WineServer + " --persistent=5", 60);
  }
  static int Reg(const std::string& operation, const std::string& value) {
    return RunCommand(Wine + " reg " + operation + " 'HKCU\\Control Panel\\Desktop' /v LogPixels " +
                      value + " /f")
        .Status;
  }
};

// The window keeps its 800 x 600 units, with 1600 x 1200 pixels that the shader computes one by
// one; clicks zoom at points in units, as at 96 DPI.
TEST_F(DesktopAtScaleTwo, TheViewerComputesEveryPhysicalPixelAndZoomsAsAtScaleOne) {
  ViewerProcess viewer(UnderWine({}, 2));
  const WindowId window = viewer.WaitForWindow(WineSeconds);
  ASSERT_NE(window, 0u) << Ending(viewer) << viewer.Stderr();
  ExpectTheSetZoomedByClicks(window, 2);
  PressEscape(window);
  EXPECT_EQ(viewer.WaitForExit(WineSeconds), 0);
}

// "wine-10.0 (Debian ...)" gives 10.
int WineMajorVersion() {
  const std::string version = RunCommand(Wine + " --version", WineSeconds).Output;
  return version.starts_with("wine-") ? std::atoi(version.c_str() + 5) : 0;
}

// Wine 8 costs 6% of a core with a minimized viewer that goes on drawing, against 0.3% with one
// that does not: the share tells the two apart. On Wine 10 the 3.3-3.7% once measured for both was
// the viewer drawing on, as the swaps showed (Wine 10 paints minimized windows); since it stops,
// one run gave 0.0% against 5.3%, too few runs yet to hold Wine 10 to the share.
bool MinimizedShareTellsDrawing() { return WineMajorVersion() < 9; }

// Wine's trace of its OpenGL driver (WINEDEBUG=+wgl) has a line for each buffer swap, from the
// function that swaps: "0124:trace:wgl:glxdrv_wglSwapBuffers (00000000000100B4)" on Wine 8. It
// tells drawing apart on every Wine, where the CPU share cannot.
int SwapsSoFar(const ViewerProcess& viewer) {
  const std::string channel = ":trace:wgl:";
  int swaps = 0;
  for (const std::string& line : Lines(viewer.Stderr())) {
    const size_t at = line.find(channel);
    if (at == std::string::npos) continue;
    const std::string function =
        line.substr(at + channel.size(), line.find(' ', at) - at - channel.size());
    swaps += function.find("SwapBuffers") != std::string::npos ||
             function.find("swap_buffers") != std::string::npos;
  }
  return swaps;
}

// A viewer started under Wine with the trace of its buffer swaps on.
class TracedWineViewer : public WineViewer {
 protected:
  TracedWineViewer() : WineViewer(UnderWine({"WINEDEBUG=+wgl"})) {}
};

// Minimized, the viewer swaps no buffers and uses at most 3% of one core (all its threads,
// llvmpipe's too), against swaps and at least 10% seen, after one zoom into the costly interior;
// restored, it draws at once and shows the zoomed view, a click zooms where it lands and Escape
// ends it.
TEST_F(TracedWineViewer, MinimizedItDrawsNothingAndRestoredItShowsTheZoomedView) {
  ExpectReadyForInput(Window);
  const TMandelBrotSet zoomed =
      ExpectAClickAtPixelToZoomAt(Window, TMandelBrotSet(), 1, 400, 300, 400, 300);
  int swaps = SwapsSoFar(Viewer);
  const double seen = Viewer.CpuShare(3);
  const int seenSwaps = SwapsSoFar(Viewer) - swaps;
  EXPECT_GE(seen, BusyShare) << "seen";
  EXPECT_GT(seenSwaps, 0) << "seen";
  ASSERT_EQ(RunCommand(Wine + " " + Probe + " minimize 'Mandelbrot Viewer'", WineSeconds).Status,
            0);
  // Once the share has settled (HiddenShare), the viewer has long seen its window minimized.
  const double hidden = HiddenShare(Viewer);
  swaps = SwapsSoFar(Viewer);
  const double hiddenAgain = Viewer.CpuShare(2);
  const int hiddenSwaps = SwapsSoFar(Viewer) - swaps;
  EXPECT_EQ(hiddenSwaps, 0) << "minimized";
  if (MinimizedShareTellsDrawing()) {
    EXPECT_LE(hidden, IdleShare) << "minimized";
  }
  std::printf(
      "share of one core: seen %.1f%%, minimized %.1f%% and %.1f%%; swaps: seen %d in 3 s, "
      "minimized %d in 2 s\n",
      100 * seen, 100 * hidden, 100 * hiddenAgain, seenSwaps, hiddenSwaps);
  ASSERT_EQ(RunCommand(Wine + " " + Probe + " restore 'Mandelbrot Viewer'", WineSeconds).Status, 0);
  swaps = SwapsSoFar(Viewer);
  EXPECT_GE(Viewer.CpuShare(1), BusyShare) << "restored";
  EXPECT_GT(SwapsSoFar(Viewer) - swaps, 0) << "restored";
  EXPECT_GE(AgreementWith(Window, zoomed, WaitLimit(5)), MinimumAgreement) << "restored";
  ExpectAClickAtPixelToZoomAt(Window, zoomed, 1, 300, 200, 300, 200);
  PressEscape(Window);
  EXPECT_EQ(Viewer.WaitForExit(WineSeconds), 0);
}

TEST_F(WineViewer, CloseRequestEndsItWithStatusZero) {
  EXPECT_GE(AgreementWith(Window, TMandelBrotSet(), WaitLimit(20)), MinimumAgreement)
      << "the viewer runs its frame loop";
  SendCloseRequest(Window);
  EXPECT_EQ(Viewer.WaitForExit(WineSeconds), 0);
}

struct Control {
  std::string Class, Text;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The controls of the dialog box titled "Mandelbrot Viewer", as Windows knows them.
std::vector<Control> DialogControls() {
  std::vector<Control> controls;
  for (const std::string& line :
       Lines(RunCommand(Wine + " " + Probe + " dialog 'Mandelbrot Viewer'").Output)) {
    Control control;
    const size_t tab = line.find('\t'), rect = line.rfind('\t');
    control.Class = line.substr(0, tab);
    control.Text = line.substr(tab + 1, rect - tab - 1);
    std::istringstream(line.substr(rect + 1)) >> control.Left >> control.Top >> control.Right >>
        control.Bottom;
    controls.push_back(control);
  }
  return controls;
}

TEST(WindowsViewer, WithoutShadersAWarningBoxWithTheTextEndsItWithStatusZero) {
  ViewerProcess viewer(UnderWine(ShaderlessDriver));
  ASSERT_NE(viewer.WaitForWindow(WineSeconds), 0u) << Ending(viewer) << viewer.Stderr();
  ASSERT_NE(viewer.WaitForDialog(WineSeconds), 0u) << Ending(viewer) << viewer.Stderr();

  const std::vector<Control> controls = DialogControls();
  const Control* ok = nullptr;
  std::set<std::string> texts;
  for (const Control& control : controls) {
    texts.insert(control.Text);
    if (control.Class == "Button") ok = &control;
  }
  EXPECT_TRUE(texts.contains("GLSL wird nicht unterstützt.")) << testing::PrintToString(texts);
  ASSERT_NE(ok, nullptr) << "the box has an OK button";
  EXPECT_EQ(ok->Text, "OK");
  EXPECT_TRUE(viewer.Running()) << "the box waits for the user";

  // Wine's screen coordinates are the X screen's.
  Xdotool("mousemove " + std::to_string((ok->Left + ok->Right) / 2) + " " +
          std::to_string((ok->Top + ok->Bottom) / 2) + " click 1");
  EXPECT_EQ(viewer.WaitForExit(WineSeconds), 0);
  EXPECT_EQ(viewer.Stdout(), "");
}

// The viewer's fragment shader replaced by one that gives the driver a warning to report.
class ShaderWithAWarning : public testing::Test {
 protected:
  // The replacement, and the Linux viewer's report with it, once for all the tests.
  static void SetUpTestSuite() {
    Shader.emplace();
    OnLinux = ReportsUntilEscape({.Environment = Replacement()});
  }
  static void TearDownTestSuite() { Shader.reset(); }

  static std::vector<std::string> Replacement() { return Shader->Environment(); }

  // Everything the viewer wrote to its standard output, up to its exit on Escape once it drew the
  // set.
  static std::string ReportsUntilEscape(ViewerLaunch launch) {
    ViewerProcess viewer(std::move(launch));
    const WindowId window = viewer.WaitForWindow(WineSeconds);
    EXPECT_NE(window, 0u) << Ending(viewer) << viewer.Stderr();
    if (window == 0) return "";
    EXPECT_GE(AgreementWith(window, TMandelBrotSet(), WaitLimit(20)), MinimumAgreement);
    PressEscape(window);
    EXPECT_EQ(viewer.WaitForExit(WineSeconds), 0);
    return viewer.Stdout();
  }

  static inline std::optional<WarningShader> Shader;
  static inline std::string OnLinux;
};

TEST_F(ShaderWithAWarning, ReportsReachRedirectedOutputByteForByteAsOnLinux) {
  ASSERT_NE(OnLinux.find("GL_ARB_made_up_for_a_warning"), std::string::npos) << OnLinux;
  ASSERT_NE(OnLinux.find("\n\n"), std::string::npos) << "the log's own line end, then ours";

  EXPECT_EQ(ReportsUntilEscape(UnderWine(Replacement())), OnLinux);
}

TEST_F(ShaderWithAWarning, ReportsReachTheConsoleItWasStartedFrom) {
  const std::vector<std::string> rows =
      Lines(OnLinux.substr(0, OnLinux.find_last_not_of('\n') + 1));
  ASSERT_FALSE(rows.empty()) << OnLinux;

  std::string command = "env";
  for (const std::string& entry : Replacement()) command += " " + entry;
  command += " " + Wine + " " + Probe + " console '" + WindowsPath(Exe) + "' " +
             std::to_string(rows.size());
  const std::string shown = RunCommand(command).Output;
  EXPECT_EQ(Lines(shown), rows);
}

TEST(WindowsExe, IsAGuiProgramThatNeedsOnlyWindowsOwnDlls) {
  const std::string headers = RunCommand(MINGW_OBJDUMP " -p " + Exe).Output;
  EXPECT_NE(headers.find("(Windows GUI)"), std::string::npos) << "no console window of its own";

  const std::set<std::string> windowsOwn = {
      "advapi32.dll", "gdi32.dll",    "imm32.dll",    "kernel32.dll", "msvcrt.dll",
      "ole32.dll",    "oleaut32.dll", "opengl32.dll", "setupapi.dll", "shell32.dll",
      "user32.dll",   "version.dll",  "winmm.dll"};
  std::set<std::string> imported;
  const std::string marker = "DLL Name: ";
  for (std::string line : Lines(headers)) {
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    line = line.substr(at + marker.size());
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    imported.insert(line);
  }
  EXPECT_TRUE(imported.contains("opengl32.dll")) << testing::PrintToString(imported);
  for (const std::string& dll : imported) EXPECT_TRUE(windowsOwn.contains(dll)) << dll;
}

// The manifest declares per-monitor DPI awareness in both forms: Windows 10 from 1607 on reads
// dpiAwareness, older versions dpiAware.
TEST(WindowsExe, CarriesTheIconVersionInformationAndAPerMonitorDpiAwareManifest) {
  const std::vector<std::string> resources =
      Lines(RunCommand(Wine + " " + Probe + " resources '" + WindowsPath(Exe) + "'").Output);
  EXPECT_EQ(resources, (std::vector<std::string>{
                           "ProductName\tMandelbrot Viewer", "ProductVersion\t" PROJECT_VERSION,
                           "FileDescription\tMandelbrot Viewer", "Icon\t16 32 48 128",
                           "dpiAware\ttrue/pm", "dpiAwareness\tPerMonitorV2, PerMonitor"}));
}

TEST(WindowsZip, HoldsTheExeTheReadmeAndTheLicences) {
  const std::string folder = "mandelbrot-viewer-" PROJECT_VERSION "-windows-x64/";
  const std::vector<std::string> listed =
      Lines(RunCommand(CMAKE_COMMAND " -E tar tf " + Zip).Output);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            (std::set<std::string>{folder, folder + "mandelbrot-viewer.exe", folder + "README.txt",
                                   folder + "SDL2-LICENSE.txt", folder + "GLEW-LICENSE.txt"}));

  const TemporaryFolder zipFolder("unpacked-zip");
  const std::string unpacked = zipFolder.Path;
  ASSERT_EQ(RunCommand("cd " + unpacked + " && " CMAKE_COMMAND " -E tar xf " + Zip).Status, 0);
  EXPECT_EQ(ReadFile(unpacked + "/" + folder + "mandelbrot-viewer.exe"), ReadFile(Exe));
  const std::string readme = ReadFile(unpacked + "/" + folder + "README.txt");
  EXPECT_NE(readme.find("OpenGL 2.0"), std::string::npos);
  EXPECT_NE(readme.find("GLSL wird nicht unterstützt."), std::string::npos);
  EXPECT_NE(ReadFile(unpacked + "/" + folder + "SDL2-LICENSE.txt").find("Sam Lantinga"),
            std::string::npos);
  EXPECT_NE(
      ReadFile(unpacked + "/" + folder + "GLEW-LICENSE.txt").find("OpenGL Extension Wrangler"),
      std::string::npos);
}

}  // namespace
