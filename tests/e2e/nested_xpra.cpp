#include "nested_xpra.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "e2e_checks.h"

namespace {

constexpr const char* XpraPath = "/usr/bin/xpra";

// What neither side needs here and would only slow it down or fill its log: sound (a helper
// process of its own), a session bus, the shared-memory transport (wants /run/user), mDNS.
const std::vector<std::string> Without = {
    "--speaker=disabled", "--microphone=disabled", "--webcam=no", "--notifications=no",
    "--mdns=no",          "--dbus-proxy=no",       "--mmap=no"};

std::vector<std::string> XpraCommand(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), XpraPath);
  arguments.insert(arguments.end(), Without.begin(), Without.end());
  return arguments;
}

// Waits until the client's log (its standard output) says it attached, or it ends, or the time
// runs out.
bool WaitForAttachment(ViewerProcess& client, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (client.Running() && std::chrono::steady_clock::now() < deadline) {
    if (client.Stdout().find("Attached to") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

bool HaveXpra() {
  return access(XpraPath, X_OK) == 0 ||
         RunCommand("apt-cache policy xpra 2>/dev/null | grep -q 'Candidate: [0-9]'", 30).Status ==
             0;
}

XpraSession::XpraSession() {
  const std::string configuration = Home.Path + "/configuration";
  std::filesystem::create_directory(configuration);
  const std::vector<std::string> environment = {"HOME=" + Home.Path,
                                                "XPRA_SYSTEM_CONF_DIRS=" + configuration,
                                                "XPRA_USER_CONF_DIRS=" + configuration};
  const std::string socket = Home.Path + "/socket";
  // --use-display: the Xvfb started here, whose display number Xvfb chose itself.
  Server = std::make_unique<ViewerProcess>(ViewerLaunch{
      .Command = XpraCommand({"start", Screen.Display, "--use-display=yes", "--daemon=no",
                              "--bind=" + socket, "--pulseaudio=no",
                              "--dbus-launch=", "--dbus-control=no", "--systemd-run=no"}),
      .Environment = environment,
      .IsMainWindow = [](auto*, WindowId) { return false; }});
  if (!WaitForSocket(*Server, socket, WaitLimit(30))) {
    ADD_FAILURE() << "the xpra server did not come up:\n" << Server->Stdout() << Server->Stderr();
    return;
  }
  Client = std::make_unique<ViewerProcess>(
      ViewerLaunch{.Command = XpraCommand({"attach", "socket://" + socket, "--tray=no"}),
                   .Environment = environment,
                   .IsMainWindow = [](auto*, WindowId) { return false; }});
  // Attached before the viewer starts, so that the viewer finds the client's Xft.dpi.
  if (!WaitForAttachment(*Client, WaitLimit(30))) {
    ADD_FAILURE() << "the xpra client did not attach:\n" << Client->Stdout() << Client->Stderr();
    return;
  }
  Display = Screen.Display;
}

XpraSession::~XpraSession() {
  for (ViewerProcess* process : {Client.get(), Server.get()}) {
    if (process == nullptr) continue;
    kill(process->Pid(), SIGTERM);
    process->WaitForExit(10);
  }
}
