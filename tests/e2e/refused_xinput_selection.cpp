// Loaded into the viewer with LD_PRELOAD: the X server refuses every XInput2 event selection on a
// window of the program's own (SDL selects touch events on its window as it makes it), as a server
// that lacks part of that extension would. The selection goes to the server for a window that
// does not exist, so the refusal is the server's own error, under XInput's major code.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <dlfcn.h>

namespace {

using SelectEvents = int (*)(Display*, Window, XIEventMask*, int);

// libXi's own function. SDL loaded with dlopen (sdl2-compat loads SDL 3 so) brings libXi in
// where RTLD_NEXT does not look; the library is loaded by the time SDL selects anything.
SelectEvents NextSelectEvents() {
  if (void* next = dlsym(RTLD_NEXT, "XISelectEvents")) return reinterpret_cast<SelectEvents>(next);
  void* library = dlopen("libXi.so.6", RTLD_LAZY | RTLD_NOLOAD);
  return library == nullptr ? nullptr
                            : reinterpret_cast<SelectEvents>(dlsym(library, "XISelectEvents"));
}

}  // namespace

extern "C" int XISelectEvents(Display* display, Window window, XIEventMask* masks, int count) {
  static const SelectEvents next = NextSelectEvents();
  // The root window's selections come before the window is made, where any error ends a program.
  const bool refused = window != DefaultRootWindow(display);
  return next(display, refused ? None : window, masks, count);
}
