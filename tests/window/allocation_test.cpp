// Heap allocations on the frame loop's per-pass path: a real window, the real driver and shader,
// input through SDL's real event queue, a zoom step on every pass. Every allocation of the
// process is counted, whoever makes it (see heap_count.h).
#include <SDL.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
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

// The library whose code calls malloc for SDL_malloc: SDL 2's, or SDL 3's where SDL 2's API runs
// over SDL 3 (sdl2-compat passes SDL_malloc on to it).
std::string SdlAllocatorLibrary() {
  void* sdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (sdl3 == nullptr) return "libSDL2-2.0.so.0";
  dlclose(sdl3);
  return "libSDL3.so.0";
}

struct AllocatorCase {
  const char* Name;
  std::function<void()> AllocateAndFree;
  std::string Caller;
};

TEST(HeapCount, SeesEachAllocatorOnceAndNamesWhoCalledIt) {
  const std::string own = heap_count::OwnCode, sdl = SdlAllocatorLibrary();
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
    EXPECT_EQ(heap_count::LiveBlocks(), 0) << "the block was freed";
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
  EXPECT_EQ(heap_count::LiveBlocks(), 1) << "one block was still held";
}

TEST(HeapCount, LiveBlocksAreThoseMadeWhileCountingWhereverTheyMove) {
  void* older = std::malloc(8);
  void* olderMoved = std::malloc(8);
  heap_count::Start();
  std::free(older);  // must not offset a block kept below
  olderMoved = std::realloc(olderMoved, 1 << 20);
  void* kept = std::malloc(8);
  kept = std::realloc(kept, 1 << 20);  // moves, and stays counted
  void* freed = std::realloc(nullptr, 8);
  freed = std::realloc(freed, 0);
  const long live = heap_count::LiveBlocks();
  heap_count::Stop();
  Use(freed);
  std::free(olderMoved);
  std::free(kept);
  EXPECT_EQ(live, 1) << "only the kept block";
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

constexpr int WarmUpPasses = 10;
constexpr int HalfPasses = 150;
constexpr int FocusPasses = 600;  // ten seconds

// Live blocks of the count after HalfPasses passes and after twice as many. A block leaked on
// every pass adds HalfPasses between the two; memory that only fills up to a bound (a queue that
// grew while the machine was busy) does not go on growing.
struct LiveBlocks {
  long AfterHalf = 0;
  long AfterAll = 0;
};

bool Flat(const LiveBlocks& live) { return live.AfterAll - live.AfterHalf <= HalfPasses / 10; }

// Once the window has the keyboard focus, and before every timer wait, queues a pointer move and a
// click, in at (300, 200) and then out at (600, 500), which returns to the view before; after all
// passes it queues Escape. SDL reports the focus some 200 ms after the X server gave it, and the
// input state clears its hits then, so clicks queued before would be lost. Allocations count from
// the end of the warm-up, when the driver has built what it builds on first use, until the loop
// ends. With leakEveryPass, each counted pass also allocates a block and keeps it until the end.
class ClickingDesktop : public ForwardingPlatform {
 public:
  ClickingDesktop(platform::Platform& inner, bool leakEveryPass)
      : ForwardingPlatform(inner), LeakEveryPass(leakEveryPass) {}
  ~ClickingDesktop() override {
    for (void* block : Kept) SDL_free(block);
  }

  void WaitTimer() override {
    if (!Focused && !(Focused = SDL_GetKeyboardFocus() != nullptr)) {
      if (++Unfocused == FocusPasses) PushEscape();  // the test fails on the missing focus
      return Inner.WaitTimer();
    }
    if (++Done == WarmUpPasses) heap_count::Start();
    if (LeakEveryPass && Done > WarmUpPasses && Done <= WarmUpPasses + 2 * HalfPasses)
      Kept[Done - WarmUpPasses - 1] = SDL_malloc(16);
    if (Done == WarmUpPasses + HalfPasses) Live.AfterHalf = heap_count::LiveBlocks();
    if (Done == WarmUpPasses + 2 * HalfPasses) Live.AfterAll = heap_count::LiveBlocks();
    if (Done < WarmUpPasses + 2 * HalfPasses) {
      const bool in = Done % 2 == 1;
      SDL_Event move = in ? Motion(300, 200) : Motion(600, 500);
      SDL_Event click =
          ButtonDown(in ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT, move.motion.x, move.motion.y);
      SDL_PushEvent(&move);
      SDL_PushEvent(&click);
      ++Clicks;
    } else {
      PushEscape();
    }
    Inner.WaitTimer();
  }

  static void PushEscape() {
    SDL_Event escape = KeyDown(SDLK_ESCAPE);
    SDL_PushEvent(&escape);
  }

  const bool LeakEveryPass;
  bool Focused = false;
  int Unfocused = 0;
  int Done = 0;
  int Clicks = 0;
  LiveBlocks Live;
  void* Kept[2 * HalfPasses] = {};
};

// The real platform, driver and shader, opened once for the binary, with the window focused.
class PerPassPath : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Desktop = new platform::SdlPlatform;
    SetupGraphics(*Desktop);
    Desktop->CreateTimer(60);
    // Without a window manager nobody else gives the window the focus.
    SDL_SetWindowInputFocus(SDL_GL_GetCurrentWindow());
    // SDL keeps the entries of its event queue for reuse. Made here, a deep queue's entries are
    // not new blocks when a busy machine lets events pile up during the count.
    for (int i = 0; i < 1000; ++i) {
      SDL_Event filler = OfType(SDL_USEREVENT);
      SDL_PushEvent(&filler);
    }
    SDL_FlushEvent(SDL_USEREVENT);
  }

  static platform::SdlPlatform* Desktop;
};

