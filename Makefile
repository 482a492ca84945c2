# The two commands of the README, plus a plain build.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build play test bench sanitize clean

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

# Tests that open a window or GL context run without LeakSanitizer: the GL driver libraries it loads at run time
# carry thread-local blocks that crash its exit-time scan ("Tracer caught signal 11"). ASan and UBSan still check them.
sanitize: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORBIT_SANITIZE=ON -DORBIT_BENCH=OFF
	cmake --build $(BUILD)-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS) -LE backend
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS) -L backend

clean:
	rm -rf $(BUILD) $(BUILD)-asan
