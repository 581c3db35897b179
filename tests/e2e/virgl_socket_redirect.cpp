// Loaded into a program with LD_PRELOAD: its connections to virgl's default socket,
// /tmp/.virgl_test, go to the one VTEST_SOCKET_NAME names. Mesa 23 and later read that variable
// themselves; Mesa 22.3 (Debian 12) connects to the default whatever its environment says.
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdlib>
#include <cstring>

namespace {

using Connect = int (*)(int, const sockaddr*, socklen_t);

bool IsDefaultVirglSocket(const sockaddr* address) {
  return address != nullptr && address->sa_family == AF_UNIX &&
         std::strcmp(reinterpret_cast<const sockaddr_un*>(address)->sun_path, "/tmp/.virgl_test") ==
             0;
}

}  // namespace

extern "C" int connect(int socket, const sockaddr* address, socklen_t length) {
  static const auto next = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
  const char* path = std::getenv("VTEST_SOCKET_NAME");
  if (path == nullptr || !IsDefaultVirglSocket(address)) return next(socket, address, length);
  sockaddr_un redirected{};
  redirected.sun_family = AF_UNIX;
  std::strncpy(redirected.sun_path, path, sizeof redirected.sun_path - 1);
  return next(socket, reinterpret_cast<const sockaddr*>(&redirected), sizeof redirected);
}
