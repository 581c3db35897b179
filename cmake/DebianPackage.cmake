# The Debian package: `cpack -G DEB` in a build tree configured by `make package`, which passes
# the hardening flags of dpkg-buildflags. Besides what `cmake --install` installs, the package
# carries the Debian-only files of the "debian" component: the copyright file, the changelog and
# lintian's overrides.

set(DEBIAN_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/mandelbrot-viewer)

# The copyright file in Debian's machine-readable format, with the terms of LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(LICENSE_COPYRIGHT ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" terms "${licence}")
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")  # a paragraph break is a line holding " ."
string(REPLACE "\n" "\n " terms "${terms}")
set(LICENSE_TERMS " ${terms}")
configure_file(packaging/debian/copyright.in debian/copyright @ONLY)

gzip_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog
          ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)

install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${DEBIAN_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
# lintian reports AppStream 1.0's warnings under a tag that Debian 12's lintian does not know, and
# would report the override of as an error (alien-tag): packages built on Debian 12 carry none.
file(STRINGS /etc/os-release debian_release REGEX "^VERSION_ID=")
if(debian_release STREQUAL "VERSION_ID=\"12\"")
  set(LINTIAN_OVERRIDES OFF)
else()
  set(LINTIAN_OVERRIDES ON)
  install(FILES packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME mandelbrot-viewer
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()
# Stripped as dh_strip does it: every symbol, and the .comment and .note sections too; by the
# strip of the program's architecture.
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/mandelbrot-viewer\"
                COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME mandelbrot-viewer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive Mandelbrot set viewer drawn by the GPU")
set(CPACK_PACKAGE_DESCRIPTION
    "Mandelbrot Viewer shows the Mandelbrot set in an 800 x 600 window, computed
for every pixel by an OpenGL fragment shader about sixty times a second.
A left click zooms in on the point under the pointer, a right click zooms
back out. It needs an OpenGL driver that can run GLSL shaders; Mesa's
software renderer will do.")
# The project has no public address yet: the reserved .invalid domain says so.
set(CPACK_PACKAGE_CONTACT "Mandelbrot Viewer developers <developers@mandelbrot-viewer.invalid>")

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries the program links: the libdecor plugin, without which SDL shows a window
# on GNOME's Wayland bare, with no title bar and no close box (its package only recommends one).
set(CPACK_DEBIAN_PACKAGE_DEPENDS libdecor-0-plugin-1-cairo)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A cross build (make package ARCH=arm64) makes a package of its toolchain file's architecture.
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DEBIAN_ARCHITECTURE})
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/DebianCrossPackage.cmake)
endif()

# Both components go into the one package, the program's first.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/WriteChecksums.cmake)
include(CPack)
