#include "platform/input_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "sdl_events.h"

// After gtest: X11's headers, which it pulls in, define None.
#include <SDL_syswm.h>

namespace platform {
namespace {

constexpr std::uint32_t TickEvent = SDL_USEREVENT + 7;

InputState Apply(const std::vector<SDL_Event>& events) {
  InputState input;
  for (const SDL_Event& e : events) ApplyEvent(input, e, TickEvent);
  return input;
}

TEST(InputState, AutoRepeatAddsNoKeyHits) {
  const InputState input = Apply(
      {KeyDown(SDLK_ESCAPE), KeyDown(SDLK_ESCAPE, true), KeyDown(SDLK_ESCAPE, true), KeyDown('a')});
  EXPECT_EQ(input.KeyHits[EscapeKey], 1);
  EXPECT_EQ(input.KeyHits['a'], 1);
}

TEST(InputState, KeysOutsideTheCounterRangeAreIgnored) {
  const InputState input = Apply({KeyDown(SDLK_F1), KeyDown(SDLK_LEFT)});
  for (int hits : input.KeyHits) EXPECT_EQ(hits, 0);
}

TEST(InputState, ButtonsAreRenumberedAndDoubleClicksCountTwice) {
  const InputState input =
      Apply({ButtonDown(SDL_BUTTON_LEFT, 1, 1), ButtonDown(SDL_BUTTON_LEFT, 1, 1, 2),
             ButtonDown(SDL_BUTTON_RIGHT, 1, 1), ButtonDown(SDL_BUTTON_MIDDLE, 1, 1)});
  EXPECT_EQ(input.ButtonHits[LeftButton], 2);
  EXPECT_EQ(input.ButtonHits[RightButton], 1);
  EXPECT_EQ(input.ButtonHits[MiddleButton], 1);
}

// A press carries the pointer's place: a pointer that comes without motion (where a touch moved
// it away, or on Wayland) still clicks where it is.
TEST(InputState, PointerFollowsMotionAndPressesAndIsNotClamped) {
  EXPECT_EQ(Apply({}).MouseX, 0);
  EXPECT_EQ(Apply({}).MouseY, 0);

  const InputState input =
      Apply({Motion(120, 45), ButtonDown(SDL_BUTTON_LEFT, 700, 500), Motion(-30, 900)});
  EXPECT_EQ(input.MouseX, -30);
  EXPECT_EQ(input.MouseY, 900);

  const InputState clickedOnly = Apply({Motion(5, 6), ButtonDown(SDL_BUTTON_RIGHT, 300, 200)});
  EXPECT_EQ(clickedOnly.MouseX, 300);
  EXPECT_EQ(clickedOnly.MouseY, 200);
}

TEST(InputState, FocusChangesClearEveryHit) {
  for (Uint8 focus : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST}) {
    const InputState input = Apply({KeyDown(SDLK_ESCAPE), ButtonDown(SDL_BUTTON_LEFT, 0, 0),
                                    Motion(10, 20), WindowEvent(focus)});
    EXPECT_EQ(input.KeyHits[EscapeKey], 0);
    EXPECT_EQ(input.ButtonHits[LeftButton], 0);
    EXPECT_EQ(input.MouseX, 10) << "focus does not move the pointer";
  }
}

TEST(InputState, CloseBoxAndQuitRequestCloseUntilTheRequestIsRead) {
  const struct {
    const char* Name;
    std::vector<SDL_Event> Events;
    bool Requested;
  } cases[] = {
      {"window shown", {WindowEvent(SDL_WINDOWEVENT_SHOWN)}, false},
      {"close box", {WindowEvent(SDL_WINDOWEVENT_CLOSE)}, true},
      {"quit request", {OfType(SDL_QUIT)}, true},
      // A window manager may send the close request before the window is first activated.
      {"close box, then activation and deactivation",
       {WindowEvent(SDL_WINDOWEVENT_CLOSE), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
        WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(Apply(c.Events).CloseRequested, c.Requested) << c.Name;
}

TEST(InputState, TimerEventsCountTicks) {
  const InputState input = Apply({OfType(TickEvent), Motion(1, 1), OfType(TickEvent)});
  EXPECT_EQ(input.TimerTicks, 2);
  EXPECT_EQ(Apply({OfType(TickEvent + 1)}).TimerTicks, 0);
}

// SDL reports a new size, and a new scale at the same size, as a size change; a move or a
// repaint changes neither, and the platform then leaves the window's geometry alone.
TEST(InputState, OnlyASizeChangeMarksTheWindowResized) {
  const struct {
    const char* Name;
    Uint8 Event;
    bool Resized;
  } cases[] = {{"size changed", SDL_WINDOWEVENT_SIZE_CHANGED, true},
               {"moved", SDL_WINDOWEVENT_MOVED, false},
               {"exposed", SDL_WINDOWEVENT_EXPOSED, false},
               {"shown", SDL_WINDOWEVENT_SHOWN, false}};
  for (const auto& c : cases)
    EXPECT_EQ(Apply({WindowEvent(c.Event)}).WindowResized, c.Resized) << c.Name;
}

// An X event as SDL passes it on, with the message it points to.
struct WindowSystemEvent {
  SDL_SysWMmsg Message{};
  SDL_Event Event = OfType(SDL_SYSWMEVENT);
};

// What the X server says of the window's visibility (VisibilityUnobscured, ...).
std::shared_ptr<WindowSystemEvent> X11Visibility(int state) {
  auto e = std::make_shared<WindowSystemEvent>();
  e->Message.subsystem = SDL_SYSWM_X11;
  e->Message.msg.x11.event.xvisibility.type = VisibilityNotify;
  e->Message.msg.x11.event.xvisibility.state = state;
  e->Event.syswm.msg = &e->Message;
  return e;
}

// What each desktop tells when it hides the window and shows it again, as SDL 2.26 and the X
// server send it (mutter on X11 sends no EXPOSED on restore; i3 only EXPOSED on return).
TEST(InputState, TheWindowIsHiddenUntilTheDesktopShowsItAgain) {
  const auto obscured = X11Visibility(VisibilityFullyObscured);
  const auto partly = X11Visibility(VisibilityPartiallyObscured);
  const auto unobscured = X11Visibility(VisibilityUnobscured);
  auto otherSystem = X11Visibility(VisibilityFullyObscured);
  otherSystem->Message.subsystem = SDL_SYSWM_WAYLAND;
  const auto window = WindowEvent;
  const struct {
    const char* Name;
    std::vector<SDL_Event> Events;
    bool Hidden;
  } cases[] = {
      {"just opened", {window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_EXPOSED)}, false},
      {"minimized (mutter)",
       {window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_MINIMIZED),
        window(SDL_WINDOWEVENT_FOCUS_LOST)},
       true},
      {"restored (mutter, no EXPOSED)",
       {window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_MINIMIZED),
        window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_RESTORED),
        window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_FOCUS_GAINED)},
       false},
      {"minimized and restored (Windows)",
       {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_RESTORED)},
       false},
      {"beside the focused window", {window(SDL_WINDOWEVENT_FOCUS_LOST)}, false},
      {"left by the pointer", {window(SDL_WINDOWEVENT_LEAVE)}, false},
      {"fully covered", {obscured->Event}, true},
      {"fully covered, then moved or resized",
       {obscured->Event, window(SDL_WINDOWEVENT_MOVED), window(SDL_WINDOWEVENT_SIZE_CHANGED)},
       true},
      {"uncovered in part", {obscured->Event, partly->Event}, false},
      {"uncovered", {obscured->Event, unobscured->Event}, false},
      {"covered, then exposed", {obscured->Event, window(SDL_WINDOWEVENT_EXPOSED)}, false},
      {"minimized, then exposed",
       {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_EXPOSED)},
       false},
      {"another window system's message", {otherSystem->Event}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Apply(c.Events).Visibility.Hidden(), c.Hidden) << c.Name;
}

