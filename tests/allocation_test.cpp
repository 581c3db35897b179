// Heap allocations on the frame loop's per-pass path: a real window, the real driver and shader,
// input through SDL's real event queue, a zoom step on every pass.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/frame_loop.h"
#include "app/graphics_setup.h"
#include "forwarding_platform.h"
#include "platform/sdl_platform.h"
#include "sdl_events.h"

namespace {

std::atomic<bool> Counting{false};
std::atomic<long> Allocations{0};

}  // namespace

// Every operator new in the process comes here, from any thread and any library. The driver's
// shader compiler allocates on the first passes; the warm-up below lets it.
void* operator new(std::size_t size) {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// GCC 12 mistakes the free of a replaced operator delete for a mismatched pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace {

// The real view, counting its zoom steps.
struct CountingView : TMandelBrotSet {
  void SetZoomRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                   std::int32_t screenW, std::int32_t screenH) override {
    ++ZoomSteps;
    TMandelBrotSet::SetZoomRect(x, y, w, h, screenW, screenH);
  }
  int ZoomSteps = 0;
};

// Before every timer wait queues a pointer move and a click, in at (300, 200) and then out at
// (600, 500), which returns to the view before; once all passes have run it queues Escape.
// Allocations count from the end of the warm-up, when the driver has built what it builds on
// first use, until the loop ends.
class ClickingDesktop : public ForwardingPlatform {
 public:
  ClickingDesktop(platform::Platform& inner, int warmUp, int passes)
      : ForwardingPlatform(inner), WarmUp(warmUp), Passes(passes) {}

  void WaitTimer() override {
    if (++Done == WarmUp) Counting = true;
    if (Done < Passes) {
      const bool in = Done % 2 == 1;
      SDL_Event move = in ? Motion(300, 200) : Motion(600, 500);
      SDL_Event click =
          ButtonDown(in ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT, move.motion.x, move.motion.y);
      SDL_PushEvent(&move);
      SDL_PushEvent(&click);
      ++Clicks;
    } else {
      SDL_Event escape = KeyDown(SDLK_ESCAPE);
      SDL_PushEvent(&escape);
    }
    Inner.WaitTimer();
  }

  const int WarmUp;
  const int Passes;
  int Done = 0;
  int Clicks = 0;
};

TEST(PerPassPath, AllocatesNothingOverHundredsOfPassesWithZooms) {
  Counting = true;
  ::operator delete(::operator new(1));
  Counting = false;
  ASSERT_EQ(Allocations.exchange(0), 1) << "the counting operator new is not the one in use";

  platform::SdlPlatform desktop;
  SetupGraphics(desktop);
  CountingView view;
  view.InitShader();
  desktop.CreateTimer(60);
  ClickingDesktop clicking(desktop, 10, 300);

  RunFrameLoop(clicking, view);
  Counting = false;

  EXPECT_EQ(Allocations.load(), 0) << "over " << clicking.Passes - clicking.WarmUp << " passes";
  EXPECT_EQ(clicking.Done, clicking.Passes) << "Escape ends the loop at the next pass";
  EXPECT_EQ(view.ZoomSteps, clicking.Clicks) << "every click zooms";
}

}  // namespace
