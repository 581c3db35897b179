# Thin wrapper over CMake. `make` builds, `make run` starts the viewer, `make install` installs it
# (into PREFIX when given), `make package` builds the Debian package (`make package ARCH=arm64`
# the one for 64-bit ARM, cross-compiled), `make test` runs every test
# (always on a private Xvfb, never on your desktop), `make check` only the fast ones, `make bench`
# prints performance figures.
# Each target installs the Debian packages it needs before CMake configures anything for it, so
# every command works on a new Debian 12 or 13 machine.
BUILD ?= build
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)
# The tests need the test packages, so only `make test` and `make check` configure them.
TESTS ?= OFF
test check: TESTS = ON
# The parts of make test that build for other systems: the Windows build under Wine, the arm64
# package under emulation, and the rebuild that checks both come out with the same bytes. They
# depend little on the release and take long: CROSS_TESTS=OFF leaves them out (CI runs them on
# one release only).
CROSS_TESTS ?= ON
CROSS_TESTS_ON := $(filter ON,$(CROSS_TESTS))

BUILD_PACKAGES := cmake g++ make pkg-config libsdl2-dev libglew-dev libgl-dev libx11-dev \
	libwayland-dev
# Mesa's OpenGL drivers, which the viewer draws with; a desktop has them already. The libdecor
# plugin draws the window's frame on Wayland desktops that leave it to programs (GNOME); Debian's
# SDL only recommends it. The same name on Debian 12 and 13.
RUN_PACKAGES := libgl1-mesa-dri libglx-mesa0 libdecor-0-plugin-1-cairo
# A private X server and real input for the viewer's window (tests and bench); xrdb loads the
# Xft.dpi resource that the high-density X11 tests set.
DISPLAY_PACKAGES := xvfb xauth x11-utils x11-xserver-utils xdotool procps xfonts-base
# diffoscope names the cause when a rebuild gives other bytes (reproducible_build).
# mutter and KWin (with Breeze, its window frame) are the GNOME and KDE sessions the Wayland tests
# nest; dbus-daemon (dbus-run-session) gives each a session bus. i3 and sway are the tiling window
# managers, jq reads their window trees. virgl-server (virgl_test_server, the renderer a virtual
# machine's host runs for virgl) and mesa-vulkan-drivers (lavapipe, for zink) are the OpenGL
# stacks of virtual machines and of OpenGL over Vulkan that gl_stack_e2e_tests draws on.
# plasma-wayland-protocols has KWin's fake-input protocol, through which the touch tests touch the
# viewer. libglib2.0-bin's gdbus loads the KWin script that minimizes the viewer in the
# hidden-window tests. nxagent (x2go's X server) and waypipe (Wayland over a connection) are
# remote desktops that remote_desktop_e2e_tests runs the viewer under. locales has localedef and
# the sources it makes the locales of box_locale_e2e_tests from, into a folder of the test's own
# (the machine's settings stay). The same names on every release.
TEST_PACKAGES := googletest libgtest-dev libgmock-dev mesa-utils glslang-tools \
	desktop-file-utils lintian appstream man-db weston diffoscope-minimal \
	mutter kwin-wayland breeze xwayland dbus-daemon i3-wm sway jq \
	virgl-server mesa-vulkan-drivers plasma-wayland-protocols libglib2.0-bin nxagent waypipe \
	locales
# Test packages that not every release has, installed where it has them; the tests that need one
# skip without it, naming it. labwc, Raspberry Pi OS's compositor, nested like sway and scaled by
# wlr-randr: from Debian 13 on. xpra, the remote desktop that forwards single windows
# (remote_desktop_xpra): Debian 12 and testing, not 13. Its client draws the windows it receives
# through python3-pil, which xpra only recommends, and paints them through python3-gi-cairo, which
# it does not even recommend: without either the window stays black. mutter-dev-bin (mutter's
# devkit, which shows a headless mutter's monitor in a window), with PipeWire and WirePlumber that
# carry the picture: the GNOME tests' way to nest mutter 49 and later, which have no --nested.
# cage (the kiosk) and phoc (Phosh's compositor), which give a window the whole output, and
# miriway (Mir's desktop, from Debian 14 on), which gives it a smaller size on a small screen: the
# compositors table (ctest label "compositors").
OPTIONAL_TEST_PACKAGES := labwc wlr-randr xpra python3-pil python3-gi-cairo mutter-dev-bin \
	pipewire wireplumber cage phoc miriway