// A window of 1600 x 1200 in the units the pointer comes in (a window scaled or resized by the
// desktop), touched at (0.25, 0.5) of it: a click there is at (400, 600), as a mouse's would be.
TEST(InputState, TouchGesturesClickOnceAtTheFirstFinger) {
  constexpr float X = 0.25F, Y = 0.5F;
  const SDL_Event down = Finger(SDL_FINGERDOWN, 1, X, Y, 1000);
  const auto up = [](std::uint32_t ms) { return Finger(SDL_FINGERUP, 1, X, Y, ms); };
  const auto tick = [](std::uint32_t ms) { return Stamped(OfType(TickEvent), ms); };
  const auto moveTo = [](float x, std::uint32_t ms) {
    return Finger(SDL_FINGERMOTION, 1, x, Y, ms);
  };
  const SDL_Event second = Finger(SDL_FINGERDOWN, 2, 0.6F, 0.5F, 1030);
  const SDL_Event secondUp = Finger(SDL_FINGERUP, 2, 0.6F, 0.5F, 1120);
  const SDL_Event laterTap[] = {Finger(SDL_FINGERDOWN, 3, 0.5F, 0.5F, 1300),
                                Finger(SDL_FINGERUP, 3, 0.5F, 0.5F, 1350)};
  // More fingers than are followed, all but the last lifted, then a tap while that one stays.
  std::vector<SDL_Event> manyFingers;
  for (int f = 0; f <= TouchGesture::MostFingers; ++f)
    manyFingers.push_back(Finger(SDL_FINGERDOWN, 10 + f, 0.05F * f, 0.9F, 1000));
  for (int f = 0; f < TouchGesture::MostFingers; ++f)
    manyFingers.push_back(Finger(SDL_FINGERUP, 10 + f, 0.05F * f, 0.9F, 1100));
  manyFingers.insert(manyFingers.end(), std::begin(laterTap), std::end(laterTap));
  const struct {
    const char* Name;
    std::vector<SDL_Event> Events;
    int Left, Right;
    int X, Y;  // the pointer after the events
  } cases[] = {
      {"tap", {down, up(1100)}, 1, 0, 400, 600},
      {"tap lifted just before the long press", {down, tick(1400), up(1499)}, 1, 0, 400, 600},
      {"tap, with the mouse events SDL makes from it",
       {down, MadeFromTouch(Motion(400, 600)), MadeFromTouch(ButtonDown(SDL_BUTTON_LEFT, 400, 600)),
        up(1100)},
       1,
       0,
       400,
       600},
      {"tap, the mouse elsewhere",
       {Motion(10, 20), down, MadeFromTouch(Motion(400, 600)), up(1100), Motion(30, 40)},
       1,
       0,
       30,
       40},
      {"finger moved within the slop",
       {down, moveTo(X + 6.0F / 1600, 1050), up(1100)},
       1,
       0,
       400,
       600},
      {"two taps", {down, up(1100), laterTap[0], laterTap[1]}, 2, 0, 800, 600},
      {"tap, with a tick stamped just before the finger came down",
       {down, tick(990), up(1100)},
       1,
       0,
       400,
       600},
      {"long press, still held", {down, tick(1016), tick(1499), tick(1500)}, 0, 1, 400, 600},
      {"long press not yet", {down, tick(1016), tick(1499)}, 0, 0, 0, 0},
      {"long press held past the limit and lifted",
       {down, tick(1500), tick(1516), tick(2500), up(2600)},
       0,
       1,
       400,
       600},
      {"long press with no tick before the lift", {down, up(1700)}, 0, 1, 400, 600},
      {"long press, with the mouse events SDL makes from it",
       {down, MadeFromTouch(ButtonDown(SDL_BUTTON_LEFT, 400, 600)), tick(1600), up(1700)},
       0,
       1,
       400,
       600},
      {"two-finger tap", {down, second, secondUp, up(1130)}, 0, 1, 400, 600},
      {"two-finger tap, first finger lifted first",
       {down, second, up(1100), secondUp},
       0,
       1,
       400,
       600},
      {"two-finger tap, first finger lifted first, then a tap",
       {down, second, up(1100), secondUp, laterTap[0], laterTap[1]},
       1,
       1,
       800,
       600},
      {"more fingers than are followed, then a tap", manyFingers, 1, 0, 800, 600},
      {"two-finger long press", {down, second, tick(1600), secondUp, up(1700)}, 0, 1, 400, 600},
      {"three fingers",
       {down, second, Finger(SDL_FINGERDOWN, 3, 0.7F, 0.5F, 1040), up(1100), secondUp,
        Finger(SDL_FINGERUP, 3, 0.7F, 0.5F, 1100)},
       0,
       0,
       0,
       0},
      {"drag", {down, moveTo(0.3F, 1050), up(1100)}, 0, 0, 0, 0},
      {"drag, held past the limit", {down, moveTo(0.3F, 1050), tick(1600), up(1700)}, 0, 0, 0, 0},
      {"second finger dragged",
       {down, second, Finger(SDL_FINGERMOTION, 2, 0.7F, 0.5F, 1050), up(1100), secondUp},
       0,
       0,
       0,
       0},
      {"mouse click, with the finger events SDL makes from it",
       {MadeFromMouse(Finger(SDL_FINGERDOWN, 0, 0.5F, 0.5F, 1000)),
        ButtonDown(SDL_BUTTON_LEFT, 5, 6), MadeFromMouse(Finger(SDL_FINGERUP, 0, 0.5F, 0.5F, 1100)),
        Motion(5, 6)},
       1,
       0,
       5,
       6},
      {"tap, then a mouse click without motion",
       {down, up(1100), ButtonDown(SDL_BUTTON_LEFT, 700, 500)},
       2,
       0,
       700,
       500},
      // On Wayland a press has no place of its own: SDL gives it its pointer state, which the
      // mouse events it made from the tap moved there.
      {"tap, then a mouse click without motion, stamped with SDL's pointer state",
       {Motion(700, 500), down, MadeFromTouch(Motion(400, 600)),
        MadeFromTouch(ButtonDown(SDL_BUTTON_LEFT, 400, 600)), up(1100),
        ButtonDown(SDL_BUTTON_LEFT, 400, 600)},
       2,
       0,
       700,
       500},
      {"tap, then the mouse moved and clicked",
       {Motion(700, 500), down, MadeFromTouch(Motion(400, 600)), up(1100), Motion(650, 450),
        ButtonDown(SDL_BUTTON_LEFT, 650, 450)},
       2,
       0,
       650,
       450},
      {"long press while a finger the window never saw go down lifts",
       {down, Finger(SDL_FINGERUP, 7, 0.9F, 0.9F, 1100), tick(1600), up(1700)},
       0,
       1,
       400,
       600},
      {"focus lost while held, then a long press while the first finger lifts",
       {Finger(SDL_FINGERDOWN, 5, 0.9F, 0.9F, 500), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), down,
        Finger(SDL_FINGERUP, 5, 0.9F, 0.9F, 1100), tick(1600), up(1700)},
       0,
       1,
       400,
       600},
      {"focus lost while held, then a tap",
       {down, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Finger(SDL_FINGERDOWN, 4, 0.5F, 0.25F, 3000),
        Finger(SDL_FINGERUP, 4, 0.5F, 0.25F, 3100)},
       1,
       0,
       800,
       300},
  };
  for (const auto& c : cases) {
    InputState input;
    input.Window = {1600, 1200};
    input.Units = {800, 600};
    for (const SDL_Event& e : c.Events) ApplyEvent(input, e, TickEvent);
    EXPECT_EQ(input.ButtonHits[LeftButton], c.Left) << c.Name;
    EXPECT_EQ(input.ButtonHits[RightButton], c.Right) << c.Name;
    EXPECT_EQ(input.MouseX, c.X) << c.Name;
    EXPECT_EQ(input.MouseY, c.Y) << c.Name;
  }
}

