// Heap allocations on the frame loop's per-pass path: a real window, the real driver and shader,
// input through SDL's real event queue, a zoom step on every pass. Every allocation of the
// process is counted, whoever makes it (see heap_count.h).
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "app/frame_loop.h"
#include "app/graphics_setup.h"
#include "forwarding_platform.h"
#include "heap_count.h"
#include "platform/sdl_platform.h"
#include "sdl_events.h"

namespace {

// Keeps the compiler from dropping an allocation whose block is never used.
void Use(void* block) { asm volatile("" : : "g"(block) : "memory"); }

// Uses the block, then frees it.
template <typename Free>
void Release(void* block, Free free) {
  Use(block);
  free(block);
}

void* AlignedBlock() {
  void* block = nullptr;
  return posix_memalign(&block, 64, 64) == 0 ? block : nullptr;
}

struct AllocatorCase {
  const char* Name;
  std::function<void()> AllocateAndFree;
  std::string Caller;
};

TEST(HeapCount, SeesEachAllocatorOnceAndNamesWhoCalledIt) {
  const std::string own = heap_count::OwnCode, sdl = "libSDL2-2.0.so.0";
  const auto deleteInt = [](void* block) { delete static_cast<int*>(block); };
  const AllocatorCase cases[] = {
      {"operator new", [&] { Release(new int(1), deleteInt); }, own},
      {"std::string through libstdc++", [] { Use(std::string(100, 'x').data()); }, own},
      {"malloc", [] { Release(std::malloc(8), std::free); }, own},
      {"calloc", [] { Release(std::calloc(2, 8), std::free); }, own},
      {"realloc", [] { Release(std::realloc(nullptr, 8), std::free); }, own},
      {"aligned_alloc", [] { Release(std::aligned_alloc(64, 64), std::free); }, own},
      {"posix_memalign", [] { Release(AlignedBlock(), std::free); }, own},
      {"strdup inside libc", [] { Release(strdup("text"), std::free); }, own},
      {"SDL_malloc", [] { Release(SDL_malloc(8), SDL_free); }, sdl},
      {"SDL_calloc", [] { Release(SDL_calloc(2, 8), SDL_free); }, sdl},
      {"SDL_realloc", [] { Release(SDL_realloc(nullptr, 8), SDL_free); }, sdl},
  };
  for (const AllocatorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    heap_count::Start();
    c.AllocateAndFree();
    heap_count::Stop();
    EXPECT_EQ(heap_count::Total(), 1);
    EXPECT_EQ(heap_count::LiveBlockChange(), 0) << "the block was freed";
    const auto callers = heap_count::ByCaller();
    EXPECT_EQ(callers.size(), 1u);
    EXPECT_EQ(callers.count(c.Caller), 1u)
        << "attributed to " << (callers.empty() ? "nobody" : callers.begin()->first);
  }

  heap_count::Start();
  void* kept = std::malloc(8);
  Use(kept);
  heap_count::Stop();
  std::free(kept);
  EXPECT_EQ(heap_count::LiveBlockChange(), 1) << "one block was still held";
}

TEST(HeapCount, CountsOtherThreads) {
  std::atomic<bool> go{false}, done{false};
  std::thread other([&] {
    while (!go) std::this_thread::yield();
    Release(std::malloc(8), std::free);
    done = true;
  });
  heap_count::Start();
  go = true;
  while (!done) std::this_thread::yield();
  heap_count::Stop();
  other.join();
  const auto threads = heap_count::ByThread();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(threads[0].Tid, gettid());
  EXPECT_EQ(threads[0].Allocations, 1);
}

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
    if (++Done == WarmUp) heap_count::Start();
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

TEST(PerPassPath, OwnCodeAllocatesNothingAndTheHeapStaysFlat) {
  platform::SdlPlatform desktop;
  SetupGraphics(desktop);
  CountingView view;
  view.InitShader();
  desktop.CreateTimer(60);
  ClickingDesktop clicking(desktop, 10, 300);

  RunFrameLoop(clicking, view);
  heap_count::Stop();

  const long passes = clicking.Passes - clicking.WarmUp;
  std::printf("%ld allocations in %ld passes, by thread:\n", heap_count::Total(), passes);
  for (const auto& thread : heap_count::ByThread())
    std::printf("  %s: %ld\n", thread.Name.c_str(), thread.Allocations);
  std::printf("by the library that asked:\n");
  const auto callers = heap_count::ByCaller();
  for (const auto& [caller, count] : callers) std::printf("  %s: %ld\n", caller.c_str(), count);
  std::printf("blocks allocated minus blocks freed: %ld\n", heap_count::LiveBlockChange());

  ASSERT_LE(heap_count::Total(), heap_count::RecordedStacks) << "some went unattributed";
  EXPECT_EQ(callers.count(heap_count::OwnCode), 0u) << "the program's own code allocated";
  // The driver and Xlib allocate on every pass (the figures above), and each block must be freed
  // again. A few can be in flight at either end of the count (X events read but not yet
  // handled); a block kept per pass would add hundreds.
  EXPECT_LE(heap_count::LiveBlockChange(), passes / 10) << "the heap grew";
  EXPECT_EQ(clicking.Done, clicking.Passes) << "Escape ends the loop at the next pass";
  EXPECT_EQ(view.ZoomSteps, clicking.Clicks) << "every click zooms";
}

}  // namespace
