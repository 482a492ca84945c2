# The two commands of the README, plus a plain build.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build play test bench sanitize clean models package scenes

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

configure: $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: deps build
	./$(BUILD)/orbit-inn $(ARGS)

test: deps build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

bench: deps build
	./$(BUILD)/orbit-bench
	./$(BUILD)/orbit-bench-render

# The Debian package, built apart with Debian's own compiler and hardening flags (dpkg-buildflags), then copied
# up as $(BUILD)/orbit-inn_<version>_amd64.deb.
PACKAGE_BUILD := $(BUILD)/package
package: deps
	DEB_BUILD_MAINT_OPTIONS=hardening=+all; export DEB_BUILD_MAINT_OPTIONS; \
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBIT_PACKAGE=ON -DORBIT_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target orbit-inn
	rm -f $(PACKAGE_BUILD)/orbit-inn_*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB
	cp $(PACKAGE_BUILD)/orbit-inn_*_amd64.deb $(BUILD)/
	rm -rf $(PACKAGE_BUILD)/check && dpkg-deb -x $(BUILD)/orbit-inn_*_amd64.deb $(PACKAGE_BUILD)/check
	desktop-file-validate $(PACKAGE_BUILD)/check/usr/share/applications/*.desktop
	appstreamcli validate --no-net --pedantic $(PACKAGE_BUILD)/check/usr/share/metainfo/*.metainfo.xml
	lintian --fail-on error,warning $(BUILD)/orbit-inn_*_amd64.deb
	@ls $(BUILD)/orbit-inn_*_amd64.deb

# Tests that open a window or GL context run without LeakSanitizer: the GL driver libraries it loads at run time
# carry thread-local blocks that crash its exit-time scan ("Tracer caught signal 11"). ASan and UBSan still check them.
sanitize: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORBIT_SANITIZE=ON -DORBIT_BENCH=OFF
	cmake --build $(BUILD)-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS) -LE backend
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS) -L backend

# The models are Blender scripts; their exports are committed, so only a change to a script needs Blender
# (apt-get install blender python3-numpy). One thread: Blender's threaded normals differ in the last bits run to run.
# character.py makes every character; the name of its output picks which.
MODEL_SOURCES := $(filter-out assets/source/kit.py assets/source/character.py,$(wildcard assets/source/*.py))
CHARACTERS := guest guest_hair guest_alien guest_robot player receptionist cleaner loader
models:
	@for job in $(foreach f,$(MODEL_SOURCES),$(f):$(basename $(notdir $(f)))) \
	            $(foreach c,$(CHARACTERS),assets/source/character.py:$(c)); do \
	  f=$${job%%:*}; n=$${job##*:}; \
	  blender -b -t 1 --factory-startup -P $$f -- assets/models/$$n.glb > /tmp/orbit-model-$$n.log 2>&1 \
	    || { cat /tmp/orbit-model-$$n.log; exit 1; }; \
	  echo "assets/models/$$n.glb"; \
	done

# Every generated scene file, from the level scripts under scripts/ (a test checks the committed ones match).
scenes:
	python3 scripts/make-scenes.py

clean:
	rm -rf $(BUILD) $(BUILD)-asan
