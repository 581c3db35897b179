#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "platform/desktop_scale.h"

namespace platform {

namespace {

int IgnoreErrors(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// The settings manager's window scale, as GTK reads it: the _XSETTINGS_SETTINGS property of the
// window that owns the screen's _XSETTINGS_S<screen> selection.
std::optional<double> ReadXSettingsWindowScale(Display* x) {
  const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(x));
  const Window manager = XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False));
  if (manager == None) return std::nullopt;
  const Atom settings = XInternAtom(x, "_XSETTINGS_SETTINGS", False);
  // The manager may quit between the two requests; its window gone is no error of the program's.
  XSync(x, False);
  const XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
  Atom type = None;
  int format = 0;
  unsigned long size = 0, after = 0;
  unsigned char* data = nullptr;
  // Settings take a few kilobytes; 64 KiB (in 4-byte units) leaves ample room.
  const bool read = XGetWindowProperty(x, manager, settings, 0, 16384, False, settings, &type,
                                       &format, &size, &after, &data) == Success;
  XSync(x, False);
  XSetErrorHandler(previous);
  std::optional<double> scale;
  if (read && data != nullptr && type == settings && format == 8)
    scale = XSettingsWindowScale(std::span<const unsigned char>(data, size));
  if (data != nullptr) XFree(data);
  return scale;
}

}  // namespace

double ReadX11DesktopScale() {
  const std::optional<double> gdkScale = GdkScale(std::getenv("GDK_SCALE"));
  // A connection of its own, before SDL's window exists: the window is made at the scaled size.
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) return DesktopScale(gdkScale, std::nullopt, std::nullopt);
  const std::optional<double> xsettingsScale = ReadXSettingsWindowScale(x);
  // Xlib reads the root window's RESOURCE_MANAGER property, as xrdb loads it, on connecting.
  const char* resources = XResourceManagerString(x);
  const std::optional<double> xftDpiScale =
      resources != nullptr ? XftDpiScale(resources) : std::nullopt;
  XCloseDisplay(x);
  return DesktopScale(gdkScale, xsettingsScale, xftDpiScale);
}

}  // namespace platform
