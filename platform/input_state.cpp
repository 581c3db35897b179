#include "platform/input_state.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdint>

namespace platform {

void InputState::ClearHits() {
  KeyHits.fill(0);
  ButtonHits.fill(0);
}

namespace {

// SDL numbers the right button 3 and the middle button 2; the program the other way round.
int ProgramButton(int sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return LeftButton;
    case SDL_BUTTON_RIGHT:
      return RightButton;
    case SDL_BUTTON_MIDDLE:
      return MiddleButton;
    default:
      return sdlButton;
  }
}

void CountHit(auto& counters, int index) {
  if (index >= 0 && index < static_cast<int>(counters.size())) ++counters[index];
}

// As the platforms' own gestures: held this long without moving, a touch is a long press.
constexpr std::uint32_t LongPressMs = 500;
// A finger that moves further than this, in the program's units, is a drag: the same distance
// on the screen whether the desktop scales the window in pixels (X11) or in units (Wayland).
constexpr float TouchSlop = 10;

float PlaceX(const InputState& input, const SDL_TouchFingerEvent& finger) {
  return FingerPlace(finger.x, input.Window.Width, input.Span);
}

float PlaceY(const InputState& input, const SDL_TouchFingerEvent& finger) {
  return FingerPlace(finger.y, input.Window.Height, input.Span);
}

// A distance in the window, in the program's units. The picture keeps the units' shape in a
// window of another shape, so one axis sets the factor for both: the one with more units per
// window unit.
float InUnits(float distance, const Size& units, const Size& window) {
  if (units.Width <= 0 || units.Height <= 0 || window.Width <= 0 || window.Height <= 0)
    return distance;
  const bool widthSets =
      std::int64_t{units.Width} * window.Height >= std::int64_t{units.Height} * window.Width;
  return widthSets
             ? distance * static_cast<float>(units.Width) / static_cast<float>(window.Width)
             : distance * static_cast<float>(units.Height) / static_cast<float>(window.Height);
}

// A click at the gesture's first finger, in window units like a mouse click; one per gesture.
void ClickAtFirstFinger(InputState& input, int button) {
  TouchGesture& touch = input.Touch;
  input.MouseX = static_cast<int>(touch.StartX[0]);
  input.MouseY = static_cast<int>(touch.StartY[0]);
  CountHit(input.ButtonHits, button);
  touch.State = TouchGesture::Phase::Done;
}

void CheckLongPress(InputState& input, std::uint32_t nowMs) {
  // Signed: a tick stamped just before the finger came down is not a long press.
  if (input.Touch.State == TouchGesture::Phase::Pending &&
      static_cast<std::int32_t>(nowMs - input.Touch.StartMs) >= std::int32_t{LongPressMs})
    ClickAtFirstFinger(input, RightButton);
}

void TouchDown(InputState& input, const SDL_TouchFingerEvent& finger) {
  TouchGesture& touch = input.Touch;
  if (touch.FingersDown == TouchGesture::MostFingers) {
    touch.State = TouchGesture::Phase::Done;
    return;
  }
  const int index = touch.FingersDown++;
  touch.Fingers[index] = finger.fingerId;
  if (index == 0) {
    touch.State = TouchGesture::Phase::Pending;
    touch.TwoFingers = false;
    touch.StartMs = finger.timestamp;
  } else if (index == 1 && touch.State == TouchGesture::Phase::Pending) {
    touch.TwoFingers = true;
  } else {
    touch.State = TouchGesture::Phase::Done;  // three fingers, or a finger after the click
    return;
  }
  touch.StartX[index] = PlaceX(input, finger);
  touch.StartY[index] = PlaceY(input, finger);
}

void TouchMotion(InputState& input, const SDL_TouchFingerEvent& finger) {
  TouchGesture& touch = input.Touch;
  for (int i = 0; i < (touch.TwoFingers ? 2 : 1); ++i) {
    if (touch.Fingers[i] != finger.fingerId) continue;
    const float dx = InUnits(PlaceX(input, finger) - touch.StartX[i], input.Units, input.Window);
    const float dy = InUnits(PlaceY(input, finger) - touch.StartY[i], input.Units, input.Window);
    if (dx * dx + dy * dy > TouchSlop * TouchSlop) touch.State = TouchGesture::Phase::Done;
  }
}

// Only the gesture's own fingers end it. Once one lifts, the gesture has clicked or is done, so
// the order of the fingers left no longer matters.
void TouchUp(InputState& input, const SDL_TouchFingerEvent& finger) {
  TouchGesture& touch = input.Touch;
  const auto end = touch.Fingers.begin() + touch.FingersDown;
  const auto lifted = std::find(touch.Fingers.begin(), end, finger.fingerId);
  if (lifted == end) return;
  if (touch.State == TouchGesture::Phase::Pending)
    ClickAtFirstFinger(input, touch.TwoFingers ? RightButton : LeftButton);
  *lifted = *(end - 1);
  if (--touch.FingersDown == 0) touch = {};
}

// Whether SDL made the mouse event from a touch; such events move SDL's pointer state too.
bool MadeFromTouch(InputState& input, Uint32 which) {
  if (which != SDL_TOUCH_MOUSEID) return false;
  input.SdlPointerAtTouch = true;
  return true;
}

// Touches take their own path: SDL's finger events. The mouse events SDL makes from them, and the
// finger events it makes from the mouse, would count a click twice.
bool ApplyTouchEvent(InputState& input, const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return MadeFromTouch(input, event.button.which);
    case SDL_MOUSEMOTION:
      return MadeFromTouch(input, event.motion.which);
    case SDL_MOUSEWHEEL:
      return event.wheel.which == SDL_TOUCH_MOUSEID;
    case SDL_WINDOWEVENT:
      // The fingers' lifts may go to the window that took the focus.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.Touch = {};
      return false;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      break;
    default:
      return false;
  }
  if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
  CheckLongPress(input, event.tfinger.timestamp);
  if (event.type == SDL_FINGERDOWN) TouchDown(input, event.tfinger);
  if (event.type == SDL_FINGERMOTION) TouchMotion(input, event.tfinger);
  if (event.type == SDL_FINGERUP) TouchUp(input, event.tfinger);
  return true;
}

}  // namespace

