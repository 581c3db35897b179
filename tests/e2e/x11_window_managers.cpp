#include "x11_window_managers.h"

#include <gtest/gtest.h>

#include <fstream>

I3::I3() {
  std::ofstream(Config) << "font pango:monospace 8\nipc-socket " << Folder.Path << "/ipc\n";
  Process.emplace(ViewerLaunch{.Command = {"i3", "-c", Config}});
  EXPECT_TRUE(Eventually([&] {
    return RunCommand("test -S " + Quoted(Folder.Path + "/ipc")).Status == 0;
  })) << Process->Stderr();
}

std::string I3::Message(const std::string& arguments, const std::string& filter) {
  const CommandResult result =
      RunCommand("i3-msg -s " + Quoted(Folder.Path + "/ipc") + " " + arguments +
                     (filter.empty() ? "" : " | jq -r " + Quoted(filter)),
                 30);
  EXPECT_EQ(result.Status, 0) << arguments << ": " << result.Output;
  return result.Output;
}

namespace {

// A window manager that follows the EWMH names its check window on the root window.
bool ManagesTheScreen() {
  return RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'")
             .Status == 0;
}

}  // namespace

bool MutterOffers(const std::string& option) {
  return RunCommand("mutter --help 2>&1 | grep -qE -- " + Quoted("^ *" + option + "( |$)"), 30)
             .Status == 0;
}

MutterOnX11::MutterOnX11() {
  if (!MutterOffers("--x11")) {
    Skip = "this mutter has no X11 mode (no --x11 in mutter --help; mutter 49 dropped it)";
    return;
  }
  Process.emplace(ViewerLaunch{
      .Command = {"dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"},
      .Environment = {"HOME=" + Home.Path, "XDG_RUNTIME_DIR=" + Home.Path,
                      "XDG_CONFIG_HOME=" + Home.Path + "/config"}});
  EXPECT_TRUE(Eventually(ManagesTheScreen)) << "mutter did not come up: " << Process->Stderr();
}
