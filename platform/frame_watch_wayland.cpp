// Wayland's way of telling that a window is hidden: its frame requests go unanswered.
#include <SDL_syswm.h>
#include <poll.h>
#include <wayland-client.h>

#include <utility>

#include "platform/frame_watch.h"

namespace platform {

// Hidden once the request has waited this long. A compositor answers a shown window within a
// refresh or two, but the answer may take a slow link's round trip (waypipe over 300 ms) or a
// loaded compositor's delay on top: only a hidden window leaves it unanswered for a second.
constexpr std::uint64_t UnansweredMs = 1000;

void FrameWatch::Start(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) return;
  Start(info.info.wl.display, info.info.wl.surface);
}

void FrameWatch::Start(wl_display* display, wl_surface* surface) {
  Display = display;
  Queue = wl_display_create_queue(Display);
  Surface = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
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

bool FrameWatch::ReadCompositorEvents() {
  if (Display == nullptr) return true;
  bool answered = false;
  while (wl_display_prepare_read_queue(Display, Queue) != 0) {
    const int dispatched = wl_display_dispatch_queue_pending(Display, Queue);
    if (dispatched < 0) return false;  // the answer stays queued: it would be tried forever
    answered = answered || dispatched > 0;
  }
  // SDL's pump read the answer before the wait: the window shows already.
  if (answered) {
    wl_display_cancel_read(Display);
    return true;
  }
  wl_display_flush(Display);
  pollfd connection{wl_display_get_fd(Display), POLLIN, 0};
  if (poll(&connection, 1, LongestWaitMs) > 0) return wl_display_read_events(Display) == 0;
  wl_display_cancel_read(Display);
  return true;
}

bool FrameWatch::DispatchAnswers() {
  return Display == nullptr || wl_display_dispatch_queue_pending(Display, Queue) >= 0;
}

bool FrameWatch::Unanswered(std::uint64_t nowMs) const {
  return Outstanding != nullptr && nowMs > RequestedMs + UnansweredMs &&
         LastSwapMs > RequestedMs + UnansweredMs;
}

void FrameWatch::Answered(void* watch, wl_callback* callback, std::uint32_t /*time*/) {
  wl_callback_destroy(callback);
  static_cast<FrameWatch*>(watch)->Outstanding = nullptr;
}

}  // namespace platform
