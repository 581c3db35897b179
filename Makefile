# Thin wrapper over CMake. `make` builds, `make run` starts the viewer, `make test` runs every
# test (on a private Xvfb when there is no display), `make bench` prints performance figures.
BUILD ?= build
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)

BUILD_PACKAGES := cmake g++ make pkg-config libsdl2-dev libglew-dev libgl-dev libx11-dev
TEST_PACKAGES := googletest libgtest-dev libgmock-dev xvfb xauth x11-utils xdotool \
	libgl1-mesa-dri libglx-mesa0 mesa-utils glslang-tools
BENCH_PACKAGES := libxdamage-dev

.PHONY: all build run test bench deps test-deps clean

all: build

deps:
	@tools/install-deps $(BUILD_PACKAGES)

test-deps:
	@tools/install-deps $(BUILD_PACKAGES) $(TEST_PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -DWARNINGS_AS_ERRORS=$(WERROR)
	cmake --build $(BUILD) --parallel

run: build
	./$(BUILD)/mandelbrot-viewer

test: test-deps build
	tools/with-display ctest --test-dir $(BUILD) --output-on-failure

# Not part of test: it only times, and takes about a minute.
bench: test-deps
	@tools/install-deps $(BENCH_PACKAGES)
	cmake -S . -B $(BUILD) -DWARNINGS_AS_ERRORS=$(WERROR) -DBUILD_BENCHMARKS=ON
	cmake --build $(BUILD) --parallel --target mandelbrot-bench
	tools/with-display ./$(BUILD)/bench/mandelbrot-bench

clean:
	rm -rf $(BUILD)
