// Performance figures of the viewer on the machine's own OpenGL driver, printed as Markdown tables.
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "app/graphics_setup.h"
#include "bench/draw_cost.h"
#include "bench/hidden_cost.h"
#include "bench/loop_cost.h"
#include "bench/measure.h"
#include "bench/startup_time.h"
#include "bench/views.h"
#include "mandelbrot/mandelbrot_set.h"
#include "platform/sdl_platform.h"

namespace {

constexpr double DrawBudgetMs = 4000;  // per view
// Outranks the budget on a slow view: at 100 ms a pass a round takes 2 * (2 + 1) * 100 = 600 ms,
// so 4000 ms would allow only 6 rounds; 15 are run instead, in about 9 s.
constexpr int DrawMinRounds = 15;
constexpr int LoopRepetitions = 5;
// Odd, so the median is one measured value and not the mean of two. With the untimed first start
// of each program this makes 2 * 22 = 44 spawns.
constexpr int StartupPairs = 21;
constexpr int RateRepetitions = 3;
constexpr double RateSeconds = 5;
constexpr double HiddenSeconds = 3;

// Each rectangle is 4:3 like the 800 x 600 window, the third 0.001 by 0.00075, so a pixel spans
// equal distances on both axes.
constexpr NamedView DrawViews[] = {
    InitialView,
    {"one zoom-in at the centre: -2..2, -1.5i..1.5i", -2, 2, -1.5f, 1.5f},
    {"seahorse valley: 1e-3 wide at -0.745 + 0.113i", -0.7455f, -0.7445f, 0.112625f, 0.113375f},
    InteriorView,
};

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  // rfind with position 0 is a prefix test, and the + 2 skips the colon and the blank after it.
  // Without the file or such a line the loop runs out and the fallback is returned.
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

const char* GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "unknown";
}

void PrintMachine() {
  std::printf("- Machine: %s, %u cores\n", CpuModel().c_str(), std::thread::hardware_concurrency());
  std::printf("- GL_RENDERER: %s\n- GL_VERSION: %s\n\n", GlString(GL_RENDERER),
              GlString(GL_VERSION));
}

void PrintDrawCosts(TMandelBrotSet& view) {
  std::printf(
      "Per pass, glClear + Render + glFinish (program), against the same quad and linked program "
      "drawn with the fewest GL calls (floor), in alternating rounds; medians, and the quartiles "
      "of the rounds' ratios:\n\n");
  std::printf(
      "| view | program ms | floor ms | ratio | ratio quartiles | rounds |\n"
      "|---|---:|---:|---:|---|---:|\n");
  for (const NamedView& shown : DrawViews) {
    Show(view, shown);
    const DrawCost cost = MeasureDrawCost(view, DrawBudgetMs, DrawMinRounds);
    // The ratio column is the median of the per-round ratios, not the quotient of the two medians:
    // program 10, 12, 20 ms against floor 5, 10, 8 ms gives 2.0, 1.2, 2.5 and so 2.0, while 12 / 8
    // would be 1.5.
    std::printf("| %s | %.2f | %.2f | %.3f | %.3f..%.3f | %d |\n", shown.Name,
                cost.ProgramMs.Median, cost.FloorMs.Median, cost.Ratio.Median,
                cost.Ratio.LowQuartile, cost.Ratio.HighQuartile, cost.Rounds);
    // An exception from a later view could lose rows still in the buffer, so each goes out once
    // measured.
    std::fflush(stdout);
  }
  std::printf("\n");
}

void PrintLoopCosts(platform::Platform& desktop) {
  StubPlatform stub;
  // The stub's calls return at once, so it gets far more passes to make a run long enough to time.
  const Spread stubbed =
      Repeat(LoopRepetitions, [&stub] { return LoopMicrosPerPass(stub, 200000); });
  const Spread real =
      Repeat(LoopRepetitions, [&desktop] { return LoopMicrosPerPass(desktop, 300); });
  std::printf(
      "Frame loop per pass without the draw or the timer wait, a zoom in and out every pass "
      "(median of %d runs):\n\n",
      LoopRepetitions);
  std::printf("| platform | us per pass |\n|---|---:|\n");
  std::printf(
      "| stub: the loop's own code, its glClear call and zoom arithmetic included | %.3f |\n",
      stubbed.Median);
  std::printf("| SdlPlatform: plus event pumping, glClear and the buffer swap | %.1f |\n\n",
              real.Median);
}

