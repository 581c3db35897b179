#include "bench/loop_cost.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/frame_loop.h"
#include "app/screen.h"
#include "bench/measure.h"
#include "forwarding_platform.h"

void StubPlatform::End() { std::exit(0); }

namespace {

struct BlankView : TMandelBrotSet {
  void Render(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
};

// Clicks both buttons at the centre on every pass, skips the timer wait and sends Escape once the
// passes are done; the queries still reach the desktop underneath.
class BusyPasses : public ForwardingPlatform {
 public:
  BusyPasses(platform::Platform& inner, int passes) : ForwardingPlatform(inner), Passes(passes) {}

  int KeyHit(int key) override {
    const int hits = Inner.KeyHit(key);
    return key == platform::EscapeKey && Presented >= Passes ? 1 : hits;
  }
  int MouseHit(int button) override {
    Inner.MouseHit(button);
    return 1;
  }
  int MouseX() override {
    Inner.MouseX();
    return ScreenWidth / 2;
  }
  int MouseY() override {
    Inner.MouseY();
    return ScreenHeight / 2;
  }
  void Present(int sync) override {
    Inner.Present(sync);
    ++Presented;
  }
  void WaitTimer() override {}

  const int Passes;
  int Presented = 0;
};

// Notes when each pass presents and sends Escape once the run time is up.
class TimedRun : public ForwardingPlatform {
 public:
  TimedRun(platform::Platform& inner, double seconds)
      : ForwardingPlatform(inner), RunMs(seconds * 1000), Start(Clock::now()) {
    Presents.reserve(static_cast<std::size_t>(RunMs));  // far more than the timer allows
  }

  int KeyHit(int key) override {
    const int hits = Inner.KeyHit(key);
    return key == platform::EscapeKey && MillisSince(Start) >= RunMs ? 1 : hits;
  }
  void Present(int sync) override {
    Inner.Present(sync);
    Presents.push_back(Clock::now());
  }

  // Catching up on missed ticks would show as a burst: more passes than ticks in a short span.
  int MostIn100Ms() const {
    int most = 0;
    for (auto first = Presents.begin(), last = Presents.begin(); last != Presents.end(); ++last) {
      while (*last - *first >= std::chrono::milliseconds(100)) ++first;
      most = std::max(most, static_cast<int>(last - first) + 1);
    }
    return most;
  }

  const double RunMs;
  const Clock::time_point Start;
  std::vector<Clock::time_point> Presents;
};

}  // namespace

double LoopMicrosPerPass(platform::Platform& desktop, int passes) {
  BusyPasses busy(desktop, passes);
  BlankView view;
  const Clock::time_point start = Clock::now();
  RunFrameLoop(busy, view);
  return MillisSince(start) * 1000 / busy.Presented;
}

PassRate MeasurePassRate(platform::Platform& desktop, TMandelBrotSet& view, double seconds) {
  desktop.WaitTimer();  // drops a tick left over from before, which would start a pass early
  TimedRun run(desktop, seconds);
  RunFrameLoop(run, view);
  return {static_cast<double>(run.Presents.size()) * 1000 / MillisSince(run.Start),
          run.MostIn100Ms()};
}
