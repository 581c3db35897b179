// A libdecor plugin that crashes as it is loaded, as a broken build of one might. Each load first
// adds a line to the file that CRASHING_PLUGIN_LOADS names, so a test can tell it was loaded.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace {

[[gnu::constructor]] void CrashOnLoad() {
  if (const char* loads = std::getenv("CRASHING_PLUGIN_LOADS")) {
    constexpr char line[] = "loaded\n";
    const int file = open(loads, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    [[maybe_unused]] const ssize_t written = write(file, line, sizeof line - 1);
    close(file);
  }
  std::raise(SIGSEGV);
}

}  // namespace
