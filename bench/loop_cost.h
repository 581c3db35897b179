#pragma once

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
  int MostIn100Ms;  // the most passes presented within any 100 ms of the run
};

// Runs the real frame loop over the view on the desktop, paced by the desktop's timer, and ends it
// with Escape after the given time.
PassRate MeasurePassRate(platform::Platform& desktop, TMandelBrotSet& view, double seconds);
