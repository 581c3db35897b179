#pragma once

#include <SDL_events.h>

#include <array>
#include <cstdint>

#include "platform/finger_place.h"
#include "platform/window_geometry.h"
#include "platform/window_visibility.h"

namespace platform {

// Touch screens: a short tap is a left click at the finger, a long press or a two-finger tap a
// right click at the first finger; a drag is nothing. One gesture runs from the first finger down
// to the last of its fingers up and gives at most one click; a finger that was down before it
// began (before the window had the focus or was open) has no part in it.
struct TouchGesture {
  enum class Phase { Idle, Pending, Done };
  static constexpr int MostFingers = 10;  // fingers beyond these are left out
  Phase State = Phase::Idle;
  int FingersDown = 0;
  bool TwoFingers = false;
  std::array<SDL_FingerID, MostFingers> Fingers{};
  std::array<float, 2> StartX{}, StartY{};  // in the window's units, as the pointer comes in
  std::uint32_t StartMs = 0;                // SDL timestamp of the first finger down
};

// Input as the program polls it, built from SDL events by ApplyEvent and nothing else.
struct InputState {
  std::array<int, 256> KeyHits{};   // by key code; keys outside 0..255 are not counted
  std::array<int, 8> ButtonHits{};  // by the program's button number
  int MouseX = 0;  // where the latest click or motion was, the mouse's or a touch's
  int MouseY = 0;
  int PointerX = 0;  // the mouse's own place, from the mouse's events only
  int PointerY = 0;
  // SDL's pointer state, which it stamps on a Wayland button event, was last moved by the mouse
  // events it makes from touches: the place of the next button event is the touch's.
  bool SdlPointerAtTouch = false;
  bool CloseRequested = false;
  int TimerTicks = 0;          // ticks since the previous timer wait
  bool WindowResized = false;  // in units or pixels, since the platform last looked
  WindowVisibility Visibility;
  Size Window;  // in the units the pointer is reported in; fingers are fractions
  Size Units;   // the program's own window, the size OpenDisplay was given
  FingerSpan Span = FingerSpan::WholeSize;  // how SDL made the fingers' fractions
  TouchGesture Touch;

  void ClearHits();
};

// Folds one SDL event into the input state. Ticks of the frame timer arrive as events of
// timerEventType; their timestamps let a long press fire while the finger stays down.
void ApplyEvent(InputState& input, const SDL_Event& event, std::uint32_t timerEventType);

}  // namespace platform
