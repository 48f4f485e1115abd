# Thin wrapper over the CMake presets.
#   make run   installs what is missing, builds and starts the program
#   make test  installs what is missing, builds and runs every test
#   make bench the benchmarks; prints nine ratios and the slowest sort, the rest goes to build/default/bench.log
#   make package  builds build/package/tarvex_<version>_amd64.deb: the two
#                 programs only, with Debian's hardening flags
#   make package-test  checks that package and its installed files
#   make fuzz  builds the fuzz preset and runs every harness FUZZ_SECONDS (60) each
#   make windows  the Windows setup and zip in build/windows, checked under wine
#   make test-windows  the Qt-free libraries' tests cross-built for Windows, run under wine
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench package package-test fuzz windows test-windows clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

package: deps
	@cmake --preset package >/dev/null
	@cmake --build --preset package -j $(JOBS)

package-test: package
	@ctest --preset package

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/fuzz.sh build/fuzz

windows:
	@bash scripts/windows/make-windows.sh

test-windows:
	@bash scripts/windows/test-windows.sh

clean:
	rm -rf build
