// ManagerMappingBelow. Xlib comes after the project's headers, and gtest's, whose names (Status,
// None) its macros would take.
#include "x11_window_managers.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace {

bool Refused = false;  // another manager holds the redirection

// Xlib's default handler ends the process on a protocol error; this one notes a refused
// redirection and lets the program go on.
int NoteRefusal(::Display* /*display*/, XErrorEvent* error) {
  if (error->error_code == BadAccess) Refused = true;
  return 0;
}

}  // namespace

ManagerMappingBelow::ManagerMappingBelow() : Display(XOpenDisplay(nullptr)) {
  auto* display = static_cast<::Display*>(Display);
  if (display == nullptr || pipe(StopPipe) != 0) {
    ADD_FAILURE() << "cannot open the display for the window manager";
    return;
  }
  XErrorHandler previous = XSetErrorHandler(NoteRefusal);
  // The server grants SubstructureRedirectMask on a root window to one client at a time and
  // answers any other with BadAccess.
  XSelectInput(display, DefaultRootWindow(display),
               SubstructureRedirectMask | SubstructureNotifyMask);
  // Errors arrive asynchronously, so the round trip brings a refusal in while NoteRefusal is still
  // installed and before Refused is read.
  XSync(display, False);
  XSetErrorHandler(previous);
  Managing = !Refused;
  EXPECT_TRUE(Managing) << "another window manager runs on the display";
  // Started last: from here until the join, only the thread uses the connection.
  if (Managing) Thread = std::thread(&ManagerMappingBelow::Manage, this);
}

ManagerMappingBelow::~ManagerMappingBelow() {
  // Manage uses both the pipe and the connection, so the thread must end before either is closed.
  // Without a redirection no thread was started.
  if (Thread.joinable()) {
    const char stop = 0;
    EXPECT_EQ(write(StopPipe[1], &stop, 1), 1);
    Thread.join();
  }
  for (const int end : StopPipe)
    if (end >= 0) close(end);
  if (Display != nullptr) XCloseDisplay(static_cast<::Display*>(Display));
}

void ManagerMappingBelow::Manage() {
  auto* display = static_cast<::Display*>(Display);
  pollfd sources[] = {{ConnectionNumber(display), POLLIN, 0}, {StopPipe[0], POLLIN, 0}};
  for (;;) {
    // Xlib may already have read events into its own queue, where poll on the socket would not see
    // them, so the queue is emptied before each wait.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapRequest) {
        // Lowered while still unmapped, so that it never appears above the others.
        XLowerWindow(display, event.xmaprequest.window);
        XMapWindow(display, event.xmaprequest.window);
      } else if (event.type == ConfigureRequest) {
        // The server leaves a redirected request undone; value_mask tells which of the copied
        // fields the client set.
        const XConfigureRequestEvent& request = event.xconfigurerequest;
        XWindowChanges changes{.x = request.x,
                               .y = request.y,
                               .width = request.width,
                               .height = request.height,
                               .border_width = request.border_width,
                               .sibling = request.above,
                               .stack_mode = request.detail};
        // Restacking stays the manager's: a window raising itself stays where it is.
        XConfigureWindow(display, request.window, request.value_mask & ~(CWSibling | CWStackMode),
                         &changes);
      }
    }
    XFlush(display);
    // Waits without a time limit; the destructor's byte in the pipe ends it.
    if (poll(sources, 2, -1) < 0 || (sources[1].revents & POLLIN) != 0) return;
  }
}
