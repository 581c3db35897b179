#include "x11_window_managers.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <fstream>

I3::I3() {
  std::ofstream(Config) << "font pango:monospace 8\nipc-socket " << Folder.Path << "/ipc\n";
  Process.emplace(ViewerLaunch{.Command = {"i3", "-c", Config}});
  EXPECT_TRUE(Eventually([&] {
    return RunCommand("test -S " + Quoted(Folder.Path + "/ipc")).Status == 0;
  })) << Process->Stderr();
}

std::string I3::Message(const std::string& arguments, const std::string& filter) {
  const CommandResult result =
      RunCommand("i3-msg -s " + Quoted(Folder.Path + "/ipc") + " " + arguments +
                     (filter.empty() ? "" : " | jq -r " + Quoted(filter)),
                 30);
  EXPECT_EQ(result.Status, 0) << arguments << ": " << result.Output;
  return result.Output;
}

MutterOnX11::MutterOnX11() {
  Process.emplace(ViewerLaunch{
      .Command = {"dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"},
      .Environment = {"HOME=" + Home.Path, "XDG_RUNTIME_DIR=" + Home.Path,
                      "XDG_CONFIG_HOME=" + Home.Path + "/config"}});
  // A window manager that follows the EWMH names its check window on the root window.
  EXPECT_TRUE(Eventually([&] {
    return RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'")
               .Status == 0;
  })) << "mutter did not come up: "
      << Process->Stderr();
}

namespace {

bool Refused = false;  // another manager holds the redirection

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
  XSelectInput(display, DefaultRootWindow(display),
               SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display, False);
  XSetErrorHandler(previous);
  Managing = !Refused;
  EXPECT_TRUE(Managing) << "another window manager runs on the display";
  if (Managing) Thread = std::thread(&ManagerMappingBelow::Manage, this);
}

ManagerMappingBelow::~ManagerMappingBelow() {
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
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapRequest) {
        XLowerWindow(display, event.xmaprequest.window);
        XMapWindow(display, event.xmaprequest.window);
      } else if (event.type == ConfigureRequest) {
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
    if (poll(sources, 2, -1) < 0 || (sources[1].revents & POLLIN) != 0) return;
  }
}
