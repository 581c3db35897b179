// The real platform layer on a real X server and OpenGL driver (Xvfb and Mesa in CI).
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "gl_window.h"
#include "mandelbrot/mandelbrot_set.h"
#include "sdl_events.h"

namespace {

using Clock = std::chrono::steady_clock;

class RealWindow : public testing::Test {
 protected:
  void SetUp() override { Desktop = &TestDesktop(); }
  platform::SdlPlatform* Desktop = nullptr;
};

TEST_F(RealWindow, ClientAreaIs800By600WithACompatibilityContext) {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 600);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GE(depthBits, 1);
  // Immediate mode and the fixed-function matrices only exist in a compatibility context.
  GLint matrixMode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  EXPECT_EQ(matrixMode, GL_MODELVIEW);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RealWindow, WithoutAProgramTheDefaultViewCoversTheWindowInWhite) {
  glClear(GL_COLOR_BUFFER_BIT);
  TMandelBrotSet view;
  view.Render(0, 0, 800, 600);
  const Image pixels = ReadBackBuffer();
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), Rgb{255, 255, 255}), 800 * 600);
}

TEST_F(RealWindow, ProjectionMapsVerticesToWindowPixelsFromTheTopLeft) {
  glClear(GL_COLOR_BUFFER_BIT);
  TMandelBrotSet view;
  view.Render(100, 50, 200, 120);
  const Image pixels = ReadBackBuffer();
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool inside = x >= 100 && x < 300 && y >= 50 && y < 170;
      ASSERT_EQ(pixels[y * 800 + x], inside ? white : black) << "at " << x << ", " << y;
    }
}

// Runs fn and returns how long it took.
double Millis(auto fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST_F(RealWindow, TimerPacesWaitsAt16MsAndDropsMissedTicks) {
  Desktop->CreateTimer(60);
  Desktop->WaitTimer();
  // A stall of a busy machine lengthens a few waits and shortens the ones after it; the median of
  // many stays at the period.
  std::vector<double> waits;
  for (int i = 0; i < 61; ++i) waits.push_back(Millis([this] { Desktop->WaitTimer(); }));
  std::nth_element(waits.begin(), waits.begin() + 30, waits.end());
  EXPECT_GT(waits[30], 14.0);
  EXPECT_LT(waits[30], 18.0);

  // Twelve ticks pass unseen. The next wait takes them all at once; made up one by one instead,
  // they would end the twelve waits after it at once too. Each stall can end one wait early.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Desktop->WaitTimer();
  int atOnce = 0;
  for (int i = 0; i < 12; ++i) atOnce += Millis([this] { Desktop->WaitTimer(); }) < 4.0;
  EXPECT_LE(atOnce, 6) << "missed ticks must not be made up";
}

TEST_F(RealWindow, QueriesReadPendingEventsAndResetWhatTheyReport) {
  SDL_Event escape = OfType(SDL_KEYDOWN);
  escape.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&escape);
  SDL_PushEvent(&escape);
  EXPECT_EQ(Desktop->KeyHit(platform::EscapeKey), 2);
  EXPECT_EQ(Desktop->KeyHit(platform::EscapeKey), 0);

  SDL_Event quit = OfType(SDL_QUIT);
  SDL_PushEvent(&quit);
  EXPECT_TRUE(Desktop->CloseRequested());
  EXPECT_FALSE(Desktop->CloseRequested());

  SDL_Event right = OfType(SDL_MOUSEBUTTONDOWN);
  right.button.button = SDL_BUTTON_RIGHT;
  SDL_PushEvent(&right);
  EXPECT_EQ(Desktop->MouseHit(platform::LeftButton), 0);
  EXPECT_EQ(Desktop->MouseHit(platform::RightButton), 1);
  EXPECT_EQ(Desktop->MouseHit(platform::RightButton), 0);
}

}  // namespace
