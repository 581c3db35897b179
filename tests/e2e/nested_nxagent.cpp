#include "nested_nxagent.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr const char* NxAgentPath = "/usr/bin/nxagent";

// nxagent takes the number it is given (it has no -displayfd): one whose lock file and socket are
// absent, from a range Xvfb's own choice (the lowest free number) does not reach in a test run.
int FreeDisplayNumber(int after) {
  for (int number = after + 1;; ++number)
    if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) != 0 &&
        access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) != 0)
      return number;
}

}  // namespace

bool HaveNxAgent() { return access(NxAgentPath, X_OK) == 0; }

NestedNxAgent::NestedNxAgent() {
  // Another run may take the same number between the check and nxagent's start: then the next.
  for (int number = FreeDisplayNumber(300 + getpid() % 200), attempt = 0; attempt < 5;
       number = FreeDisplayNumber(number), ++attempt) {
    const std::string display = ":" + std::to_string(number);
    // -R: rootless; -norootlessexit: it stays up between viewers; -noreset as for Xvfb.
    Process = std::make_unique<ViewerProcess>(
        ViewerLaunch{.Command = {NxAgentPath, "-ac", "-nolisten", "tcp", "-R", "-norootlessexit",
                                 "-noreset", display},
                     .Environment = {"HOME=" + Home.Path}});
    if (WaitForSocket(*Process, "/tmp/.X11-unix/X" + std::to_string(number), 20)) {
      Display = display;
      return;
    }
  }
  ADD_FAILURE() << "nxagent did not come up:\n" << Process->Stderr();
}

NestedNxAgent::~NestedNxAgent() {
  kill(Process->Pid(), SIGTERM);
  Process->WaitForExit(10);
}
