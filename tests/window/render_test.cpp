// The real shader program on the real driver, compared with a CPU reference of its arithmetic.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "app/frame_loop.h"
#include "fake_platform.h"
#include "gl_window.h"
#include "mandelbrot/mandelbrot_set.h"
#include "mandelbrot/shader_entry_points.h"
#include "mesa_driver.h"
#include "saved_entry_points.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Orbits near the boundary amplify last-bit differences (fused multiply-adds and the like), so
// a driver never matches the reference on every pixel.
constexpr double MinimumAgreement = 0.995;

class ShadedView : public testing::Test {
 protected:
  void SetUp() override {
    TestDesktop();
    CaptureStdout();
    View.InitShader();
    DriverMessages = GetCapturedStdout();
  }

  Image Draw(TMandelBrotSet& view) {
    glClear(GL_COLOR_BUFFER_BIT);
    view.Render(0, 0, 800, 600);
    return ReadBackBuffer();
  }

  // The colour of the single point c, drawn into a few pixels around (400, 300): a whole window
  // of one point would cost a slow driver seconds for nothing.
  Rgb ColourOf(float re, float im) {
    View.RealMin = View.RealMax = re;
    View.ImaginaryMin = View.ImaginaryMax = im;
    glClear(GL_COLOR_BUFFER_BIT);
    View.Render(398, 298, 4, 4);
    return ReadBackBuffer()[300 * 800 + 400];
  }

  TMandelBrotSet View;
  std::string DriverMessages;
};

// The pixels below come from the driver the run asked Mesa for.
TEST(Driver, IsTheOneAskedFor) {
  TestDesktop();
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  EXPECT_NE(renderer.find(MesaDriver()), std::string::npos) << renderer;
}

TEST_F(ShadedView, BuildsWithoutDriverMessages) {
  EXPECT_EQ(DriverMessages, "");
  EXPECT_NE(View.ProgramObject, 0);
}

TEST_F(ShadedView, ShowsTheSetInAllSevenBands) {
  const Image image = Draw(View);
  const Rgb black{0, 0, 0};
  EXPECT_EQ(image[300 * 800 + 400], black) << "c = 0 lies in the set";
  // The border of the set runs through every band of the ramp somewhere in the initial view.
  bool band[7] = {};
  for (const Rgb& p : image) {
    if (p.R > 0 && p.G == 0 && p.B == 0) band[0] = true;
    if (p.R == 255 && p.G > 0 && p.B == 0) band[1] = true;
    if (p.G == 255 && p.B == 0 && p.R < 255) band[2] = true;
    if (p.R == 0 && p.G == 255 && p.B > 0) band[3] = true;
    if (p.R == 0 && p.B == 255 && p.G < 255) band[4] = true;
    if (p.R > 0 && p.G == 0 && p.B == 255) band[5] = true;
    if (p.R == 255 && p.G > 0 && p.B == 255) band[6] = true;
  }
  for (int b = 0; b < 7; ++b) EXPECT_TRUE(band[b]) << "band " << b;
}

TEST_F(ShadedView, EdgePointsOfTheIteration) {
  struct Case {
    const char* Name;
    float Re, Im;
    int Limit;
    Rgb Want;
  };
  // One step of 257 in band 0: 7/256 of full red.
  const Rgb firstStep{7, 0, 0}, black{0, 0, 0};
  for (const Case& c : {Case{"outside the circle of radius 2", 3, 0, 256, firstStep},
                        Case{"on the circle: the test is strict", -2, 0, 256, firstStep},
                        Case{"on the circle, imaginary axis", 0, 2, 256, firstStep},
                        Case{"never escapes", 0, 0, 256, black},
                        Case{"the period-2 bulb never escapes", -1, 0, 256, black},
                        // The counter reaches the limit at the failing test itself: Ratio is 7.
                        Case{"escapes only at the last test", 3, 0, 1, black}}) {
    View.MaxIterations = c.Limit;
    EXPECT_EQ(ColourOf(c.Re, c.Im), c.Want) << c.Name;
    EXPECT_EQ(ColourOf(c.Re, c.Im), ReferenceColour(c.Re, c.Im, c.Limit, 4.0f)) << c.Name;
  }
}

TEST_F(ShadedView, UniformsComeFromTheViewObject) {
  // With a limit of 7 the one-step points reach band 1 (7 * 1/7 = 1.0): pure red.
  View.MaxIterations = 7;
  EXPECT_EQ(ColourOf(3, 0), (Rgb{255, 0, 0}));
  // A threshold of 10 keeps c = 3 (|c|^2 = 9) inside for one more step.
  View.MaxIterations = 256;
  View.DivergenceTreshold = 10;
  EXPECT_EQ(ColourOf(3, 0), ReferenceColour(3, 0, 256, 10));
  EXPECT_NE(ColourOf(3, 0), ReferenceColour(3, 0, 256, 4));
}

