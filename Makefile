# Makefile: the front door. `make run` plays the bundled course; `make test` runs every test.
BUILD      ?= build
TEST_BUILD ?= build-asan
UB_BUILD   ?= build-ubsan
DEB_BUILD  ?= build-deb
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure run test test-fresh web bench fuzz fuzz-seeds tidy clean format \
	format-check deb test-package vsix

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# `make deps DEPS="tidy format"` also installs what those targets use (see ensure-deps.sh).
DEPS ?=
deps:
	@sh scripts/ensure-deps.sh $(DEPS)

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Only what it plays: the player, the kit and the packed demos (no tests, no GoogleTest). The
# demo is played by its installed name, as `lectern-kit play demo` plays it again (and
# offers to resume a play left before its end); `lectern-kit play demo-fr` plays the other.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target lectern lectern-kit course course-fr
	$(BUILD)/lectern-kit play demo

# The unit and kit tests run a second time built by clang with its UndefinedBehaviorSanitizer,
# in build-ubsan/, which sees what GCC's does not (a double converted out of an int's range).
# The browser tests need the browser build; without its tools (not root) they are skipped.
# The last line counts the tests of both builds.
test: deps
	@sh scripts/ensure-deps.sh clang
	@if sh scripts/ensure-deps.sh web; then $(MAKE) --no-print-directory web; \
	elif [ "$$(id -u)" = 0 ]; then exit 1; else echo "make test: the browser tests will be skipped"; fi
	@[ -f $(TEST_BUILD)/CMakeCache.txt ] || cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLECTERN_SANITIZE=ON
	@[ -f $(UB_BUILD)/CMakeCache.txt ] || CXX=clang++ cmake -S . -B $(UB_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLECTERN_UBSAN=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cmake --build $(UB_BUILD) -j $(JOBS)
	@sh scripts/run-tests.sh $(JOBS) $(TEST_BUILD) $(UB_BUILD)

# The README's first commands on a fresh machine, as CI runs them: in a fresh copy of a clean
# Debian 12 root (as root), a clone of HEAD runs `make test`, then `make run` with no
# terminal (scripts/test-fresh.sh).
test-fresh:
	@sh scripts/ensure-deps.sh fresh
	JOBS=$(JOBS) sh scripts/test-fresh.sh

# The Debian package, lectern_VERSION_ARCH.deb in $(DEB_BUILD)/: a build of its own with
# Debian's hardening flags, packed by CPack (packaging/deb.cmake), with the browser build's
# site files that lectern-kit web copies.
deb: web
	@sh scripts/ensure-deps.sh deb
	@[ -f $(DEB_BUILD)/CMakeCache.txt ] || { export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLECTERN_TESTS=OFF -DLECTERN_PACKAGE_TESTS=ON \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"; }
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB

# The package's tests (tests/package/): its file list, lintian, and as root an install, a
# run and a purge in a clean Debian root.
test-package: deb
	@sh scripts/ensure-deps.sh package
	cd $(DEB_BUILD) && ctest --output-on-failure

# The browser build (Emscripten) in build-web/: the module and the site files that
# lectern-kit web copies, in build-web/site/.
WEB_BUILD ?= build-web
web:
	@sh scripts/ensure-deps.sh web
	@[ -f $(WEB_BUILD)/CMakeCache.txt ] || NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel -DLECTERN_TESTS=OFF
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS) --target site

# The VS Code extension, packed into $(BUILD)/lectern-lessons.vsix (editors/vscode).
vsix: configure
	cmake --build $(BUILD) --target vsix

# The benchmarks: an optimized build in build-bench/, one table, docs/performance.md.
bench:
	@sh scripts/ensure-deps.sh bench
	sh bench/run.sh

# The fuzz targets (clang, libFuzzer) in build-fuzz/, each for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) sh fuzz/run.sh build-fuzz

# The bookmark fuzz target's seeds, fuzz/seeds/bookmark/, written anew from the demos as they
# stand (after a change to a demo), with the test build.
fuzz-seeds: deps
	@[ -f $(TEST_BUILD)/CMakeCache.txt ] || cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLECTERN_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS) --target write_bookmark_seeds
	@[ -n "$$LECTERN_SEEDS" ] || rm -f fuzz/seeds/bookmark/*
	$(TEST_BUILD)/tests/write_bookmark_seeds

# clang-tidy and cppcheck over the sources, with the test build's compile commands. It
# installs nothing: a missing tool is named, for make deps DEPS=tidy.
tidy:
	@[ -f $(TEST_BUILD)/CMakeCache.txt ] || cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLECTERN_SANITIZE=ON
	sh scripts/tidy.sh $(TEST_BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails when a tracked source is not as clang-format writes it (make format mends it).
format-check:
	@sh scripts/ensure-deps.sh --check format
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(UB_BUILD) $(DEB_BUILD) $(WEB_BUILD)
