// Touches a KWin session as a touch screen would, through KWin's fake-input protocol: reads
// "down ID X Y", "motion ID X Y" and "up ID" lines (X and Y in the desktop's units, fractions
// allowed) from standard input and answers each with "ok" once KWin has taken it. A mouse beside
// the touch screen: "pointer X Y" moves the pointer there, "click" clicks its left button.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* FakeInput = nullptr;

void Announced(void* /*data*/, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
  // Touch came with version 2, the pointer's absolute motion with 3.
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 2)
    FakeInput = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
        registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 3U)));
}

void Removed(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener Listener = {Announced, Removed};

bool ApplyMouse(const std::string& what, std::istringstream& words) {
  double x = 0, y = 0;
  if (what == "click") {
    for (const auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED})
      org_kde_kwin_fake_input_button(FakeInput, BTN_LEFT, state);
    return true;
  }
  if (!(words >> x >> y) || org_kde_kwin_fake_input_get_version(FakeInput) <
                                ORG_KDE_KWIN_FAKE_INPUT_POINTER_MOTION_ABSOLUTE_SINCE_VERSION)
    return false;
  org_kde_kwin_fake_input_pointer_motion_absolute(FakeInput, wl_fixed_from_double(x),
                                                  wl_fixed_from_double(y));
  return true;
}

bool Apply(const std::string& line) {
  std::istringstream words(line);
  std::string what;
  std::uint32_t id = 0;
  double x = 0, y = 0;
  words >> what;
  if (what == "pointer" || what == "click") return ApplyMouse(what, words);
  words >> id;
  if (what == "up") {
    org_kde_kwin_fake_input_touch_up(FakeInput, id);
  } else if ((what == "down" || what == "motion") && (words >> x >> y)) {
    (what == "down" ? org_kde_kwin_fake_input_touch_down : org_kde_kwin_fake_input_touch_motion)(
        FakeInput, id, wl_fixed_from_double(x), wl_fixed_from_double(y));
  } else {
    return false;
  }
  org_kde_kwin_fake_input_touch_frame(FakeInput);
  return true;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "fake_touch: no Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &Listener, nullptr);
  wl_display_roundtrip(display);
  if (FakeInput == nullptr) {
    std::fprintf(stderr, "fake_touch: the compositor offers no fake input with touch\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(FakeInput, "fake_touch", "touch the viewer in a test");
  // KWin 6 adds the touch device, and the seat's touch capability, once it has heard from us.
  wl_display_roundtrip(display);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!Apply(line)) {
      std::fprintf(stderr, "fake_touch: cannot read '%s'\n", line.c_str());
      return 1;
    }
    if (wl_display_roundtrip(display) < 0) {
      std::fprintf(stderr, "fake_touch: the compositor closed the connection\n");
      return 1;
    }
    std::printf("ok\n");
    std::fflush(stdout);
  }
  wl_display_disconnect(display);
  return 0;
}
