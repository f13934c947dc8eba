# make run  — install what is missing, build, start the stand-in service and the application.
# make test — install what is missing, build, run every test suite.
# With nothing changed, a build does nothing: the web client is built again only when its
# inputs changed, and the embedded copy of it is relinked only when its content changed.
JOBS ?= $(shell nproc)
TEST_OPTIONS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TEST_HOOKS=ON -DORVANE_BUILD_TESTS=ON
RELEASE_OPTIONS := -DCMAKE_BUILD_TYPE=Release -DORVANE_TEST_HOOKS=OFF -DORVANE_BUILD_TESTS=OFF

.PHONY: all bootstrap web web-site build build-test build-app build-release run test bench clean dictionaries ner-model

all: build

bootstrap:
	@tools/bootstrap.sh

web: bootstrap
	@tools/build-web.sh

# The public site's flavour (help and legal pages), which the stand-in serves under `make run`.
web-site: bootstrap
	@tools/build-web-site.sh

build-test: web
	@tools/configure-build.sh build/test $(TEST_OPTIONS)
	cmake --build build/test -j $(JOBS)

# What `make run` needs: the test build's application, without its test programs.
build-app: web
	@tools/configure-build.sh build/test $(TEST_OPTIONS)
	cmake --build build/test -j $(JOBS) --target orvane

build-release: web
	@tools/configure-build.sh build/release $(RELEASE_OPTIONS)
	cmake --build build/release -j $(JOBS)

build: build-test build-release

run: build-app web-site
	tools/run-app.sh

test: build
	tools/run-tests.sh

bench: build
	tools/run-bench.sh

# The engine's word lists; the output is committed, so CI never runs this.
dictionaries:
	tools/dictionaries/generate.sh

# The name model, retrained from its seed; the model is committed, so CI never runs this.
ner-model:
	tools/ner/make-model.sh

clean:
	rm -rf build web-dist
