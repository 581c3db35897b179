// The Wayland frame watch against a small compositor of the test's own: when an unanswered frame
// request means a hidden window, and how its wait meets what SDL's pump read before it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>

#include "platform/frame_watch.h"
#include "small_compositor.h"

namespace {

class FrameWatchTest : public testing::Test {
 protected:
  FrameWatchTest() {
    static const wl_registry_listener listener = {
        .global =
            [](void* test, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
              if (std::strcmp(interface, wl_compositor_interface.name) == 0)
                static_cast<FrameWatchTest*>(test)->Compositor = static_cast<wl_compositor*>(
                    wl_registry_bind(registry, name, &wl_compositor_interface, 4));
            },
        .global_remove = [](void*, wl_registry*, uint32_t) {},
    };
    Registry = wl_display_get_registry(Display);
    wl_registry_add_listener(Registry, &listener, this);
    Exchange();
    Surface = wl_compositor_create_surface(Compositor);
    Exchange();
    Watch.Start(Display, Surface);
  }
  ~FrameWatchTest() override {
    Watch.Stop();
    wl_surface_destroy(Surface);
    wl_compositor_destroy(Compositor);
    wl_registry_destroy(Registry);
    wl_display_disconnect(Display);
  }

  // The client's requests to the compositor, and its replies back, read and dispatched as SDL's
  // pump does: the default queue's events dispatched, the watch's left on its queue.
  void Exchange() {
    wl_display_flush(Display);
    Server.Serve();
    PumpAsSdlDoes();
  }
  void PumpAsSdlDoes() {
    while (wl_display_prepare_read(Display) != 0) wl_display_dispatch_pending(Display);
    wl_display_read_events(Display);
    wl_display_dispatch_pending(Display);
  }
  // A frame as the viewer presents one, at nowMs.
  void Swap(std::uint64_t nowMs) {
    Watch.BeforeSwap();
    wl_surface_commit(Surface);
    Watch.AfterSwap(nowMs);
  }

  SmallCompositor Server;
  wl_display* Display = wl_display_connect_to_fd(Server.ClientEnd());
  wl_registry* Registry = nullptr;
  wl_compositor* Compositor = nullptr;
  wl_surface* Surface = nullptr;
  platform::FrameWatch Watch;
};

struct WaitCase {
  const char* Name;
  std::uint64_t LastSwapMs;  // the request went out with the swap at 1000 ms
  std::uint64_t NowMs;
  bool Hidden;
};

void PrintTo(const WaitCase& waitCase, std::ostream* out) { *out << waitCase.Name; }

const WaitCase WaitCases[] = {
    {"AFrameAgo", 1016, 1016, false},
    // waypipe over a link of 150 ms each way, a compositor under load: the window is seen.
    {"SlowLinksRoundTrip", 1320, 1330, false},
    {"LoadedCompositor", 1800, 1810, false},
    {"ASecondAndAFrame", 1016 + 1000, 1020 + 1000, true},
    // The compositor keeps the last buffer: it must be one swapped after the wait, the view.
    {"ASecondWithoutAFrameSince", 1990, 2100, false},
};

class FrameWatchWait : public FrameWatchTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(FrameWatchWait, CountsTheWindowHiddenOnlyAfterASecondUnansweredAndAFrameSwappedSince) {
  Swap(1000);
  Exchange();
  ASSERT_TRUE(Server.FrameRequested());
  if (GetParam().LastSwapMs > 1000) Swap(GetParam().LastSwapMs);
  EXPECT_EQ(Watch.Unanswered(GetParam().NowMs), GetParam().Hidden);
  // Answered, it is seen, however late.
  Server.AnswerFrame();
  PumpAsSdlDoes();
  ASSERT_TRUE(Watch.DispatchAnswers());
  EXPECT_FALSE(Watch.Unanswered(GetParam().NowMs + 5000));
}

INSTANTIATE_TEST_SUITE_P(Waits, FrameWatchWait, testing::ValuesIn(WaitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// SDL's pump read the answer that shows the window again before the watch waited: it must not
// wait for more news (the first frame would come up to a quarter of a second late).
TEST_F(FrameWatchTest, AnAnswerSdlReadBeforeTheWaitEndsItAtOnce) {
  Swap(1000);
  Exchange();
  Server.AnswerFrame();
  PumpAsSdlDoes();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Watch.ReadCompositorEvents());
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::milliseconds(50))
      << std::chrono::duration<double, std::milli>(waited).count() << " ms";
  EXPECT_FALSE(Watch.Unanswered(3000));
}

// The connection failed with the answer still on the watch's queue: dispatching it fails for good,
// and the wait must say so rather than try again forever.
TEST_F(FrameWatchTest, AFailedConnectionWithAnAnswerQueuedEndsTheWait) {
  Swap(1000);
  Exchange();
  Server.AnswerFrame();
  Server.FailTheConnection();
  PumpAsSdlDoes();
  ASSERT_NE(wl_display_get_error(Display), 0);
  EXPECT_FALSE(Watch.DispatchAnswers());
  EXPECT_EXIT(
      {
        alarm(2);  // a wait that never ends
        std::_Exit(Watch.ReadCompositorEvents() ? 2 : 3);
      },
      testing::ExitedWithCode(3), "");
}

}  // namespace
