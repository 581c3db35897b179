/*
 * Starts real window managers on the test's X display and waits until they can be used. i3 counts
 * as ready when its IPC socket exists, the others when the root window names a check window. A
 * program that cannot run here leaves a reason in Skip and Process empty, so a test looks at Skip
 * before it touches Process. A manager that does not come up is recorded as a test failure, but
 * the constructor still returns.
 */
#include "x11_window_managers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

I3::I3() {
  // The stream is a temporary, so the file is flushed and closed before i3 starts and reads it.
  std::ofstream(Config) << "font pango:monospace 8\nipc-socket " << Folder.Path << "/ipc\n";
  Process.emplace(ViewerLaunch{.Command = {"i3", "-c", Config}});
  EXPECT_TRUE(Eventually([&] {
    return RunCommand("test -S " + Quoted(Folder.Path + "/ipc")).Status == 0;
  })) << Process->Stderr();
}

std::string I3::Message(const std::string& arguments, const std::string& filter) {
  // The arguments reach the shell unquoted and split into words there; a caller quotes what must
  // stay one word.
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
  // A space or the line's end must follow the option, so --x11 does not match a longer name that
  // begins with it.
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

namespace {

// The text with the folder's path in place of every {home}.
std::string InHome(std::string text, const std::string& home) {
  const std::string mark = "{home}";
  // The search resumes where the path was put in, so the path must not contain the mark itself.
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
    text.replace(at, mark.size(), home);
  return text;
}

}  // namespace

X11WindowManager::X11WindowManager(const Setup& setup) {
  const std::string& program = setup.Command.front();
  if (RunCommand("command -v " + Quoted(program) + " >/dev/null").Status != 0) {
    Skip = "this release has no package " + setup.Package + " (no " + program + ")";
    return;
  }
  if (!setup.ConfigFile.empty()) {
    const std::filesystem::path file = Home.Path + "/" + setup.ConfigFile;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << setup.ConfigText;
    std::filesystem::permissions(file, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
  }
  std::vector<std::string> command;
  for (const std::string& word : setup.Command) command.push_back(InHome(word, Home.Path));
  const std::string ready = InHome(setup.Ready, Home.Path);
  Process.emplace(ViewerLaunch{
      .Command = command,
      .Environment = {"HOME=" + Home.Path, "XDG_CONFIG_HOME=" + Home.Path + "/.config",
                      "XDG_CACHE_HOME=" + Home.Path + "/.cache", "XDG_RUNTIME_DIR=" + Home.Path}});
  // The readiness command runs only in a pass that has already found the check window.
  EXPECT_TRUE(Eventually([&] {
    return ManagesTheScreen() &&
           (ready.empty() || RunCommand(ready + " >/dev/null 2>&1").Status == 0);
  })) << program
      << " did not come up: " << Process->Stderr();
}
