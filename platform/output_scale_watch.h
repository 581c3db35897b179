#pragma once

#include <cstdint>
#include <list>

struct SDL_Window;
struct wl_display;
struct wl_event_queue;
struct wl_output;
struct wl_registry;
struct wl_surface;

namespace platform {

// SDL 2.26 gives a Wayland window the scale of the outputs it is on only when the compositor says
// that the window entered or left one (wl_surface.enter and leave). It records a later change of
// an output's scale (wl_output.scale), but the window keeps the old one: an enlarged, blurred
// picture after a change from 1 to 2, four times the pixels, shrunk by the compositor, after one
// from 2 to 1. The watch hears the outputs' scales on a queue of its own and, when one changes,
// passes SDL's window handler a leave and an enter of the output SDL has the window on, so that SDL
// takes the window's scale anew as after a move between outputs: the buffer scale, the drawable
// size and a resize event together. Later SDL (2.28 on, with the compositor's fractional-scale
// protocol) follows scale changes itself, and SDL 3 under sdl2-compat too: the watch starts only
// under SDL 2.26, whose handlers do no more than that; on Windows it does nothing. Its proxies live
// on the window's connection.
class OutputScaleWatch {
 public:
  OutputScaleWatch() = default;
  OutputScaleWatch(const OutputScaleWatch&) = delete;
  OutputScaleWatch& operator=(const OutputScaleWatch&) = delete;

  void Start(SDL_Window* window);  // does nothing but on SDL 2.26's Wayland windows
  void Stop();                     // once SDL's window is destroyed, before SDL's video closes
  // After SDL's pump has dispatched its own share of what the compositor sent: dispatches the
  // outputs' news and, where a scale changed, has SDL take the window's scale anew. True when it
  // did; SDL's events about it then wait in its queue.
  [[nodiscard]] bool Dispatch();

 private:
  struct Output {
    OutputScaleWatch* Watch;
    wl_output* Proxy = nullptr;
    std::int32_t Scale = 1;
    std::int32_t Told = 1;  // since the last done
    bool Complete = false;  // its first done came
  };

  static void Announced(void* watch, wl_registry* registry, std::uint32_t name,
                        const char* interface, std::uint32_t version);
  static void ScaleTold(void* output, wl_output* proxy, std::int32_t scale);
  static void OutputDone(void* output, wl_output* proxy);
  [[nodiscard]] bool EnterTheWindowsOutputAnew();

  SDL_Window* Window = nullptr;
  wl_display* Display = nullptr;
  wl_surface* Surface = nullptr;  // SDL's
  wl_event_queue* Queue = nullptr;
  wl_registry* Registry = nullptr;
  std::list<Output> Outputs;  // the listeners hold their addresses
  bool ScaleChanged = false;
};

}  // namespace platform