# The X11 window managers of window_manager_* (label window_managers), with wmctrl, which switches
# workspaces, goes full screen and closes windows through them as pagers and task bars do; awesome
# runs on a D-Bus session (dbus-daemon, above). Installed where the release has them, unless
# EXCLUDE_LABELS leaves the label out (CI runs them on one release): each row skips, naming its
# package, where it is missing.
WINDOW_MANAGER_TEST_PACKAGES := wmctrl awesome herbstluftwm openbox fluxbox icewm fvwm3 bspwm dwm
WINDOW_MANAGER_TESTS_ON = $(if $(filter window_managers,$(EXCLUDE_LABELS)),,ON)
BENCH_PACKAGES := libxdamage-dev googletest libgtest-dev
PACKAGE_PACKAGES := dpkg-dev file
# The win32 thread model alone, the one cmake/mingw-w64-x86_64.cmake names.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-win32 dpkg-dev ninja-build imagemagick libarchive-tools
# Wine itself: wine64 on Debian 12 and 13, wine later; required where the Windows tests run, so
# that they cannot drop out unnoticed. Its X11 driver loads the X extension libraries at run time:
# they are only recommended.
WINDOWS_TEST_PACKAGES := 'wine64|wine' libxcomposite1 libxcursor1 libxi6 libxinerama1 \
	libxrandr2 libxrender1 libxxf86vm1

# The package for another architecture is cross-built: Debian's cross compiler and that
# architecture's development packages (Multi-Arch: same, so they install beside the machine's
# own once dpkg knows the architecture; tools/install-deps adds it), and a CMake toolchain file.
# Only arm64 has them here.
NATIVE_ARCH := $(shell dpkg --print-architecture)
ARCH ?= $(NATIVE_ARCH)
CROSS_TOOLCHAIN_arm64 := cmake/aarch64-linux-gnu.cmake
CROSS_PACKAGES_arm64 := g++-aarch64-linux-gnu \
	$(addsuffix :arm64,libsdl2-dev libglew-dev libgl-dev libx11-dev libwayland-dev)
CROSS := $(filter-out $(NATIVE_ARCH),$(ARCH))
ifneq ($(CROSS),)
ifndef CROSS_TOOLCHAIN_$(CROSS)
$(error make package builds for $(NATIVE_ARCH) and arm64, not for $(CROSS))
endif
endif
# make test on other machines than arm64 ones also builds the arm64 package and runs its viewer
# under user-mode emulation (qemu-aarch64 -L /, no binfmt handler) with arm64 Mesa; the package's
# own dependencies come with it, so that its installation test installs little.
ifneq ($(NATIVE_ARCH),arm64)
ARM64_TEST_PACKAGES := $(CROSS_PACKAGES_arm64) qemu-user \
	$(addsuffix :arm64,libgl1-mesa-dri libglx-mesa0 libdecor-0-plugin-1-cairo)
endif

# Every time stamp inside the .deb and the zip is the last commit's date (see
# tools/source-date-epoch), so the same commit always gives the same bytes.
ifndef SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH := $(shell tools/source-date-epoch)
endif
export SOURCE_DATE_EPOCH

# One target at a time even under -j: apt takes a system-wide lock, and every configure step
# must come after the installs it relies on. The builds themselves run in parallel.
.NOTPARALLEL:

.PHONY: all build run install test check bench deps run-deps test-deps package arm64-package \
	clean windows

all: build

deps:
	@tools/install-deps $(BUILD_PACKAGES)

run-deps:
	@tools/install-deps $(BUILD_PACKAGES) $(RUN_PACKAGES)

# Everything that make test builds and runs, in one go: the package lists too, which the
# package tests read.
test-deps:
	@tools/install-deps --with-lists $(BUILD_PACKAGES) $(RUN_PACKAGES) $(DISPLAY_PACKAGES) \
		$(TEST_PACKAGES) $(PACKAGE_PACKAGES) \
		$(if $(CROSS_TESTS_ON),$(WINDOWS_PACKAGES) $(WINDOWS_TEST_PACKAGES) $(ARM64_TEST_PACKAGES)) \
		--if-available $(OPTIONAL_TEST_PACKAGES) \
		$(if $(WINDOW_MANAGER_TESTS_ON),$(WINDOW_MANAGER_TEST_PACKAGES))

build: deps
	cmake -S . -B $(BUILD) -DWARNINGS_AS_ERRORS=$(WERROR) -DBUILD_TESTING=$(TESTS) $(TEST_OPTIONS)
	cmake --build $(BUILD) --parallel

run: run-deps build
	./$(BUILD)/mandelbrot-viewer

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

# The unit, real-window and end-to-end tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build tree of their own; any report fails. A report ends the
# process with status 86, which the viewer never uses (the tests expect 1 without a display).
SANITIZER_STATUS := exitcode=86
SANITIZER_ENV := \
	ASAN_OPTIONS=detect_leaks=1:$(SANITIZER_STATUS) \
	VIEWER_ASAN_OPTIONS=detect_leaks=0:$(SANITIZER_STATUS) \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0:$(SANITIZER_STATUS) \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:$(SANITIZER_STATUS)
SANITIZED_TESTS := unit_tests frame_watch_tests window_tests harness_tests viewer_e2e_tests sanitizer_probe
# SANITIZER_TESTS=OFF leaves the sanitizer tree out (CI runs it on one release of three).
SANITIZER_TESTS ?= ON
# Test labels make test leaves out (ctest --label-exclude), for tests that CI runs on one release
# only: make test EXCLUDE_LABELS="soak softpipe".
EXCLUDE_LABELS ?=
space := $(subst ,, )
LABEL_EXCLUSION := $(if $(strip $(EXCLUDE_LABELS)), \
	--label-exclude '^($(subst $(space),|,$(strip $(EXCLUDE_LABELS))))$$')