platform::SdlPlatform* PerPassPath::Desktop = nullptr;

// Runs the frame loop with clicks until the Escape after the last pass.
void RunClicking(ClickingDesktop& clicking, CountingView& view) {
  RunFrameLoop(clicking, view);
  heap_count::Stop();
  ASSERT_TRUE(clicking.Focused) << "the window never got the keyboard focus";
  ASSERT_FALSE(heap_count::LiveBlocksOverflowed());
  std::printf("live blocks after %d passes: %ld, after %d: %ld\n", HalfPasses,
              clicking.Live.AfterHalf, 2 * HalfPasses, clicking.Live.AfterAll);
}

TEST_F(PerPassPath, OwnCodeAllocatesNothingAndTheHeapStaysFlat) {
  CountingView view;
  view.InitShader();
  ClickingDesktop clicking(*Desktop, false);
  RunClicking(clicking, view);

  std::printf("%ld allocations in %d passes, by thread:\n", heap_count::Total(), 2 * HalfPasses);
  for (const auto& thread : heap_count::ByThread())
    std::printf("  %s: %ld\n", thread.Name.c_str(), thread.Allocations);
  std::printf("by the library that asked:\n");
  const auto callers = heap_count::ByCaller();
  for (const auto& [caller, count] : callers) std::printf("  %s: %ld\n", caller.c_str(), count);
  std::printf("still live, by the library that asked:\n");
  for (const auto& [caller, count] : heap_count::LiveByCaller())
    std::printf("  %s: %ld\n", caller.c_str(), count);

  ASSERT_LE(heap_count::Total(), heap_count::RecordedStacks) << "some went unattributed";
  EXPECT_EQ(callers.count(heap_count::OwnCode), 0u) << "the program's own code allocated";
  // The driver and Xlib allocate on every pass (the figures above), and each block must be freed
  // again; a few can be in flight at either end of the count.
  EXPECT_TRUE(Flat(clicking.Live)) << "the heap grew";
  EXPECT_EQ(clicking.Done, WarmUpPasses + 2 * HalfPasses)
      << "Escape ends the loop at the next pass";
  EXPECT_EQ(view.ZoomSteps, clicking.Clicks) << "every click zooms";
}

// The flatness check itself, against the same loop with one block kept per pass.
TEST_F(PerPassPath, ABlockKeptOnEveryPassIsNoFlatHeap) {
  CountingView view;
  view.InitShader();
  ClickingDesktop clicking(*Desktop, true);
  RunClicking(clicking, view);
  EXPECT_FALSE(Flat(clicking.Live));
}

}  // namespace
