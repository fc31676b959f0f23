# Thin wrapper over the CMake presets. `make` builds, `make test` runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test test-sanitize fuzz bench install clean windows test-windows \
	web web-scalar test-web package package-windows check-package

all: build

deps:
	@bash scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# The window and only what it needs, no test; where there is no display, the last line says how
# to start it after all.
run: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target quorvex
	@bash scripts/run-window ./build/bin/quorvex

test: build
	ctest --preset default -j $(JOBS)

test-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	mkdir -p build-fuzz/corpus
	./build-fuzz/bin/quorvex-fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=8192 build-fuzz/corpus

bench: build
	./build/bin/quorvex-bench

# The Windows programs, cross-compiled; their tests run under Wine (and Xvfb for the window).
windows: deps
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

# Wine's desktop takes its display from the first program of a session, so every test runs
# inside the one Xvfb; a prefix of the build's own keeps the runs self-contained.
test-windows: windows
	bash scripts/wine-prefix
	JOBS=$(JOBS) xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
	  bash scripts/run-windows-tests

# The page, build-web/index.html: the engine as WebAssembly, built with Debian's emscripten.
web: deps
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

# The same page with its engine built without WebAssembly's vectors, for browsers without them:
# its tests hold it to the same results.
web-scalar: deps
	cmake --preset web-scalar
	cmake --build --preset web-scalar -j $(JOBS)

# The page in headless Chromium and in Firefox ESR, against the native quorvex-cli on the same
# images, then the scalar build of it in Chromium.
test-web: build web web-scalar
	cd web && npm ci --no-audit --no-fund && node --test test/ && \
	  QUORVEX_BROWSER=firefox node --test test/ && \
	  QUORVEX_PAGE_BUILD=build-web-scalar node --test test/

install: build
	cmake --install build

# build/quorvex_<version>_<arch>.deb and build-windows/quorvex-<version>-win64.zip, made by
# CPack from the install rules; check-package lints, validates and installs both for a try.
package: build
	cmake --build --preset default --target package

package-windows: windows web
	cmake --build --preset windows --target package

check-package: package package-windows
	bash scripts/check-package

clean:
	rm -rf build build-sanitize build-fuzz build-windows build-web build-web-scalar
