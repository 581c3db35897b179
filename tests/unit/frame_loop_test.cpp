/*
 * Runs the frame loop against a scripted platform and checks which calls it makes, in what order,
 * and where the view ends up. The platform and the view write to one shared journal, so its
 * entries show how the calls on both interleave. A script needs an Escape hit or a close request
 * to bring the loop to its end.
 */
#include "app/frame_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_platform.h"

namespace {

using testing::ElementsAre;
using Input = FakePlatform::Input;

// A view that writes its draws and zooms to the journal and zooms for real.
struct JournalView : TMandelBrotSet {
  explicit JournalView(std::vector<std::string>& journal) : Journal(journal) {}
  // The base is not called, so no picture is computed.
  void Render(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
    Journal.push_back("Render " + std::to_string(x) + " " + std::to_string(y) + " " +
                      std::to_string(w) + " " + std::to_string(h));
  }
  void SetZoomRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                   std::int32_t screenW, std::int32_t screenH) override {
    Journal.push_back("SetZoomRect " + std::to_string(x) + " " + std::to_string(y) + " " +
                      std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(screenW) +
                      " " + std::to_string(screenH));
    TMandelBrotSet::SetZoomRect(x, y, w, h, screenW, screenH);
  }
  std::vector<std::string>& Journal;
};

struct FrameLoop : testing::Test {
  // Declared before the platform and the view, which are built on it, so that it outlives them.
  std::vector<std::string> Journal;
  FakePlatform Platform{Journal};
  JournalView View{Journal};

  // Returns a copy of the whole journal, which is not cleared first: a second run in the same test
  // would add to the first one's entries.
  std::vector<std::string> Run(std::initializer_list<Input> passes) {
    Platform.Script.assign(passes);
    EXPECT_NO_THROW(RunFrameLoop(Platform, View)) << "the loop did not end";
    return Journal;
  }
};

TEST_F(FrameLoop, PendingEscapeEndsBeforeAnythingIsDrawnAndCloseIsNotAsked) {
  EXPECT_THAT(Run({{.EscapeHits = 1, .Close = true}}), ElementsAre("KeyHit 27"));
}

TEST_F(FrameLoop, PendingCloseRequestEndsBeforeAnythingIsDrawn) {
  EXPECT_THAT(Run({{.Close = true}}), ElementsAre("KeyHit 27", "CloseRequested"));
}

TEST_F(FrameLoop, OnePassDrawsZoomsPresentsAndWaitsInThatOrder) {
  EXPECT_THAT(Run({{.LeftHits = 1, .X = 100, .Y = 50}, {.EscapeHits = 1}}),
              ElementsAre("KeyHit 27", "CloseRequested", "Render 0 0 800 600", "MouseHit 1",
                          "MouseY", "MouseX", "SetZoomRect 100 50 400 300 800 600", "MouseHit 2",
                          "Present 0", "WaitTimer", "KeyHit 27"));
}

// Clicks of one button within a pass count as one zoom: three left clicks halve real [-4, 4] once
// to [-2, 2], and five right clicks double it once to [-8, 8].
TEST_F(FrameLoop, SeveralClicksBetweenLoopTestsGiveOneZoomEach) {
  Run({{.LeftHits = 3, .X = 400, .Y = 300}, {.EscapeHits = 1}});
  EXPECT_FLOAT_EQ(View.RealMin, -2);
  EXPECT_FLOAT_EQ(View.RealMax, 2);

  // A fresh view, because the first has already zoomed in.
  JournalView other{Journal};
  Platform.Script.assign({{.RightHits = 5, .X = 400, .Y = 300}, {.EscapeHits = 1}});
  RunFrameLoop(Platform, other);
  EXPECT_FLOAT_EQ(other.RealMin, -8);
  EXPECT_FLOAT_EQ(other.RealMax, 8);
}

TEST_F(FrameLoop, LeftAndRightInOnePassZoomInThenOutAtThePointerReadForEach) {
  Platform.MovesAfterRead = {{800, 600}};
  const auto journal =
      Run({{.LeftHits = 1, .RightHits = 1, .X = 600, .Y = 450}, {.EscapeHits = 1}});
  // Skips the key test, the close test and the draw, then takes the four entries of each click.
  EXPECT_THAT(
      std::vector(journal.begin() + 3, journal.begin() + 11),
      ElementsAre("MouseHit 1", "MouseY", "MouseX", "SetZoomRect 600 450 400 300 800 600",
                  "MouseHit 2", "MouseY", "MouseX", "SetZoomRect 800 600 1600 1200 800 600"));
  // In to real [0, 4] x imaginary [0, 3], then out around that view's bottom-right corner.
  EXPECT_FLOAT_EQ(View.RealMin, 0);
  // The corner is the point (4, 3) of the zoomed view; a width of 8 and a height of 6 around it
  // give [0, 8] and [0, 6].
  EXPECT_FLOAT_EQ(View.RealMax, 8);
  EXPECT_FLOAT_EQ(View.ImaginaryMin, 0);
  EXPECT_FLOAT_EQ(View.ImaginaryMax, 6);
}

TEST_F(FrameLoop, HeldEscapeEndsAtTheNextLoopTest) {
  const auto journal = Run({{}, {}, {.EscapeHits = 1}, {.EscapeHits = 1}});
  // Two empty passes draw once each; the Escape in the third is seen before a third draw.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Render 0 0 800 600"), 2);
  EXPECT_EQ(journal.back(), "KeyHit 27");
}

TEST_F(FrameLoop, CloseRequestDuringTheRunEndsIt) {
  const auto journal = Run({{}, {.Close = true}});
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Present 0"), 1);
  EXPECT_EQ(journal.back(), "CloseRequested");
}

}  // namespace
