#include "platform/input_state.h"

#include "platform/platform.h"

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

}  // namespace

void ApplyEvent(InputState& input, const SDL_Event& event, std::uint32_t timerEventType) {
  if (event.type == timerEventType) {
    ++input.TimerTicks;
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      if (!event.key.repeat) CountHit(input.KeyHits, event.key.keysym.sym);
      break;
    case SDL_MOUSEBUTTONDOWN:
      CountHit(input.ButtonHits, ProgramButton(event.button.button));
      break;
    case SDL_MOUSEMOTION:
      input.MouseX = event.motion.x;
      input.MouseY = event.motion.y;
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
