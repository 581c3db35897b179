// Whether a Wayland window would have a frame: the compositor draws one where it offers
// server-side decorations (the xdg-decoration protocol: KWin, Sway), and SDL then asks for them;
// elsewhere (mutter, Weston) SDL has libdecor draw it, which can only with a plugin, and without
// one shows the window bare, with no title bar and no close box, and no error.
#include <SDL_hints.h>
#include <dlfcn.h>
#include <link.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/video_driver.h"

namespace platform {

namespace {

void NoteGlobal(void* offersDecorations, wl_registry* /*registry*/, uint32_t /*name*/,
                const char* interface, uint32_t /*version*/) {
  if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
    *static_cast<bool*>(offersDecorations) = true;
}

void IgnoreRemoval(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

enum class Compositor { Unreachable, DrawsFrames, LeavesFramesToClients };

// A session's compositor names itself in WAYLAND_DISPLAY (or hands over WAYLAND_SOCKET); without
// either, libwayland would try a default socket and complain on standard error where there is none.
Compositor ProbeCompositor() {
  if (std::getenv("WAYLAND_DISPLAY") == nullptr && std::getenv("WAYLAND_SOCKET") == nullptr)
    return Compositor::Unreachable;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return Compositor::Unreachable;
  bool offersDecorations = false;
  const wl_registry_listener listener{NoteGlobal, IgnoreRemoval};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &offersDecorations);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return Compositor::Unreachable;
  return offersDecorations ? Compositor::DrawsFrames : Compositor::LeavesFramesToClients;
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

// A plugin is a shared object there that loads and describes itself, as libdecor checks.
bool IsLibdecorPlugin(const std::filesystem::path& file) {
  if (file.extension() != ".so") return false;
  void* plugin = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) return false;
  const bool described = dlsym(plugin, "libdecor_plugin_description") != nullptr;
  dlclose(plugin);
  return described;
}

bool LibdecorCanDrawFrames() {
  const std::string folders = PluginFolders();
  for (std::string_view rest = folders; !rest.empty();) {
    const std::string_view folder = rest.substr(0, rest.find(':'));
    rest.remove_prefix(std::min(rest.size(), folder.size() + 1));
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(folder), error))
      if (IsLibdecorPlugin(entry.path())) return true;
  }
  return false;
}

}  // namespace

bool ChooseVideoDriver() {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested != nullptr && *requested != '\0') return false;
  const Compositor compositor = ProbeCompositor();
  if (compositor == Compositor::DrawsFrames ||
      (compositor == Compositor::LeavesFramesToClients && LibdecorCanDrawFrames()))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
  return true;
}

}  // namespace platform
