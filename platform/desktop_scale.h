#pragma once

#include <optional>
#include <span>
#include <string_view>

// The display scale of an X11 desktop, found as desktop toolkits find it (GTK's window scale, else
// Xft.dpi as Qt reads it), and the window's size in pixels at that scale. SDL 2.26
// scales no X11 window, so at scale s the program makes its window s times as large in pixels and
// maps the pointer back into units itself (window_geometry.h).
namespace platform {

// The scale of the X11 desktop on DISPLAY, from GDK_SCALE, the screen's XSETTINGS and its
// resources; 1 where nothing says otherwise, and always 1 in the Windows build, which has no X11.
double ReadX11DesktopScale();

// Each reader gives nothing when its source says nothing, and the scale it reads otherwise, which
// may be nonsense (zero, negative, unreadable text gives 0); DesktopScale weeds that out.

// The GDK_SCALE environment variable's value (nullptr when unset): a whole number.
std::optional<double> GdkScale(const char* value);

// The Gdk/WindowScalingFactor integer of an XSETTINGS blob (the _XSETTINGS_SETTINGS property of
// the screen's settings manager). A blob that is cut short or malformed says nothing.
std::optional<double> XSettingsWindowScale(std::span<const unsigned char> settings);

// The Xft.dpi line of the resource text that xrdb loads (RESOURCE_MANAGER), over 96 dpi.
std::optional<double> XftDpiScale(std::string_view resources);

// The first source that says something decides, in GTK's order: GDK_SCALE overrides the
// settings manager's window scale, and only without either does Xft.dpi count. No source, or a
// nonsense value, means 1; other values are held between 1 and 4.
double DesktopScale(std::optional<double> gdkScale, std::optional<double> xsettingsScale,
                    std::optional<double> xftDpiScale);

// A length of the window in pixels at the scale, to the nearest pixel.
int ScaledSize(int units, double scale);

}  // namespace platform
