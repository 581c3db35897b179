// The frame timer: SDL's timer thread posts a tick on a fixed grid, and the frame loop waits for
// it, or, while nobody can see the window, for the window to show again.
#include <SDL.h>

#include <algorithm>

#include "platform/display_errors.h"
#include "platform/sdl_platform.h"

namespace platform {

namespace {

// How often the timer's thread looks in while ticks pause; a click right after the window shows
// again is drawn at most this late (the first frame is drawn at once).
constexpr Uint32 PausedTickMs = 200;

}  // namespace

void SdlPlatform::CreateTimer(int rate) {
  Schedule.PeriodMs = std::max(1, 1000 / rate);  // 60 Hz becomes 16 ms, 62.5 ticks a second
  Schedule.NextMs = SDL_GetTicks64() + Schedule.PeriodMs;
  TimerId = SDL_AddTimer(Schedule.PeriodMs, PushTick, this);
}

// Runs on SDL's timer thread, the only one that touches the schedule once the timer runs.
Uint32 SdlPlatform::PushTick(Uint32 /*interval*/, void* platform) {
  auto& self = *static_cast<SdlPlatform*>(platform);
  // Nobody waits for ticks while the window is hidden: the timer's thread wakes seldom (every
  // wake-up costs under Wine), and the grid goes on from the time it resumes.
  if (self.TicksPaused) return PausedTickMs;
  SDL_Event tick{};
  tick.type = self.TimerEventType;
  SDL_PushEvent(&tick);
  return self.Schedule.Advance(SDL_GetTicks64());
}

void SdlPlatform::WaitTimer() {
  WaitForTick();
  UpdateVisibilityFromFrames();
  if (!Input.Visibility.Hidden() || QuitPending()) return;
  // Nobody sees a frame of a hidden window: the viewer only reads events until the window shows
  // again (the next frame follows at once) or the user asks to quit, and the ticks stop meanwhile.
  // X11 and Windows tell with an event that the window shows again; Wayland only answers the
  // frame request, which comes on the compositor's connection like every other event there.
  TicksPaused = true;
  while (Input.Visibility.Hidden() && !QuitPending()) {
    if (Frames.Watching())
      WaitForWaylandEvent();
    else
      WaitForEvent();
    UpdateVisibilityFromFrames();
  }
  TicksPaused = false;
}

void SdlPlatform::WaitForTick() {
  PumpEvents();
  SDL_Event event;
  while (Input.TimerTicks == 0 && SDL_WaitEvent(&event)) {
    Handle(event);
    PumpEvents();
  }
  Input.TimerTicks = 0;
}

void SdlPlatform::WaitForEvent() {
  SDL_Event event;
  if (SDL_WaitEvent(&event)) Handle(event);
  PumpEvents();
}

// SDL_WaitEvent's counterpart on Wayland, where the frame answer that shows the window again comes
// on the watch's own queue: waits for anything from the compositor, or a quarter of a second.
void SdlPlatform::WaitForWaylandEvent() {
  PumpEvents();  // SDL dispatches what was read already before the wait
  // SDL's pump may have read the news the wait is for: a request to quit here, the frame answer
  // in the watch's own wait.
  if (QuitPending()) return;
  if (!Frames.ReadCompositorEvents()) ExitIfDisplayLost(Window);
  PumpEvents();
}

}  // namespace platform