// The program's 800 x 600 units at the desktop's scale 2: 1600 x 1200 pixels on X11, where the
// window is sized in pixels, 800 x 600 on Wayland, where SDL gives units, at 1.5 on X11, and
// windows of other shapes, where the picture keeps its shape: 1.8 pixels a unit each way in
// 1920 x 1080. A finger moved up to 10 units, either way, is a tap everywhere; 12, a drag.
TEST(InputState, TheTouchSlopIsTheSameDistanceOnEveryDesktop) {
  const Size windows[] = {{800, 600}, {1600, 1200}, {1200, 900}, {1920, 1080}, {600, 1000}};
  const struct {
    float Units;
    int Taps;
  } moves[] = {{8, 1}, {10, 1}, {12, 0}};
  for (const Size& window : windows) {
    const float pixelsPerUnit = std::min(window.Width / 800.0F, window.Height / 600.0F);
    for (const bool across : {true, false}) {
      for (const auto& move : moves) {
        InputState input;
        input.Window = window;
        input.Units = {800, 600};
        const float startX = window.Width / 4.0F, startY = window.Height / 2.0F;
        const float endX = startX + (across ? move.Units * pixelsPerUnit : 0);
        const float endY = startY + (across ? 0 : move.Units * pixelsPerUnit);
        const auto at = [&](std::uint32_t type, float x, float y, std::uint32_t ms) {
          return Finger(type, 1, x / window.Width, y / window.Height, ms);
        };
        ApplyEvent(input, at(SDL_FINGERDOWN, startX, startY, 1000), TickEvent);
        ApplyEvent(input, at(SDL_FINGERMOTION, endX, endY, 1050), TickEvent);
        ApplyEvent(input, at(SDL_FINGERUP, endX, endY, 1100), TickEvent);
        EXPECT_EQ(input.ButtonHits[LeftButton], move.Taps)
            << "window " << window.Width << " x " << window.Height << ", finger moved "
            << move.Units << " units " << (across ? "across" : "down");
      }
    }
  }
}

// SDL 3 (through sdl2-compat) divides a finger's place by one less than the window's size: the
// tap's click must still be at the unit under the finger, here the middle of (500, 450).
TEST(InputState, TouchesClickAtTheUnitUnderTheFingerWhateverSdlDividesBy) {
  const struct {
    FingerSpan Span;
    float Divisor;
  } spans[] = {{FingerSpan::WholeSize, 0}, {FingerSpan::SizeLessOne, 1}};
  for (const auto& s : spans) {
    InputState input;
    input.Window = input.Units = {800, 600};
    input.Span = s.Span;
    const float x = 500.5F / (800 - s.Divisor), y = 450.5F / (600 - s.Divisor);
    ApplyEvent(input, Finger(SDL_FINGERDOWN, 1, x, y, 1000), TickEvent);
    ApplyEvent(input, Finger(SDL_FINGERUP, 1, x, y, 1100), TickEvent);
    EXPECT_EQ(input.MouseX, 500) << "dividing by the size less " << s.Divisor;
    EXPECT_EQ(input.MouseY, 450) << "dividing by the size less " << s.Divisor;
  }
}

}  // namespace
}  // namespace platform
