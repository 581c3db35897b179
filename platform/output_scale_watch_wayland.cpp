// A scale change of the output under a Wayland window, passed on to SDL 2.26.
#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/output_scale_watch.h"

namespace platform {

namespace {

// Scale and done came with wl_output's version 2; later versions add nothing the watch needs.
constexpr std::uint32_t OutputVersion = 2;

bool IsSdl226() {
  SDL_version version;
  SDL_GetVersion(&version);
  return version.major == 2 && version.minor == 26;
}

}  // namespace

void OutputScaleWatch::Start(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!IsSdl226() || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_WAYLAND)
    return;
  Window = window;
  Display = info.info.wl.display;
  Surface = info.info.wl.surface;
  Queue = wl_display_create_queue(Display);
  auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(Display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), Queue);
  Registry = wl_display_get_registry(display);
  wl_proxy_wrapper_destroy(display);
  // An output that goes sends no more news; its proxy stays until Stop (see there).
  static const wl_registry_listener listener = {
      .global = Announced, .global_remove = [](void*, wl_registry*, std::uint32_t) {}};
  wl_registry_add_listener(Registry, &listener, this);
}

// The compositor tells SDL's window which of the client's outputs it is on, the watch's among them,
// and SDL 2.26 reads any output it is told of before it asks whose it is: a proxy destroyed while
// the window lives would reach it as a null pointer. Version 2 has no release request; the
// compositor keeps the outputs until the connection closes.
void OutputScaleWatch::Stop() {
  for (Output& output : Outputs) wl_output_destroy(output.Proxy);
  Outputs.clear();
  if (Registry != nullptr) wl_registry_destroy(Registry);
  if (Queue != nullptr) wl_event_queue_destroy(Queue);
  Registry = nullptr;
  Queue = nullptr;
  Surface = nullptr;
  Display = nullptr;
  Window = nullptr;
  ScaleChanged = false;
}

// A connection that failed is SDL's pump's to report.
bool OutputScaleWatch::Dispatch() {
  if (Queue == nullptr || wl_display_dispatch_queue_pending(Display, Queue) < 0) return false;
  return std::exchange(ScaleChanged, false) && EnterTheWindowsOutputAnew();
}

void OutputScaleWatch::Announced(void* watch, wl_registry* registry, std::uint32_t name,
                                 const char* interface, std::uint32_t version) {
  if (std::strcmp(interface, wl_output_interface.name) != 0) return;
  auto& self = *static_cast<OutputScaleWatch*>(watch);
  Output& output = self.Outputs.emplace_back(Output{.Watch = &self});
  output.Proxy = static_cast<wl_output*>(
      wl_registry_bind(registry, name, &wl_output_interface, std::min(version, OutputVersion)));
  static const wl_output_listener listener = {
      .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, const char*, const char*, std::int32_t) {},
      .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
      .done = OutputDone,
      .scale = ScaleTold,
      .name = nullptr,  // sent from version 4 on only
      .description = nullptr,
  };
  wl_output_add_listener(output.Proxy, &listener, &output);
}

void OutputScaleWatch::ScaleTold(void* output, wl_output* /*proxy*/, std::int32_t scale) {
  static_cast<Output*>(output)->Told = scale;
}

// An output's first news is its state, which SDL has too: only later ones are changes.
void OutputScaleWatch::OutputDone(void* data, wl_output* /*proxy*/) {
  Output& output = *static_cast<Output*>(data);
  if (output.Complete && output.Told != output.Scale) output.Watch->ScaleChanged = true;
  output.Scale = output.Told;
  output.Complete = true;
}

// SDL 2.26 keeps an output's wl_output in its display's desktop mode, and the window is on the
// display whose output it entered last. The leave and enter leave SDL's list of the window's
// outputs as it was, and the scale it takes is the greatest of theirs, all as SDL knows them now.
bool OutputScaleWatch::EnterTheWindowsOutputAnew() {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(Window);
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.driverdata == nullptr)
    return false;
  auto* output = static_cast<wl_output*>(mode.driverdata);
  auto* proxy = reinterpret_cast<wl_proxy*>(Surface);
  const auto* handlers = static_cast<const wl_surface_listener*>(wl_proxy_get_listener(proxy));
  void* window = wl_proxy_get_user_data(proxy);
  handlers->leave(window, Surface, output);
  handlers->enter(window, Surface, output);
  return true;
}

}  // namespace platform
