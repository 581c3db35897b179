// Whether a Wayland window would have a frame: the compositor draws one where it offers
// server-side decorations (the xdg-decoration protocol: KWin, Sway), and SDL then asks for them;
// elsewhere (mutter, Weston) SDL has libdecor draw it, which can only with a plugin, and without
// one shows the window bare, with no title bar and no close box, and no error.
#include <SDL_hints.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/video_driver.h"

namespace platform {

namespace {

// What the compositor's globals tell of it.
struct Compositor {
  bool Answered = false;
  bool DrawsFrames = false;  // offers server-side decorations (the xdg-decoration protocol)
  bool IsMir = false;
};

void NoteGlobal(void* compositor, wl_registry* /*registry*/, uint32_t /*name*/,
                const char* interface, uint32_t /*version*/) {
  auto& noted = *static_cast<Compositor*>(compositor);
  if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) noted.DrawsFrames = true;
  if (std::strcmp(interface, "mir_shell_v1") == 0) noted.IsMir = true;
}

void IgnoreRemoval(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

// How long the probe waits to connect to the compositor and for its answer: one that has not
// answered by then is taken as hung, as if none were there.
constexpr int AnswerTimeoutMs = 1500;

void NoteAnswer(void* answered, wl_callback* /*callback*/, uint32_t /*data*/) {
  *static_cast<bool*>(answered) = true;
}

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Waits until the compositor has answered everything asked before, until the deadline.
bool WaitForAnswer(wl_display* display, Clock::time_point deadline) {
  bool answered = false;
  const wl_callback_listener listener{NoteAnswer};
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &listener, &answered);
  while (!answered) {
    if (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) break;
      continue;
    }
    wl_display_flush(display);
    const int left = MillisecondsLeft(deadline);
    pollfd connection{.fd = wl_display_get_fd(display), .events = POLLIN, .revents = 0};
    if (left == 0 || poll(&connection, 1, left) <= 0) {
      wl_display_cancel_read(display);
      break;
    }
    if (wl_display_read_events(display) != 0 || wl_display_dispatch_pending(display) < 0) break;
  }
  wl_callback_destroy(sync);
  return answered;
}

// The compositor's socket as libwayland finds it: WAYLAND_DISPLAY, a path of its own or a name in
// XDG_RUNTIME_DIR. Empty where there is none to try: no name (an empty one counts as none), or a
// name without the folder, where libwayland would only complain on standard error.
std::string CompositorSocketPath() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') return {};
  if (*name == '/') return name;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime != '/') return {};
  return std::string(runtime) + "/" + name;
}

// A descriptor connected to the socket at the path, or -1. The connection is made without
// blocking: a compositor that has hung with its queue of new connections full would otherwise hold
// the viewer for ever; the queue is tried again until the deadline.
int ConnectBefore(const std::string& path, Clock::time_point deadline) {
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  if (path.size() >= sizeof address.sun_path) return -1;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  constexpr int RetryMs = 10;
  for (;;) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      // libwayland expects a blocking descriptor, as it makes its own.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    const int left = MillisecondsLeft(deadline);
    if (errno != EAGAIN || left == 0) break;
    poll(nullptr, 0, std::min(RetryMs, left));
  }
  close(fd);
  return -1;
}

Compositor ProbeCompositor() {
  Compositor compositor;
  const std::string path = CompositorSocketPath();
  if (path.empty()) return compositor;
  const auto deadline = Clock::now() + std::chrono::milliseconds(AnswerTimeoutMs);
  const int fd = ConnectBefore(path, deadline);
  if (fd < 0) return compositor;
  wl_display* display = wl_display_connect_to_fd(fd);  // closes the descriptor if it fails
  if (display == nullptr) return compositor;
  const wl_registry_listener listener{NoteGlobal, IgnoreRemoval};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &compositor);
  compositor.Answered = WaitForAnswer(display, deadline);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return compositor;
}

// Where libdecor looks for plugins: the folders LIBDECOR_PLUGIN_DIR lists, or else the one built
// into it, libdecor/plugins-1 beside the library itself.
std::string PluginFolders() {
  if (const char* folders = std::getenv("LIBDECOR_PLUGIN_DIR")) return folders;
  void* libdecor = dlopen("libdecor-0.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (libdecor == nullptr) return {};
  link_map* library = nullptr;
  std::string folder;
  if (dlinfo(libdecor, RTLD_DI_LINKMAP, &library) == 0 && library != nullptr)
    folder = std::filesystem::path(library->l_name).parent_path() / "libdecor" / "plugins-1";
  dlclose(libdecor);
  return folder;
}

// Looked for, not loaded: loading them here would load them twice, libdecor loading them again
// (the GTK plugin brings GTK), and one that crashes would end the viewer before it could turn to
// X11 (see X11RestartOnCrash).
bool HasLibdecorPlugin() {
  const std::string folders = PluginFolders();
  for (std::string_view rest = folders; !rest.empty();) {
    const std::string_view folder = rest.substr(0, rest.find(':'));
    rest.remove_prefix(std::min(rest.size(), folder.size() + 1));
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(folder), error))
      if (entry.path().extension() == ".so" && entry.is_regular_file(error)) return true;
  }
  return false;
}

// Whether SDL's Wayland driver would find a compositor's socket to try: the one WAYLAND_DISPLAY
// names, or libwayland's default, wayland-0 in XDG_RUNTIME_DIR.
bool SessionHasWayland() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string path = std::getenv("WAYLAND_DISPLAY") != nullptr ? CompositorSocketPath()
                           : runtime != nullptr && *runtime == '/'
                               ? std::string(runtime) + "/wayland-0"
                               : std::string();
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

// Whether the window would get a frame on Wayland, and how SDL should ask for it. A compositor
// that offers server-side frames may still answer a window that it draws none (cage, phoc): SDL
// then makes the window again through libdecor, midway, and that window never shows (2.32 waits
// for it inside SDL_CreateWindow, 2.26 leaves it without a role). Through libdecor from the start
// the same request goes out, and libdecor draws the frame where the answer is no, with a plugin,
// or leaves the window bare without one. Not on Mir, which draws the frame, but gives a window
// that goes through libdecor no size to fit the screen.
bool WindowGetsFrameOnWayland(const Compositor& compositor) {
  if (!compositor.Answered) return false;
  if (compositor.DrawsFrames) {
    if (!compositor.IsMir) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_PREFER_LIBDECOR, "1");
    return true;
  }
  return HasLibdecorPlugin();
}

}  // namespace

VideoDriverChoice ChooseVideoDriver() {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested != nullptr && *requested != '\0') return {};
  VideoDriverChoice choice{.ProgramChose = true};
  // A compositor that hands over a connection (WAYLAND_SOCKET) started the viewer as its own
  // client: a probe would use that connection up, and SDL's own order would leave it for X11.
  // Over an empty SDL_VIDEODRIVER, which SDL takes as set, only an overriding hint holds.
  const bool handedOver = std::getenv("WAYLAND_SOCKET") != nullptr;
  const Compositor compositor = handedOver ? Compositor{} : ProbeCompositor();
  choice.WindowMayShrink = compositor.IsMir;
  if (handedOver || WindowGetsFrameOnWayland(compositor))
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "wayland,x11", SDL_HINT_OVERRIDE);
  else if (!SessionHasWayland())
    // Where X11 fails, SDL's Wayland driver would only have libwayland complain on standard error
    // of a Wayland the session does not have.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  return choice;
}

}  // namespace platform
