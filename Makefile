# Quillcut: `make run` to use it, `make test` to check it. Both install what is missing first.
SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c
.DEFAULT_GOAL := run

ROOT := $(CURDIR)
BUILD := $(ROOT)/build/host
APP := $(BUILD)/bin/quillcut
PYTHON := $(ROOT)/.venv/bin/python
PORT ?=
XVFB := xvfb-run -a -s '-screen 0 1600x1000x24'

PREFIX ?= /usr/local

.PHONY: deps build run service test test-host test-ui test-python test-install install deb bench stress soak soak-service clean

deps:
	@scripts/install-deps.sh

# The interface is built again only when what its build reads changed (a folder's own time covers
# files added or removed), so `make run` starts at once when nothing changed; the host embeds
# frontend/dist and rebuilds when the interface did. Test binaries are built by `make test` only.
UI_DIST := frontend/dist/index.html
UI_SOURCES := $(shell find frontend/src frontend/scripts frontend/bench 2>/dev/null) \
	$(addprefix frontend/,index.html package.json package-lock.json tsconfig.json vite.config.ts)

$(UI_DIST): $(UI_SOURCES) | deps
	cd frontend && npm run --silent build
	touch $@

build: deps $(UI_DIST)
	[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

# Starts the processing service on a free loopback port (the default one when free), then the app,
# both given its address and one access token made for this run; closing the app stops the service.
# With QUILLCUT_SERVICE_URL and QUILLCUT_SERVICE_TOKEN set, the app uses that service instead.
run: build
	PYTHONPATH=backend exec $(PYTHON) -m service.launch $(APP)

# The service alone, on PORT when given (else as `make run` chooses). Without QUILLCUT_SERVICE_TOKEN
# set it makes a token and prints how to start the app with this service.
service: deps
	PYTHONPATH=backend exec $(PYTHON) -m service $(if $(PORT),--port $(PORT))

test: build
	$(MAKE) --no-print-directory test-host test-ui test-python

# The test binaries are not part of the default build, so `make run` never waits for them.
test-host:
	cmake --build $(BUILD) --target host_tests
	cd $(BUILD) && ctest --output-on-failure

# ESLint first: it takes seconds, the tests minutes.
test-ui:
	cd frontend && npx eslint . && npx vitest run

# The command transport under AddressSanitizer, then ThreadSanitizer, each in a build folder of its
# own: many asynchronous calls from a real page, answered across a reload of the page, and the
# dispatcher's own tests. Too slow for every test run (the first build of both takes minutes).
# GCC's uninitialised-use warning misfires on sanitized code, so those builds leave it out.
stress: deps
	for sanitizer in address thread; do \
	  dir=$(ROOT)/build/stress-$$sanitizer; \
	  [ -f $$dir/build.ninja ] || cmake -S . -B $$dir -G Ninja \
	    -DCMAKE_CXX_FLAGS="-fsanitize=$$sanitizer -fno-omit-frame-pointer -Wno-maybe-uninitialized"; \
	  cmake --build $$dir --target transport_stress commands_tests; \
	  export LSAN_OPTIONS=suppressions=$(ROOT)/src/app/tests/stress_leaks.supp \
	    TSAN_OPTIONS=suppressions=$(ROOT)/src/app/tests/stress_threads.supp; \
	  $$dir/bin/commands_tests --gtest_filter='Dispatcher.*'; \
	  $(XVFB) $$dir/bin/transport_stress; \
	done

# The long-episode journey on an hour of real speech instead of the few minutes make test gives it: three
# rounds of opening, transcribing while playing and editing, without a crash, a reload or growing memory.
soak: build
	QUILLCUT_SOAK_MINUTES=60 $(XVFB) $(PYTHON) -m pytest -s e2e/test_long_episode_journey.py

# The service under exports and health checks, then a burst of stop signals, ROUNDS times (10 unless
# given): it must answer throughout and stop by itself. A stuck one shows where each thread was.
ROUNDS ?= 10
soak-service: deps
	PYTHONPATH=backend:. $(PYTHON) scripts/service_soak.py $(ROUNDS)

# Every Python file against ruff.toml; run first by test-python, as it takes a second.
.PHONY: lint-python
lint-python:
	$(PYTHON) -m ruff check .

# The service tests and the end-to-end tests of the real window, on a virtual display.
test-python: lint-python
	$(XVFB) $(PYTHON) -m pytest

# The program, its scripts and a private Python environment (made once in the build folder from
# requirements.txt, then copied) under PREFIX, with the menu entry, icons and project file type.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package for /usr, in build/host.
deb: build
	cd $(BUILD) && cpack -G DEB

# Installs into a temporary prefix and uses the installed copy (also part of test-python).
test-install: build
	$(PYTHON) -m pytest e2e/test_desktop_install.py

bench: build
	cmake --build $(BUILD) --target benchmarks
	bench/run.sh

clean:
	rm -rf build frontend/dist
