#include "bench/draw_cost.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "app/screen.h"
#include "gl_window.h"

namespace {

// Short halves, many rounds: load from other processes then tends to fall on both halves of a
// round alike, and the median of the rounds' ratios passes over the rounds where it did not.
constexpr double HalfRoundMs = 30;

void ProgramPass(TMandelBrotSet& view) {
  glClear(GL_COLOR_BUFFER_BIT);
  view.Render(0, 0, ScreenWidth, ScreenHeight);
  glFinish();
}

// Render's quad with everything but the draw set up beforehand, so a pass is the clear, a single
// draw call and the finish.
class FloorQuad {
 public:
  explicit FloorQuad(const TMandelBrotSet& view)
      : Corners{0, 0, Width, 0, Width, Height, 0, Height}, Plane{view.RealMin, view.ImaginaryMin,
                                                                 view.RealMax, view.ImaginaryMin,
                                                                 view.RealMax, view.ImaginaryMax,
                                                                 view.RealMin, view.ImaginaryMax} {
    const auto program = static_cast<GLhandleARB>(view.ProgramObject);
    glUseProgramObjectARB(program);
    glUniform1iARB(glGetUniformLocationARB(program, "MaxIterations"), view.MaxIterations);
    glUniform1fARB(glGetUniformLocationARB(program, "Treshold"), view.DivergenceTreshold);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, Corners.data());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, Plane.data());
  }
  ~FloorQuad() {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glUseProgramObjectARB(0);
  }
  FloorQuad(const FloorQuad&) = delete;
  FloorQuad& operator=(const FloorQuad&) = delete;

  void Pass() const {
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_QUADS, 0, 4);
    glFinish();
  }

 private:
  static constexpr float Width = ScreenWidth;
  static constexpr float Height = ScreenHeight;
  std::array<float, 8> Corners;
  std::array<float, 8> Plane;
};

double MillisPerPass(int passes, auto pass) {
  const auto start = Clock::now();
  for (int i = 0; i < passes; ++i) pass();
  return MillisSince(start) / passes;
}

}  // namespace

DrawCost MeasureDrawCost(TMandelBrotSet& view, double budgetMs, int minRounds) {
  const auto program = [&view] { ProgramPass(view); };
  // A first pass of each warms up the driver (the very first draw compiles the shader); the floor
  // must draw the same picture, or it is no floor. A second program pass sizes the rounds.
  program();
  const auto programImage = ReadBackBuffer();
  FloorQuad(view).Pass();
  if (ReadBackBuffer() != programImage)
    throw std::runtime_error("the floor quad draws another picture than Render");
  const double passMs = MillisPerPass(1, program);
  const int passes = std::clamp(static_cast<int>(std::ceil(HalfRoundMs / passMs)), 2, 1000);
  // Each half runs one untimed pass first: the state change between the two sides lands there.
  const int rounds = std::max(minRounds, static_cast<int>(budgetMs / (2 * (passes + 1) * passMs)));

  std::vector<double> programMs, floorMs, ratios;
  for (int round = 0; round < rounds; ++round) {
    double programPass = 0, floorPass = 0;
    const auto timeProgram = [&] {
      program();
      programPass = MillisPerPass(passes, program);
    };
    const auto timeFloor = [&] {
      const FloorQuad floor(view);
      floor.Pass();
      floorPass = MillisPerPass(passes, [&floor] { floor.Pass(); });
    };
    // Alternating which half goes first keeps drift from favouring one side.
    if (round % 2 == 1) timeFloor();
    timeProgram();
    if (round % 2 == 0) timeFloor();
    programMs.push_back(programPass);
    floorMs.push_back(floorPass);
    ratios.push_back(programPass / floorPass);
  }
  return {SpreadOf(programMs), SpreadOf(floorMs), SpreadOf(ratios), rounds};
}
