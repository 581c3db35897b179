# CPack reads this before it packages a cross build. dpkg-shlibdeps, which computes Depends, then
# reads the program with the objdump of the package's architecture (aarch64-linux-gnu-objdump for
# arm64) and looks for its libraries in that architecture's multiarch folders.
set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
