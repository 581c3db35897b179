/*
 * Puts the settings on a 1 x 1 window, never mapped, before it takes the selection, so that a
 * client that finds the owner finds its settings too.
 */
#include "settings_manager.h"

#include <X11/Xlib.h>

#include <stdexcept>
#include <vector>

#include "xsettings_blob.h"

SettingsManager::SettingsManager(int windowScale) : X(XOpenDisplay(nullptr)) {
  if (X == nullptr) throw std::runtime_error("no X display for the settings manager");
  const Window window = XCreateSimpleWindow(X, DefaultRootWindow(X), 0, 0, 1, 1, 0, 0, 0);
  const Atom settings = XInternAtom(X, "_XSETTINGS_SETTINGS", False);
  const std::vector<unsigned char> blob = XSettingsBlob()
                                              .String("Net/ThemeName", "Adwaita")
                                              .Integer("Gdk/WindowScalingFactor", windowScale)
                                              .Bytes();
  XChangeProperty(X, window, settings, settings, 8, PropModeReplace, blob.data(),
                  static_cast<int>(blob.size()));
  const Atom selection = XInternAtom(X, "_XSETTINGS_S0", False);
  XSetSelectionOwner(X, selection, window, CurrentTime);
  // XSetSelectionOwner returns no sign of failure, so the owner is read back; waiting for that
  // reply also sends the buffered requests before it to the server.
  if (XGetSelectionOwner(X, selection) != window) {
    // A constructor that throws gets no destructor call, so the connection is closed here.
    XCloseDisplay(X);
    throw std::runtime_error("another settings manager owns _XSETTINGS_S0");
  }
}

// The selection and the window go with the connection.
SettingsManager::~SettingsManager() { XCloseDisplay(X); }