void PrintStartup() {
  const StartupComparison startup = CompareStartup(StartupPairs);
  std::printf(
      "Start-up, process spawn to the first frame on the X server, of build/mandelbrot-viewer "
      "and of a bare SDL2 program that opens the same window with the same OpenGL attributes, "
      "clears it and shows it; %d of each, started alternately:\n\n",
      StartupPairs);
  std::printf("| | median | quartiles | min..max |\n|---|---:|---|---|\n");
  // The format %.*f takes its precision from the int before the value, so digits is passed ahead
  // of all five numbers.
  const auto row = [](const char* name, const Spread& s, int digits) {
    std::printf("| %s | %.*f | %.*f..%.*f | %.*f..%.*f |\n", name, digits, s.Median, digits,
                s.LowQuartile, digits, s.HighQuartile, digits, s.Min, digits, s.Max);
  };
  row("viewer ms", startup.ViewerMs, 0);
  row("bare SDL2 program ms", startup.BareMs, 0);
  row("ratio viewer / bare, pair by pair", startup.Ratio, 2);
  std::printf("\n");
}

void PrintPassRates(platform::Platform& desktop, TMandelBrotSet& view) {
  std::printf(
      "Passes per second of the real frame loop over %.0f s, paced by the 16 ms timer (median of "
      "%d runs), and the most passes in the second after it, at the initial view, where catching "
      "up on missed ticks would show:\n\n",
      RateSeconds, RateRepetitions);
  std::printf("| view | passes/s | passes in the next second |\n|---|---:|---:|\n");
  for (const NamedView& shown : {InitialView, InteriorView}) {
    double next = 0;
    const Spread rate = Repeat(RateRepetitions, [&] {
      const PassRate measured = MeasurePassRate(desktop, view, shown, RateSeconds);
      // The median would hide a burst that shows in one run only, so the highest count is kept:
      // 60, 61 and 75 give 75. A 16 ms tick by itself allows 62.5.
      next = std::max(next, static_cast<double>(measured.PassesInNextSecond));
      return measured.Hz;
    });
    std::printf("| %s | %.1f | %.0f |\n", shown.Name, rate.Median, next);
    std::fflush(stdout);
  }
}

void PrintHiddenCost() {
  const HiddenCost cost = MeasureHiddenCost(HiddenSeconds);
  std::printf(
      "\nThe viewer's CPU share of one core over %.0f s, its window seen and fully covered by "
      "another window (hidden):\n\n",
      HiddenSeconds);
  std::printf("| view | seen | hidden |\n|---|---:|---:|\n");
  std::printf("| %s | %.1f%% | %.1f%% |\n", InitialView.Name, 100 * cost.InitialSeen,
              100 * cost.InitialHidden);
  // The label is fixed text: six halvings of the 8-wide initial view give 8 / 64 = 0.125, so it
  // must follow InteriorZooms in bench/hidden_cost.cpp.
  std::printf("| all interior: 0.125 wide at 0 + 0i | %.1f%% | %.1f%% |\n", 100 * cost.InteriorSeen,
              100 * cost.InteriorHidden);
}

}  // namespace

// `mandelbrot-bench startup` runs only the start-up comparison.
int main(int argc, char** argv) {
  const bool startupOnly = argc > 1 && std::string_view(argv[1]) == "startup";
  platform::SdlPlatform desktop;
  // Needed for the start-up comparison alone as well: PrintMachine reads the renderer and version
  // from this context.
  SetupGraphics(desktop);
  TMandelBrotSet view;
  view.InitShader();

  PrintMachine();
  const CpuTime before = CpuTimeNow();
  if (!startupOnly) {
    PrintDrawCosts(view);
    PrintLoopCosts(desktop);
  }
  PrintStartup();
  if (!startupOnly) {
    // The draw and loop costs never wait for a tick, but the pass rates do, so the timer must
    // exist before them.
    desktop.CreateTimer(60);
    PrintPassRates(desktop, view);
    PrintHiddenCost();
  }
  std::printf(
      "\nOther processes, the X server among them, used %.0f%% of the machine's CPU time during "
      "the run.\n",
      100 * OthersShare(before, CpuTimeNow()));
}
