# make run  — install what is missing, build, start the stand-in service and the application.
# make test — install what is missing, build, run every test suite.
JOBS ?= $(shell nproc)

.PHONY: all bootstrap web build build-test build-release run test bench clean

all: build

bootstrap:
	@tools/bootstrap.sh

web: bootstrap
	npm run --silent build

build-test: web
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TEST_HOOKS=ON -DORVANE_BUILD_TESTS=ON >/dev/null
	cmake --build build/test -j $(JOBS)

build-release: web
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DORVANE_TEST_HOOKS=OFF -DORVANE_BUILD_TESTS=OFF >/dev/null
	cmake --build build/release -j $(JOBS)

build: build-test build-release

run: build-test
	tools/run-app.sh

test: build
	tools/run-tests.sh

bench: build
	tools/run-bench.sh

clean:
	rm -rf build web-dist
