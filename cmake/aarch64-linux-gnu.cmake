# Cross-compiles for 64-bit ARM Linux (Debian's arm64) with Debian's cross compiler
# (g++-aarch64-linux-gnu), against the arm64 development packages that multiarch installs beside
# the machine's own, with their libraries in /usr/lib/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DEBIAN_ARCHITECTURE arm64)
set(triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
# pkg-config reads the arm64 packages' .pc files, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${triplet}/pkgconfig:/usr/share/pkgconfig)
