#include "nested_weston.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

namespace {

// Writes Weston's configuration: an output for each scale, the last one for the viewer. The kiosk
// shell puts a program on the output that lists its app id.
std::string WriteConfiguration(const std::string& folder, const std::vector<int>& scales) {
  const std::string config = folder + "/weston.ini";
  std::ofstream file(config);
  for (std::size_t i = 0; i < scales.size(); ++i)
    file << "[output]\nname=X" << i + 1 << "\nmode=800x600\nscale=" << scales[i] << "\n"
         << (i + 1 == scales.size() ? "app-ids=mandelbrot-viewer\n" : "");
  return config;
}

}  // namespace

NestedWeston::NestedWeston(const std::vector<int>& scales)
    : Scale(scales.back()),
      // Started and recognised by its output window like a viewer.
      Process(ViewerLaunch{
          .Command = {WESTON_PATH, "--backend=x11-backend.so", "--use-pixman",
                      "--shell=kiosk-shell.so", "--socket=" + Socket,
                      "--output-count=" + std::to_string(scales.size()),
                      "--config=" + WriteConfiguration(Runtime.Path, scales), "--idle-time=0"},
          .Environment = {"XDG_RUNTIME_DIR=" + Runtime.Path, "WAYLAND_DISPLAY="},
          .IsMainWindow =
              WindowOfClass("Weston Compositor", 800 * scales.back(), 600 * scales.back())}) {
  Output = Process.WaitForWindow();
  EXPECT_NE(Output, 0u) << Process.Stderr();
  EXPECT_TRUE(WaitForSocket(Process, Runtime.Path + "/" + Socket, 20)) << Process.Stderr();
  if (Output == 0) return;
  // Weston takes no keyboard focus of its own, and an X viewer run earlier on this server leaves
  // the focus on no window at all; a window manager would give it to Weston.
  Xdotool("windowfocus --sync " + std::to_string(Output));
  // Weston's X backend follows the pointer by its moves from where it entered the output window.
  // A pointer that already lies over the window as it appears (the middle of the screen, under a
  // 1600 x 1200 window) has no such start, and Weston then puts it off by the first move: it
  // starts outside.
  PointAt(Output, 800 * Scale + 10, 600 * Scale + 10);
}

std::vector<std::string> NestedWeston::SessionEnvironment() const {
  return {"WAYLAND_DISPLAY=" + Socket, "XDG_RUNTIME_DIR=" + Runtime.Path, "DISPLAY="};
}

void NestedWeston::ExpectACleanStop() {
  kill(Process.Pid(), SIGTERM);
  EXPECT_EQ(Process.WaitForExit(), 0) << Process.Stderr();
}
