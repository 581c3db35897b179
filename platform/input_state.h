#pragma once

#include <SDL_events.h>

#include <array>
#include <cstdint>

#include "platform/window_visibility.h"

namespace platform {

// Input as the program polls it, built from SDL events by ApplyEvent and nothing else.
struct InputState {
  std::array<int, 256> KeyHits{};   // by key code; keys outside 0..255 are not counted
  std::array<int, 8> ButtonHits{};  // by the program's button number
  int MouseX = 0;
  int MouseY = 0;
  bool CloseRequested = false;
  int TimerTicks = 0;          // ticks since the previous timer wait
  bool WindowResized = false;  // in units or pixels, since the platform last looked
  WindowVisibility Visibility;

  void ClearHits();
};

// Folds one SDL event into the input state. Ticks of the frame timer arrive as events of
// timerEventType.
void ApplyEvent(InputState& input, const SDL_Event& event, std::uint32_t timerEventType);

}  // namespace platform
