#pragma once

#include "bench/views.h"
#include "mandelbrot/mandelbrot_set.h"
#include "platform/platform.h"

// A desktop that answers every query at once with nothing happening, to time the loop's own code.
class StubPlatform final : public platform::Platform {
 public:
  void OpenDisplay(int, int, int, int, int) override {}
  int KeyHit(int) override { return 0; }
  int MouseHit(int) override { return 0; }
  int MouseX() override { return 0; }
  int MouseY() override { return 0; }
  bool CloseRequested() override { return false; }
  void Present(int) override {}
  void CreateTimer(int) override {}
  void WaitTimer() override {}
  void ShowWarning(const char*) override {}
  [[noreturn]] void End() override;
};

// Microseconds per pass of RunFrameLoop without the draw or the timer wait: the view draws
// nothing, and a click of each button at the centre on every pass zooms in and back out. The
// loop's queries and Present go to the desktop.
double LoopMicrosPerPass(platform::Platform& desktop, int passes);

struct PassRate {
  double Hz;
  int PassesInNextSecond;  // at the initial view, right after the measured run
};

// Runs the real frame loop on the desktop, paced by its timer: for the given time at the shown
// view, then one second at the initial view, and ends it with Escape.
PassRate MeasurePassRate(platform::Platform& desktop, TMandelBrotSet& view, const NamedView& shown,
                         double seconds);
