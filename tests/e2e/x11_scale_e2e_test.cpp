// The built viewer on X11 desktops that scale windows (Xfce, MATE, Cinnamon, KDE on X11). Such a
// desktop says its scale through the Xft.dpi resource, which xrdb loads, through its settings
// manager's Gdk/WindowScalingFactor, or through GDK_SCALE; the window must then have as many
// pixels more, all of them computed, and clicks must still zoom at points in the desktop's units.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "e2e_checks.h"
#include "settings_manager.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

struct ScaledDesktop {
  const char* Name;
  const char* Resource;      // loaded with xrdb before the viewer starts; nullptr for none
  int SettingsManagerScale;  // the settings manager's Gdk/WindowScalingFactor; 0 for none
  const char* GdkScale;      // the viewer's GDK_SCALE; nullptr for none
  double Scale;              // the window's pixels per unit that follow
  int UnitX, UnitY;          // the unit that window pixel (400, 300) lies in
};

// Every case is clicked at window pixel (400, 300).
const ScaledDesktop Desktops[] = {
    {"XftDpi192", "Xft.dpi: 192", 0, nullptr, 2, 200, 150},
    {"XftDpi144", "Xft.dpi: 144", 0, nullptr, 1.5, 266, 200},
    {"XftDpi96", "Xft.dpi: 96", 0, nullptr, 1, 400, 300},
    {"GdkScale2", nullptr, 0, "2", 2, 200, 150},
    {"SettingsManagerScale2", nullptr, 2, nullptr, 2, 200, 150},
    {"GdkScale1OverridesXftDpi192", "Xft.dpi: 192", 0, "1", 1, 400, 300},
    {"NegativeXftDpi", "Xft.dpi: -5", 0, nullptr, 1, 400, 300},
    {"NonsenseGdkScale", nullptr, 0, "x", 1, 400, 300},
};

// Failures name the case, not its bytes.
void PrintTo(const ScaledDesktop& desktop, std::ostream* out) { *out << desktop.Name; }

class ScaledX11Desktop : public testing::TestWithParam<ScaledDesktop> {};

TEST_P(ScaledX11Desktop, EveryPixelIsComputedClicksZoomAtTheirUnitAndEscapeEndsWithZero) {
  const ScaledDesktop& desktop = GetParam();
  // A server of the case's own, so that no resource or settings manager outlives the case; large
  // enough for a 1600 x 1200 window to lie wholly on screen.
  PrivateXServer server("2048x1536x24");
  const DisplayOverride lookThere(server.Display);
  if (desktop.Resource != nullptr) {
    const std::string load = "echo " + Quoted(desktop.Resource) + " | " XRDB_PATH " -nocpp -merge";
    ASSERT_EQ(RunCommand(load, 30).Status, 0) << load;
  }
  std::optional<SettingsManager> manager;
  if (desktop.SettingsManagerScale != 0) manager.emplace(desktop.SettingsManagerScale);

  ViewerProcess viewer(ViewerLaunch{
      .Environment = {std::string("GDK_SCALE=") + (desktop.GdkScale ? desktop.GdkScale : "")}});
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << viewer.Stderr();
  const std::pair<int, int> pixels(static_cast<int>(std::lround(800 * desktop.Scale)),
                                   static_cast<int>(std::lround(600 * desktop.Scale)));
  EXPECT_EQ(WindowSize(window), pixels);

  ExpectReadyForInput(window, desktop.Scale);
  ExpectAClickAtPixelToZoomAt({window, desktop.Scale}, TMandelBrotSet(), 1, 400, 300, desktop.UnitX,
                              desktop.UnitY);
  ExpectEscapeToEndIt(viewer, window);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScaledX11Desktop, testing::ValuesIn(Desktops),
                         [](const auto& desktop) { return std::string(desktop.param.Name); });

}  // namespace
