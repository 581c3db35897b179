// X11's ways of telling that a window is hidden, which SDL does not pass on as window events.
#include <SDL_events.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/window_visibility.h"

namespace platform {

namespace {

// The window whose visibility is watched: the program has one.
Window Watched = None;

int IgnoreErrors(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// A window is seen only while it and every window it sits in are mapped; the server tells a
// window only of its own mapping. A window manager that hides a window by unmapping its frame
// (awesome, on another tag) leaves it unviewable without a word to it, so the viewer hears of
// each window it sits in: framed (reparented), the window is told, and the new frames are
// watched. A frame may go while it is walked: its errors are no fault of the program's.
void WatchFrames(Display* display, Window window) {
  XSync(display, False);
  const XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  while (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && parent != root &&
         parent != None) {
    if (children != nullptr) XFree(children);
    children = nullptr;
    XSelectInput(display, parent, StructureNotifyMask);
    window = parent;
  }
  if (children != nullptr) XFree(children);
  XSync(display, False);
  XSetErrorHandler(previous);
}

// Whether the watched window and every window it sits in are mapped, asked after the frames'
// events are selected, so that no later change goes untold.
bool WatchedIsViewable(Display* display) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, Watched, &attributes) == 0 ||
         attributes.map_state == IsViewable;
}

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
      visibility.Unviewable = visibility.Unmapped = false;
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
    case ReparentNotify:
      if (Watched == None) break;
      WatchFrames(event.xreparent.display, Watched);
      visibility.Unmapped = !WatchedIsViewable(event.xreparent.display);
      break;
    case MapNotify:
    case UnmapNotify:
      if (Watched != None) visibility.Unmapped = !WatchedIsViewable(event.xany.display);
      break;
  }
}

}  // namespace

// On X11 the window is on screen again, however it was hidden.
void ApplyExposure(WindowVisibility& visibility) {
  visibility.Minimized = visibility.Unviewable = visibility.Covered = visibility.Unmapped = false;
}

void ApplyWindowSystemEvent(WindowVisibility& visibility, const SDL_SysWMmsg& message) {
  if (message.subsystem == SDL_SYSWM_X11) ApplyX11Event(visibility, message.msg.x11.event);
}

// The server tells a window's visibility only when it changes, the first time as the window is
// mapped: the mask must be there before that.
void WatchWindowSystemEvents(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return;
  // A window the server reports fully covered, on a desktop that does not composite.
  XSelectInput(display, info.info.x11.window, attributes.your_event_mask | VisibilityChangeMask);
  Watched = info.info.x11.window;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

}  // namespace platform
