// X11's and Wayland's ways of telling that a window is hidden, which SDL does not pass on as
// window events.
#include <SDL_events.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wayland-client.h>

#include <utility>

#include "platform/window_visibility.h"

namespace platform {

namespace {

// The ICCCM state the window manager gives the window: Normal while it is on screen, Iconic
// when minimized, Withdrawn where a tiling manager keeps it on another workspace (i3). A
// window with no state has no window manager to hide it.
bool ManagerHidesWindow(Display* display, Window window, Atom wmState) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, wmState, 0, 1, False, wmState, &type, &format, &items,
                         &after, &data) != Success)
    return false;
  const bool hidden = data != nullptr && items == 1 && format == 32 &&
                      *reinterpret_cast<const long*>(data) != NormalState;
  if (data != nullptr) XFree(data);
  return hidden;
}

void ApplyX11Event(WindowVisibility& visibility, const XEvent& event) {
  switch (event.type) {
    case VisibilityNotify:  // sent only while the window is viewable
      visibility.Unviewable = false;
      visibility.Covered = event.xvisibility.state == VisibilityFullyObscured;
      break;
    case PropertyNotify: {
      const XPropertyEvent& change = event.xproperty;
      const Atom wmState = XInternAtom(change.display, "WM_STATE", False);  // cached by Xlib
      if (change.atom == wmState)
        visibility.Unviewable = change.state == PropertyNewValue &&
                                ManagerHidesWindow(change.display, change.window, wmState);
      break;
    }
  }
}

}  // namespace

void ApplyWindowSystemEvent(WindowVisibility& visibility, const SDL_SysWMmsg& message) {
  if (message.subsystem == SDL_SYSWM_X11) ApplyX11Event(visibility, message.msg.x11.event);
}

void WatchWindowSystemEvents(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return;
  // A window the server reports fully covered, on a desktop that does not composite.
  XSelectInput(display, info.info.x11.window, attributes.your_event_mask | VisibilityChangeMask);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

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
