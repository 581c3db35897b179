#include "platform/ending_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

namespace platform {

namespace {

// Where the kernel lists the children of the program's main thread, whose id is the process's.
char ChildrenList[64] = "";

// SIGTERM to those children (SDL's message box, zenity). Only async-signal-safe calls: it runs in
// a signal handler.
void EndChildren() {
  const int list = open(ChildrenList, O_RDONLY | O_CLOEXEC);
  if (list < 0) return;
  char buffer[512];
  const ssize_t length = read(list, buffer, sizeof buffer);
  close(list);
  pid_t child = 0;
  for (ssize_t i = 0; i < length; ++i) {
    if (buffer[i] >= '0' && buffer[i] <= '9') {
      child = child * 10 + (buffer[i] - '0');
    } else if (child > 0) {
      kill(child, SIGTERM);
      child = 0;
    }
  }
}

void EndBySignal(int signal) {
  EndChildren();
  std::signal(signal, SIG_DFL);
  raise(signal);
}

}  // namespace

void EndOnSignals() {
  std::snprintf(ChildrenList, sizeof ChildrenList, "/proc/self/task/%d/children",
                static_cast<int>(getpid()));
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction ending {};
    ending.sa_handler = EndBySignal;
    sigemptyset(&ending.sa_mask);
    sigaction(signal, &ending, nullptr);
  }
}

}  // namespace platform
