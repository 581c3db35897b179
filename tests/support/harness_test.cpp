// The end-to-end harness itself: what it leaves behind and what it survives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "shell.h"
#include "viewer_process.h"

// After gtest, whose names Xlib's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Whether pid names a process that has not ended (a zombie has ended).
bool Alive(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name, state;
  return stat >> pidField >> name >> state && state != "Z";
}

TEST(Harness, KillsWhatTheViewerLeftInItsGroup) {
  int helper = 0;
  {
    // The leader ends at once; the helper it started lives on in its group, as a message box
    // process would.
    ViewerProcess process(ViewerLaunch{.Command = {"sh", "-c", "sleep 1000 & echo $!"}});
    ASSERT_EQ(process.WaitForExit(), 0);
    helper = std::stoi(process.Stdout());
    ASSERT_TRUE(Alive(helper));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Alive(helper) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(Alive(helper));
}

// Waits up to ten seconds for the process to end.
bool EndsSoon(int pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Alive(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !Alive(pid);
}

TEST(Harness, ATestBinaryKilledOutrightTakesItsViewerAndXServerWithIt) {
  int pids[2] = {0, 0};
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  // A stand-in for a test binary that CTest kills at its time limit: no destructor runs.
  const pid_t binary = fork();
  if (binary == 0) {
    ViewerProcess viewer(ViewerLaunch{.Command = {"sleep", "1000"}});
    PrivateXServer server;
    const int started[2] = {viewer.Pid(), server.Pid()};
    if (write(channel[1], started, sizeof started) != sizeof started) _exit(1);
    pause();
  }
  close(channel[1]);
  const bool reported = read(channel[0], pids, sizeof pids) == sizeof pids;
  close(channel[0]);
  kill(binary, SIGKILL);
  waitpid(binary, nullptr, 0);
  ASSERT_TRUE(reported);
  EXPECT_TRUE(EndsSoon(pids[0])) << "the viewer outlived the test binary";
  EXPECT_TRUE(EndsSoon(pids[1])) << "the X server outlived the test binary";
}

TEST(Harness, AWindowThatIsGoneIsNoError) {
  // Xlib's default handler would end the test binary here.
  const WindowId gone = [] {
    const PlainWindow window(0, 0, 10, 10);
    return window.Id();
  }();
  // The server destroys it once it has seen the connection close.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::pair<int, int> size = WindowSize(gone);
  while (size != std::make_pair(0, 0) && std::chrono::steady_clock::now() < deadline)
    size = WindowSize(gone);
  EXPECT_EQ(size, std::make_pair(0, 0));
}

// A viewer without OpenGL maps its window, titled as the box is, and destroys it before it shows
// the box: the window, destroyed whenever the test happens to look, is never taken for the box.
TEST(Harness, AViewerWindowDestroyedWhileLookedAtIsNeverTakenForTheMessageBox) {
  const std::string title = "Mandelbrot Viewer";
  std::atomic<bool> stop = false;
  // The window made last, and the one the test has begun to look at: each is destroyed as the test
  // looks, so that the destruction lands anywhere in the look.
  std::atomic<Window> latest = 0, lookedAt = 0;
  std::thread viewerWindows([&] {
    Display* x = XOpenDisplay(nullptr);
    const long pid = getpid();
    while (!stop) {
      const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
      XChangeProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
      XStoreName(x, window, title.c_str());
      XMapWindow(x, window);
      XSync(x, False);
      latest = window;
      while (lookedAt != window && !stop) std::this_thread::yield();
      XDestroyWindow(x, window);
      XSync(x, False);
    }
    XCloseDisplay(x);
  });
  const auto isBox = MessageBoxTitled(title);
  // A window gone while it is read is no error, as in the harness's own connections.
  const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* x = XOpenDisplay(nullptr);
  constexpr int Looks = 500;
  int taken = 0;
  for (int look = 0; look < Looks; ++look) {
    const Window window = latest;
    lookedAt = window;
    if (isBox(x, window)) ++taken;
  }
  stop = true;
  viewerWindows.join();
  XCloseDisplay(x);
  XSetErrorHandler(previous);
  EXPECT_EQ(taken, 0) << "of " << Looks << " looks";
}

TEST(Harness, QuotedTextReachesACommandAsOneWordUnchanged) {
  for (const std::string text : {"plain", "two words", "it's", "$HOME `id` \\ \"*\"", ""})
    EXPECT_EQ(RunCommand("printf '%s|' " + Quoted(text)).Output, text + "|") << text;
}

}  // namespace
