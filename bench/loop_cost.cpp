#include "bench/loop_cost.h"

#include <cstdlib>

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

// Shows the initial view once the run time is up and sends Escape a second later; counts the
// passes presented in each part.
class TimedRun : public ForwardingPlatform {
 public:
  TimedRun(platform::Platform& inner, TMandelBrotSet& view, double seconds)
      : ForwardingPlatform(inner), View(view), RunMs(seconds * 1000), Start(Clock::now()) {}

  int KeyHit(int key) override {
    const int hits = Inner.KeyHit(key);
    const double elapsedMs = MillisSince(Start);
    if (SwitchMs == 0 && elapsedMs >= RunMs) {
      SwitchMs = elapsedMs;
      Show(View, InitialView);
    }
    return key == platform::EscapeKey && SwitchMs > 0 && elapsedMs >= SwitchMs + 1000 ? 1 : hits;
  }
  void Present(int sync) override {
    Inner.Present(sync);
    ++(SwitchMs > 0 ? PresentedAfter : Presented);
  }

  TMandelBrotSet& View;
  const double RunMs;
  const Clock::time_point Start;
  double SwitchMs = 0;
  int Presented = 0;
  int PresentedAfter = 0;
};

}  // namespace

double LoopMicrosPerPass(platform::Platform& desktop, int passes) {
  BusyPasses busy(desktop, passes);
  BlankView view;
  const Clock::time_point start = Clock::now();
  RunFrameLoop(busy, view);
  return MillisSince(start) * 1000 / busy.Presented;
}

PassRate MeasurePassRate(platform::Platform& desktop, TMandelBrotSet& view, const NamedView& shown,
                         double seconds) {
  Show(view, shown);
  desktop.WaitTimer();  // drops a tick left over from before, which would start a pass early
  TimedRun run(desktop, view, seconds);
  RunFrameLoop(run, view);
  return {run.Presented * 1000 / run.SwitchMs, run.PresentedAfter};
}