// A view whose fragment shader does not compile, so its program does not link either.
struct BrokenView : TMandelBrotSet {
  std::string_view GetFragmentShader() const override { return "void main() { nonsense; }"; }
};

// Builds the broken view's program and checks that the driver's messages for the fragment shader
// and the failed link reach standard output in the report format.
void ExpectBrokenShaderReported(BrokenView& view) {
  CaptureStdout();
  view.InitShader();
  const std::string out = GetCapturedStdout();
  const std::string header = "Shader object '" + std::to_string(view.FragmentShader) + "': ";
  EXPECT_EQ(out.find(header), 0u) << out;
  EXPECT_NE(out.find("nonsense"), std::string::npos) << out;
  EXPECT_NE(out.find("Shader object '" + std::to_string(view.ProgramObject) + "': "),
            std::string::npos)
      << "the failed link is reported too: " << out;
}

// The shader-object entry points the view calls: GLEW's ARB ones as the driver gave them, or,
// as on a driver without the ARB extensions, the OpenGL 2.0 ones bound in their place.
enum class EntryPoints { Arb, OpenGL2 };

class OnEachEntryPointSet : public testing::TestWithParam<EntryPoints> {
 protected:
  void SetUp() override {
    TestDesktop();
    if (GetParam() == EntryPoints::OpenGL2) {
      Saved.ClearAll();
      ASSERT_TRUE(BindShaderEntryPoints());
    }
  }

 private:
  SavedEntryPoints Saved;  // restores GLEW's own at the end
};

INSTANTIATE_TEST_SUITE_P(, OnEachEntryPointSet,
                         testing::Values(EntryPoints::Arb, EntryPoints::OpenGL2),
                         [](const auto& info) {
                           return info.param == EntryPoints::Arb ? "Arb" : "OpenGL2";
                         });

TEST_P(OnEachEntryPointSet, DrawsTheReferenceImageAtTheInitialViewAndAfterZooming) {
  TMandelBrotSet view;
  CaptureStdout();
  view.InitShader();
  EXPECT_EQ(GetCapturedStdout(), "");
  struct Step {
    const char* Name;
    int X, Y;
    double Zoom;
  };
  for (const Step& step :
       {Step{"initial view", 400, 300, 1}, Step{"zoomed in at (300, 200)", 300, 200, 2},
        Step{"zoomed in again at (520, 410)", 520, 410, 2},
        Step{"zoomed out at (100, 500)", 100, 500, 0.5}}) {
    view = ViewAfterClick(view, step.X, step.Y, step.Zoom);
    glClear(GL_COLOR_BUFFER_BIT);
    view.Render(0, 0, 800, 600);
    const double agreement = ShareMatching(ReadBackBuffer(), ReferenceImage(view));
    EXPECT_GE(agreement, MinimumAgreement) << step.Name;
    std::cout << MesaDriver() << ", " << step.Name << ": " << agreement * 100
              << "% of the pixels as the reference\n";
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(OnEachEntryPointSet, ReportsABrokenShaderAndFallsBackToAWhiteQuad) {
  BrokenView view;
  ExpectBrokenShaderReported(view);

  glClear(GL_COLOR_BUFFER_BIT);
  view.Render(0, 0, 800, 600);
  const Image image = ReadBackBuffer();
  EXPECT_EQ(std::count(image.begin(), image.end(), Rgb{255, 255, 255}), 800 * 600);
}

TEST(ShaderEntryPoints, NeitherSetMeansNoShaders) {
  TestDesktop();
  SavedEntryPoints saved;
  saved.ClearAll();
  const auto createProgram = __glewCreateProgram;
  __glewCreateProgram = nullptr;
  EXPECT_FALSE(BindShaderEntryPoints());
  __glewCreateProgram = createProgram;
}

TEST(FrameLoopOnTheDriver, HundredsOfPassesWithZoomsRaiseNoGlError) {
  TestDesktop();
  TMandelBrotSet view;
  view.InitShader();
  std::vector<std::string> journal;
  FakePlatform platform(journal);
  for (int pass = 0; pass < 300; ++pass)
    platform.Script.push_back({.LeftHits = pass % 3 == 0 ? 1 : 0,
                               .RightHits = pass % 5 == 0 ? 1 : 0,
                               .X = (pass * 37) % 800,
                               .Y = (pass * 53) % 600});
  platform.Script.push_back({.EscapeHits = 1});
  RunFrameLoop(platform, view);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Present 0"), 300);
  // Error flags stay set until read, so one look covers every pass.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
