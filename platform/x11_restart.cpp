// Around SDL's start on Wayland: a crash there starts the program again on X11.
#include <SDL_hints.h>
#include <errno.h>  // program_invocation_name
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video_driver.h"

namespace platform {

namespace {

// What the program is started again with after a crash: prepared beforehand, since the signal
// handler may only call what is safe there (write, execve).
std::vector<char*> RestartEnvironment;
char X11Driver[] = "SDL_VIDEODRIVER=x11";
constexpr std::array CrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
std::array<struct sigaction, CrashSignals.size()> SavedActions;

// The program's own environment, its SDL_VIDEODRIVER replaced by x11.
void PrepareRestartEnvironment() {
  RestartEnvironment.clear();
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!std::string_view(*entry).starts_with("SDL_VIDEODRIVER="))
      RestartEnvironment.push_back(*entry);
  RestartEnvironment.push_back(X11Driver);
  RestartEnvironment.push_back(nullptr);
}

void Restart() {
  char* arguments[] = {program_invocation_name, nullptr};
  execve("/proc/self/exe", arguments, RestartEnvironment.data());
}

void RestartOnX11(int signal) {
  constexpr char message[] =
      "mandelbrot-viewer: the Wayland driver crashed as it started (a libdecor plugin?); "
      "starting again on X11\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  Restart();
  raise(signal);  // could not: the crash takes its course, the handler being reset
}

}  // namespace

void StartAgainOnX11(const std::string& reason) {
  std::fprintf(stderr, "mandelbrot-viewer: %s; starting again on X11\n", reason.c_str());
  PrepareRestartEnvironment();
  Restart();
}

X11RestartOnCrash::X11RestartOnCrash(bool programChose) {
  const char* drivers = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  Armed = programChose && drivers != nullptr && std::string_view(drivers).starts_with("wayland");
  if (!Armed) return;
  PrepareRestartEnvironment();
  struct sigaction restart {};
  restart.sa_handler = RestartOnX11;
  // Not blocked in the handler, so that the program started in its place does not find it blocked.
  restart.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < CrashSignals.size(); ++i)
    sigaction(CrashSignals[i], &restart, &SavedActions[i]);
}

X11RestartOnCrash::~X11RestartOnCrash() {
  if (!Armed) return;
  for (std::size_t i = 0; i < CrashSignals.size(); ++i)
    sigaction(CrashSignals[i], &SavedActions[i], nullptr);
  RestartEnvironment.clear();
}

}  // namespace platform
