// The deadline for a Wayland window to come up (see ArmShowDeadline).
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/video_driver.h"

namespace platform {

namespace {

std::mutex Lock;
std::condition_variable CameUp;
bool Done = false;
std::thread Watcher;

void Watch(int seconds, bool programChose) {
  std::unique_lock held(Lock);
  if (CameUp.wait_for(held, std::chrono::seconds(seconds), [] { return Done; })) return;
  const std::string reason = "the Wayland compositor did not show the window within " +
                             std::to_string(seconds) + " seconds";
  if (programChose) StartAgainOnX11(reason);
  std::fprintf(stderr, "mandelbrot-viewer: %s\n", reason.c_str());
  // The main thread is held inside SDL: no exit handler may run behind its back.
  _exit(1);
}

}  // namespace

void ArmShowDeadline(int seconds, bool programChose) {
  DisarmShowDeadline();
  Done = false;
  Watcher = std::thread(Watch, seconds, programChose);
}

void DisarmShowDeadline() {
  if (!Watcher.joinable()) return;
  {
    const std::lock_guard held(Lock);
    Done = true;
  }
  CameUp.notify_one();
  Watcher.join();
}

}  // namespace platform
