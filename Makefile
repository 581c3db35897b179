# Thin wrapper over CMake. `make` builds, `make run` starts the viewer, `make install` installs it
# (into PREFIX when given), `make package` builds the Debian package, `make test` runs every test
# (always on a private Xvfb, never on your desktop), `make bench` prints performance figures.
BUILD ?= build
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)
# The tests need the test packages, so only `make test` configures them.
TESTS ?= OFF
test: TESTS = ON

BUILD_PACKAGES := cmake g++ make pkg-config libsdl2-dev libglew-dev libgl-dev libx11-dev
TEST_PACKAGES := googletest libgtest-dev libgmock-dev xvfb xauth x11-utils xdotool \
	libgl1-mesa-dri libglx-mesa0 mesa-utils glslang-tools xfonts-base desktop-file-utils \
	lintian appstream man-db weston
BENCH_PACKAGES := libxdamage-dev
# The rebuild test (reproducible_build) names the cause of a mismatch with diffoscope.
TEST_PACKAGES += diffoscope-minimal

# Every time stamp inside the .deb and the zip is the last commit's date (see
# tools/source-date-epoch), so the same commit always gives the same bytes.
ifndef SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH := $(shell tools/source-date-epoch)
endif
export SOURCE_DATE_EPOCH

.PHONY: all build run install test bench deps test-deps package clean windows windows-test-deps

all: build

deps:
	@tools/install-deps $(BUILD_PACKAGES)

test-deps:
	@tools/install-deps $(BUILD_PACKAGES) $(TEST_PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -DWARNINGS_AS_ERRORS=$(WERROR) -DBUILD_TESTING=$(TESTS) $(TEST_OPTIONS)
	cmake --build $(BUILD) --parallel

run: build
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
SANITIZED_TESTS := unit_tests window_tests viewer_e2e_tests sanitizer_probe

test: test-deps build package
	tools/with-display ctest --test-dir $(BUILD) --output-on-failure --no-tests=error
	cmake -S . -B $(BUILD)-sanitize -DSANITIZE=ON -DBUILD_TESTING=ON -DWARNINGS_AS_ERRORS=$(WERROR)
	cmake --build $(BUILD)-sanitize --parallel --target $(SANITIZED_TESTS)
	$(SANITIZER_ENV) tools/with-display ctest --test-dir $(BUILD)-sanitize --output-on-failure \
		--no-tests=error --tests-regex '^(unit_tests|window_tests|viewer_e2e_tests|sanitizer_status_.*)$$'

# Not part of test: it only times, and takes about a minute.
bench: test-deps
	@tools/install-deps $(BENCH_PACKAGES)
	cmake -S . -B $(BUILD) -DWARNINGS_AS_ERRORS=$(WERROR) -DBUILD_BENCHMARKS=ON
	cmake --build $(BUILD) --parallel --target mandelbrot-bench
	tools/with-display ./$(BUILD)/bench/mandelbrot-bench

# The Debian package, $(BUILD)/mandelbrot-viewer_<version>_<arch>.deb, and its SHA256SUMS, from a
# build tree of its own compiled with the hardening flags dpkg-buildflags gives (all of them,
# immediate binding too).
PACKAGE_PACKAGES := dpkg-dev file
package: export DEB_BUILD_MAINT_OPTIONS := hardening=+all
package: deps
	@tools/install-deps $(PACKAGE_PACKAGES)
	cmake -S . -B $(BUILD)-deb -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
		-DWARNINGS_AS_ERRORS=$(WERROR) \
		-DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(BUILD)-deb --parallel
	@# CPack takes the modes of the folders and files it makes from the umask; time stamps it takes
	@# from SOURCE_DATE_EPOCH.
	umask 022 && cpack --config $(BUILD)-deb/CPackConfig.cmake -B $(BUILD)

# Windows x64: cross-compiled with MinGW-w64 into $(WINDOWS_BUILD), with SDL2 and GLEW built from
# Debian's source packages (kept per version in $(WINDOWS_BUILD)/deps). Makes
# $(WINDOWS_BUILD)/mandelbrot-viewer.exe, the zip users download and its SHA256SUMS.
WINDOWS_BUILD ?= build-windows
WINDOWS_TOOLCHAIN := cmake/mingw-w64-x86_64.cmake
# The win32 thread model alone, the one cmake/mingw-w64-x86_64.cmake names.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-win32 dpkg-dev ninja-build imagemagick libarchive-tools
# SDL2 and GLEW for Windows, built once per Debian version; the rebuild test shares them.
WINDOWS_DEPS ?= $(CURDIR)/$(WINDOWS_BUILD)/deps
# Wine's X11 driver loads the X extension libraries at run time: they are only recommended.
WINDOWS_TEST_PACKAGES := wine64 libxcomposite1 libxcursor1 libxi6 libxinerama1 libxrandr2 \
	libxrender1 libxxf86vm1

# make test also runs the Windows build under Wine (windows_e2e_tests).
test: windows-test-deps windows
test: TEST_OPTIONS = -DWINDOWS_BUILD=$(CURDIR)/$(WINDOWS_BUILD) -DWINDOWS_DEPS_CACHE=$(WINDOWS_DEPS)

windows-test-deps:
	@tools/install-deps $(WINDOWS_TEST_PACKAGES)

windows: deps
	@tools/install-deps $(WINDOWS_PACKAGES)
	tools/windows-deps $(WINDOWS_DEPS) $(WINDOWS_TOOLCHAIN)
	cmake -G Ninja -S . -B $(WINDOWS_BUILD) --toolchain $(WINDOWS_TOOLCHAIN) \
		-DWINDOWS_DEPS=$(WINDOWS_DEPS) -DWARNINGS_AS_ERRORS=$(WERROR) \
		-DBUILD_TESTING=$(TESTS)
	cmake --build $(WINDOWS_BUILD) --parallel

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-deb $(WINDOWS_BUILD)
