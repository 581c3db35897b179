#pragma once

struct SDL_Window;

namespace platform {

// Mends what SDL tells an X11 window manager about the window, before the window is shown. SDL 2
// marks a window transient for the root window (a dialog of the whole desktop) when the server
// knows no Motif window-manager hints yet, as under herbstluftwm, dwm and awesome: herbstluftwm
// then gives the window no focus as it appears, and the first click only focuses it. Elsewhere
// (Wayland, Windows) it does nothing.
void MendWindowManagerHints(SDL_Window* window);

}  // namespace platform
