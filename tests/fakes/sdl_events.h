#pragma once

#include <SDL_events.h>

#include <cstdint>

// SDL events as tests hand them to the input code or push them onto SDL's queue.

inline SDL_Event OfType(std::uint32_t type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

inline SDL_Event KeyDown(SDL_Keycode key, bool repeat = false) {
  SDL_Event e = OfType(SDL_KEYDOWN);
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

inline SDL_Event ButtonDown(Uint8 button, int x, int y, Uint8 clicks = 1) {
  SDL_Event e = OfType(SDL_MOUSEBUTTONDOWN);
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.clicks = clicks;
  return e;
}

inline SDL_Event Motion(int x, int y) {
  SDL_Event e = OfType(SDL_MOUSEMOTION);
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

inline SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e = OfType(SDL_WINDOWEVENT);
  e.window.event = what;
  return e;
}

// A finger of SDL's touch device 1 at a fraction of the window, at an SDL timestamp.
inline SDL_Event Finger(std::uint32_t type, SDL_FingerID finger, float x, float y,
                        std::uint32_t ms) {
  SDL_Event e = OfType(type);
  e.tfinger.timestamp = ms;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

inline SDL_Event Stamped(SDL_Event e, std::uint32_t ms) {
  e.common.timestamp = ms;
  return e;
}

// The mouse events SDL makes from a touch, and the finger events it makes from the mouse.
inline SDL_Event MadeFromTouch(SDL_Event e) {
  if (e.type == SDL_MOUSEMOTION) e.motion.which = SDL_TOUCH_MOUSEID;
  if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
    e.button.which = SDL_TOUCH_MOUSEID;
  return e;
}

inline SDL_Event MadeFromMouse(SDL_Event e) {
  e.tfinger.touchId = SDL_MOUSE_TOUCHID;
  return e;
}
