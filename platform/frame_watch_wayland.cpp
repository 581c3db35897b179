// Wayland's way of telling that a window is hidden: its frame requests go unanswered.
#include <SDL_syswm.h>
#include <poll.h>
#include <wayland-client.h>

#include <utility>

#include "platform/window_visibility.h"

namespace platform {

// Hidden once the request has waited this long: the compositors answer within a refresh or two.
constexpr std::uint64_t UnansweredMs = 100;

void FrameWatch::Start(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) return;
  Display = info.info.wl.display;
  Queue = wl_display_create_queue(Display);
  Surface = static_cast<wl_surface*>(wl_proxy_create_wrapper(info.info.wl.surface));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(Surface), Queue);
}

void FrameWatch::Stop() {
  if (Outstanding != nullptr) wl_callback_destroy(Outstanding);
  if (Surface != nullptr) wl_proxy_wrapper_destroy(Surface);
  if (Queue != nullptr) wl_event_queue_destroy(Queue);
  Outstanding = nullptr;
  Requesting = false;
  Surface = nullptr;
  Queue = nullptr;
  Display = nullptr;
}

void FrameWatch::BeforeSwap() {
  if (Surface == nullptr || Outstanding != nullptr) return;
  static const wl_callback_listener listener = {Answered};
  Outstanding = wl_surface_frame(Surface);
  wl_callback_add_listener(Outstanding, &listener, this);
  Requesting = true;
}

// The compositor sees the request with the commit, at the end of a swap that can take long on
// slow drivers: the wait counts from there.
void FrameWatch::AfterSwap(std::uint64_t nowMs) {
  LastSwapMs = nowMs;
  if (std::exchange(Requesting, false)) RequestedMs = nowMs;
}

// The longest wait without news from the compositor: the wait ends for little else, and a
// connection that broke without a word is noticed soon.
constexpr int LongestWaitMs = 250;

void FrameWatch::WaitForCompositor() {
  if (Display == nullptr) return;
  while (wl_display_prepare_read_queue(Display, Queue) != 0)
    wl_display_dispatch_queue_pending(Display, Queue);
  wl_display_flush(Display);
  pollfd connection{wl_display_get_fd(Display), POLLIN, 0};
  if (poll(&connection, 1, LongestWaitMs) > 0)
    wl_display_read_events(Display);
  else
    wl_display_cancel_read(Display);
}

bool FrameWatch::Unanswered(std::uint64_t nowMs) {
  if (Display == nullptr) return false;
  wl_display_dispatch_queue_pending(Display, Queue);
  return Outstanding != nullptr && nowMs > RequestedMs + UnansweredMs &&
         LastSwapMs > RequestedMs + UnansweredMs;
}

void FrameWatch::Answered(void* watch, wl_callback* callback, std::uint32_t /*time*/) {
  wl_callback_destroy(callback);
  static_cast<FrameWatch*>(watch)->Outstanding = nullptr;
}

}  // namespace platform
