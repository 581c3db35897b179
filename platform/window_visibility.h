#pragma once

#include <SDL_stdinc.h>

#include <cstdint>

struct SDL_SysWMmsg;
struct SDL_Window;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_surface;

namespace platform {

// Whether anybody can see the window, from each way the desktop has of hiding it.
struct WindowVisibility {
  bool Minimized = false;         // minimized or hidden, as SDL reports it
  bool Unviewable = false;        // X11: off screen by the window manager (another workspace)
  bool Covered = false;           // X11: another window covers all of it
  bool FramesUnanswered = false;  // Wayland: the compositor no longer asks for frames

  [[nodiscard]] bool Hidden() const {
    return Minimized || Unviewable || Covered || FramesUnanswered;
  }
};

// Folds one of SDL's window events (SDL_WINDOWEVENT_*) into the visibility.
void ApplyWindowEvent(WindowVisibility& visibility, Uint8 windowEvent);

// Folds a window-system event that SDL passes on as it is (X11's visibility changes and
// WM_STATE, which SDL does not report) into the visibility; others are ignored.
void ApplyWindowSystemEvent(WindowVisibility& visibility, const SDL_SysWMmsg& message);

// Has SDL pass on the window-system events above for the window, where the window system
// has them (X11).
void WatchWindowSystemEvents(SDL_Window* window);

// A Wayland compositor sends no event when it hides a window (another workspace, minimized), but
// stops answering the surface's frame requests until it shows it again. The watch keeps one
// request outstanding, on a queue of its own so that SDL's dispatch leaves its answers alone.
class FrameWatch {
 public:
  FrameWatch() = default;
  ~FrameWatch() { Stop(); }
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  void Start(SDL_Window* window);  // does nothing where the window is not a Wayland one
  void Stop();                     // before the window goes
  [[nodiscard]] bool Watching() const { return Surface != nullptr; }
  // Around each buffer swap: a request goes out with the swap's commit unless one is outstanding.
  void BeforeSwap();
  void AfterSwap(std::uint64_t nowMs);
  // Blocks until the compositor sends anything (the answer, input, a close request) or a
  // quarter of a second has passed; SDL's pump and Unanswered then dispatch what came.
  void WaitForCompositor();
  // Reads the answers that arrived; true once the outstanding request has gone unanswered for
  // a while and a frame has been swapped after that, so the buffer the compositor keeps is the
  // current view.
  [[nodiscard]] bool Unanswered(std::uint64_t nowMs);

 private:
  static void Answered(void* watch, wl_callback* callback, std::uint32_t time);

  wl_display* Display = nullptr;
  wl_event_queue* Queue = nullptr;
  wl_surface* Surface = nullptr;  // a wrapper that puts the answers on Queue
  wl_callback* Outstanding = nullptr;
  bool Requesting = false;        // a request goes out with the coming commit
  std::uint64_t RequestedMs = 0;  // when the commit that carried it was made
  std::uint64_t LastSwapMs = 0;
};

}  // namespace platform
