#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan and runs each for a bounded time on its seed corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 45] [target name ...]
# New inputs go to a scratch corpus, so the checked-in seeds stay as they are; a crash leaves its input in
# build-fuzz/artifacts/ and fails the run (turn it into a test).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-45}"
shift || true
build="${FUZZ_BUILD:-build-fuzz}"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DORBIT_FUZZ=ON -DORBIT_SANITIZE=ON -DORBIT_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*Fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
mkdir -p "$build/artifacts"
status=0
for t in "${targets[@]}"; do
  scratch="$(mktemp -d)"
  log="$build/$t.log"
  # Seeds: the checked-in corpus, and for the model loader the game's own models (the characters are near 200 KB).
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds+=("fuzz/corpus/$t")
  max_len=65536
  if [ "$t" = ModelFuzz ]; then
    seeds+=(assets/models)
    max_len=262144
  fi
  echo "== $t: ${seconds} s"
  if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$scratch" "${seeds[@]}" >"$log" 2>&1; then
    echo "$t: FAILED (see $log and $build/artifacts/)"
    tail -40 "$log"
    status=1
  fi
  # Executions, coverage and time as libFuzzer reports them.
  grep -E "^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs" "$log" | sed "s/^/$t: /" || true
  rm -rf "$scratch"
done
exit $status
