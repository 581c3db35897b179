/*
 * Serves one Wayland client from inside the test. The constructor makes the display and the socket
 * pair; Serve then dispatches requests, which run Bind, CreateSurface and Frame in turn, and these
 * leave the surface and callback in the object for AnswerFrame and FailTheConnection to use.
 */
#include "small_compositor.h"

#include <sys/socket.h>
#include <wayland-server.h>

namespace {

// Works only for resources given the compositor as user data, as Bind and CreateSurface do.
SmallCompositor& Of(wl_resource* resource) {
  return *static_cast<SmallCompositor*>(wl_resource_get_user_data(resource));
}

void Destroy(wl_client* /*client*/, wl_resource* resource) { wl_resource_destroy(resource); }

void Frame(wl_client* client, wl_resource* surface, uint32_t id) {
  Of(surface).Frame = wl_resource_create(client, &wl_callback_interface, 1, id);
}

// The requests a frame watch makes; the others never come.
const struct wl_surface_interface SurfaceRequests = [] {
  struct wl_surface_interface requests {};
  requests.destroy = Destroy;
  requests.frame = Frame;
  // Does nothing but must be set: libwayland aborts on a request whose handler is null.
  requests.commit = [](wl_client*, wl_resource*) {};
  return requests;
}();

void CreateSurface(wl_client* client, wl_resource* compositor, uint32_t id) {
  SmallCompositor& self = Of(compositor);
  self.Surface = wl_resource_create(client, &wl_surface_interface, 4, id);
  wl_resource_set_implementation(self.Surface, &SurfaceRequests, &self, nullptr);
}

const struct wl_compositor_interface CompositorRequests = [] {
  struct wl_compositor_interface requests {};
  requests.create_surface = CreateSurface;
  return requests;
}();

void Bind(wl_client* client, void* self, uint32_t version, uint32_t id) {
  wl_resource* compositor = wl_resource_create(client, &wl_compositor_interface, version, id);
  wl_resource_set_implementation(compositor, &CompositorRequests, self, nullptr);
}

}  // namespace

SmallCompositor::SmallCompositor() : Display(wl_display_create()) {
  Loop = wl_display_get_event_loop(Display);
  wl_global_create(Display, &wl_compositor_interface, 4, this, Bind);
  int ends[2];
  // On failure ClientFd stays -1 and Client null.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  Client = wl_client_create(Display, ends[0]);
  ClientFd = ends[1];
}

SmallCompositor::~SmallCompositor() {
  wl_display_destroy_clients(Display);  // wl_display_destroy leaves them, with their sockets
  wl_display_destroy(Display);
}

void SmallCompositor::Serve() {
  // Timeout 0 returns at once when nothing is waiting.
  wl_event_loop_dispatch(Loop, 0);
  wl_display_flush_clients(Display);
}

// Needs a pending frame request. Clearing Frame makes FrameRequested false until the next one.
void SmallCompositor::AnswerFrame() {
  wl_callback_send_done(Frame, 0);
  wl_resource_destroy(Frame);
  Frame = nullptr;
  wl_display_flush_clients(Display);
}

// Needs a surface, so the client must have created one and Serve must have run.
void SmallCompositor::FailTheConnection() {
  wl_resource_post_error(Surface, WL_SURFACE_ERROR_INVALID_SCALE, "refused by the test");
  wl_display_flush_clients(Display);
}