void ApplyEvent(InputState& input, const SDL_Event& event, std::uint32_t timerEventType) {
  if (event.type == timerEventType) {
    ++input.TimerTicks;
    CheckLongPress(input, event.common.timestamp);
    return;
  }
  if (ApplyTouchEvent(input, event)) return;
  switch (event.type) {
    case SDL_KEYDOWN:
      if (!event.key.repeat) CountHit(input.KeyHits, event.key.keysym.sym);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // The press's own place, where it has one: the pointer may have come without motion. On
      // Wayland SDL stamps it with its pointer state, which a touch may have moved to the tap.
      if (!input.SdlPointerAtTouch) {
        input.PointerX = event.button.x;
        input.PointerY = event.button.y;
      }
      input.MouseX = input.PointerX;
      input.MouseY = input.PointerY;
      CountHit(input.ButtonHits, ProgramButton(event.button.button));
      break;
    case SDL_MOUSEMOTION:
      input.MouseX = input.PointerX = event.motion.x;
      input.MouseY = input.PointerY = event.motion.y;
      input.SdlPointerAtTouch = false;
      break;
    case SDL_QUIT:
      input.CloseRequested = true;
      break;
    case SDL_SYSWMEVENT:
      ApplyWindowSystemEvent(input.Visibility, *event.syswm.msg);
      break;
    case SDL_WINDOWEVENT:
      ApplyWindowEvent(input.Visibility, event.window.event);
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          input.CloseRequested = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:  // SDL sends it for a new scale as for a new size
          input.WindowResized = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          input.ClearHits();
          break;
      }
      break;
  }
}

}  // namespace platform
