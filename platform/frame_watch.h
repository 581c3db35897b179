#pragma once

#include <cstdint>

struct SDL_Window;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_surface;

namespace platform {

// A Wayland compositor sends no event when it hides a window (another workspace, minimized), but
// stops answering the surface's frame requests until it shows it again. The watch keeps one
// request outstanding, on a queue of its own so that SDL's dispatch leaves its answers alone.
// Windows, which reports a minimized window to SDL itself, has a watch that watches nothing. Its
// proxies live on the window's connection, so its owner stops it before the window goes; no
// destructor could.
class FrameWatch {
 public:
  FrameWatch() = default;
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  void Start(SDL_Window* window);  // does nothing where the window is not a Wayland one
  void Start(wl_display* display, wl_surface* surface);
  void Stop();
  [[nodiscard]] bool Watching() const { return Surface != nullptr; }
  // Around each buffer swap: a request goes out with the swap's commit unless one is outstanding.
  void BeforeSwap();
  void AfterSwap(std::uint64_t nowMs);
  // Blocks until the compositor sends anything (the answer, input, a close request) or a
  // quarter of a second has passed, unless an answer that SDL's pump read already is waiting;
  // Reads what came into the queues; SDL's pump and DispatchAnswers then dispatch it. False once
  // the connection failed.
  [[nodiscard]] bool ReadCompositorEvents();
  // Dispatches the answers that arrived; false once the connection failed.
  [[nodiscard]] bool DispatchAnswers();
  // True once the outstanding request has gone unanswered for longer than any slow link or busy
  // compositor takes, and a frame has been swapped after that, so the buffer the compositor keeps
  // is the current view.
  [[nodiscard]] bool Unanswered(std::uint64_t nowMs) const;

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