test: test-deps build package $(if $(CROSS_TESTS_ON),arm64-package windows)
	tools/with-display ctest --test-dir $(BUILD) --output-on-failure --no-tests=error \
		$(LABEL_EXCLUSION)
ifeq ($(SANITIZER_TESTS),ON)
	cmake -S . -B $(BUILD)-sanitize -DSANITIZE=ON -DBUILD_TESTING=ON -DWARNINGS_AS_ERRORS=$(WERROR) \
		-DCROSS_TESTS=$(CROSS_TESTS)
	cmake --build $(BUILD)-sanitize --parallel --target $(SANITIZED_TESTS)
	$(SANITIZER_ENV) tools/with-display ctest --test-dir $(BUILD)-sanitize --output-on-failure \
		--no-tests=error --tests-regex '^(unit_tests|frame_watch_tests|window_tests|harness_tests|viewer_e2e_tests|sanitizer_status_.*)$$'
endif

# The everyday loop: the unit tests and the shader lint, no display, in seconds.
check: test-deps
	cmake -S . -B $(BUILD) -DWARNINGS_AS_ERRORS=$(WERROR) -DBUILD_TESTING=$(TESTS)
	cmake --build $(BUILD) --parallel --target unit_tests frame_watch_tests docs_tests
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error --label-regex '^unit$$'

# Not part of test: it only times, and takes about a minute.
bench:
	@tools/install-deps $(BUILD_PACKAGES) $(RUN_PACKAGES) $(DISPLAY_PACKAGES) $(BENCH_PACKAGES)
	cmake -S . -B $(BUILD) -DWARNINGS_AS_ERRORS=$(WERROR) -DBUILD_TESTING=$(TESTS) -DBUILD_BENCHMARKS=ON
	cmake --build $(BUILD) --parallel --target mandelbrot-bench
	tools/with-display ./$(BUILD)/bench/mandelbrot-bench

# The Debian package, $(BUILD)/mandelbrot-viewer_<version>_<arch>.deb, and its SHA256SUMS, from a
# build tree of its own compiled with the hardening flags dpkg-buildflags gives for the package's
# architecture (all of them, immediate binding too).
PACKAGE_BUILD := $(BUILD)-deb$(if $(CROSS),-$(CROSS))
package: export DEB_BUILD_MAINT_OPTIONS := hardening=+all
package: export DEB_HOST_ARCH := $(ARCH)
package: deps
	@tools/install-deps $(PACKAGE_PACKAGES) $(CROSS_PACKAGES_$(CROSS))
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
		$(if $(CROSS),--toolchain $(CROSS_TOOLCHAIN_$(CROSS))) -DWARNINGS_AS_ERRORS=$(WERROR) \
		-DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) --parallel
	@# CPack takes the modes of the folders and files it makes from the umask; time stamps it takes
	@# from SOURCE_DATE_EPOCH.
	umask 022 && cpack --config $(PACKAGE_BUILD)/CPackConfig.cmake -B $(BUILD)

# make test also builds the arm64 package, and runs its viewer under emulation.
arm64-package:
	$(MAKE) package ARCH=arm64

# Windows x64: cross-compiled with MinGW-w64 into $(WINDOWS_BUILD), with SDL2 and GLEW built from
# Debian's source packages (kept per version in $(WINDOWS_BUILD)/deps). Makes
# $(WINDOWS_BUILD)/mandelbrot-viewer.exe, the zip users download and its SHA256SUMS.
WINDOWS_BUILD ?= build-windows
WINDOWS_TOOLCHAIN := cmake/mingw-w64-x86_64.cmake
# SDL2 and GLEW for Windows, built once per Debian version; the rebuild test shares them.
WINDOWS_DEPS ?= $(CURDIR)/$(WINDOWS_BUILD)/deps
# make test also runs the Windows build under Wine (windows_e2e_tests).
test: TEST_OPTIONS = -DCROSS_TESTS=$(CROSS_TESTS) $(if $(CROSS_TESTS_ON), \
	-DWINDOWS_BUILD=$(CURDIR)/$(WINDOWS_BUILD) -DWINDOWS_DEPS_CACHE=$(WINDOWS_DEPS),-UWINDOWS_BUILD)

windows: deps
	@tools/install-deps $(WINDOWS_PACKAGES)
	tools/windows-deps $(WINDOWS_DEPS) $(WINDOWS_TOOLCHAIN)
	cmake -G Ninja -S . -B $(WINDOWS_BUILD) --toolchain $(WINDOWS_TOOLCHAIN) \
		-DWINDOWS_DEPS=$(WINDOWS_DEPS) -DWARNINGS_AS_ERRORS=$(WERROR) \
		-DBUILD_TESTING=$(TESTS)
	cmake --build $(WINDOWS_BUILD) --parallel

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-deb $(BUILD)-deb-arm64 $(WINDOWS_BUILD)
