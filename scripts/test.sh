#!/usr/bin/env bash
# Builds the client and its tests under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, while the measures build
# in a Release tree at the lowest priority; then runs the measures one by
# one, alone, printing their figures (a measure fails the run only far
# beyond its goal).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The tree's layers: platform/ by concern, includes pointing down.
bash scripts/check_layers.sh
jobs=$(nproc)
started=$(date +%s)
# The measures' Release tree builds beside the checked one at the lowest
# priority: it takes the processors the checked build and the tests leave
# idle (links, the picture generator, tests waiting on their peers), and the
# measures run only when both are done and the tests have passed.
# It stays in this session (a new session is a scheduling group of its own
# under the kernel's autogroups, which would share the processors equally
# with the checked build whatever its priority) and gets a process group of
# its own, so that it can be ended as a whole.
bench_log=$(mktemp)
set -m
nice -n 19 bash -c '
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null &&
    cmake --build build-bench -j "$1" --target measures' bench "$jobs" >"$bench_log" 2>&1 &
bench_build=$!
set +m
# A failed build or test ends the command: the measures' build ends with it.
trap 'kill -- -"$bench_build" 2>/dev/null || true; rm -f "$bench_log"' EXIT
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_BENCH=OFF >/dev/null
cmake --build build-test -j "$jobs"
(
  # Allocation stacks by the fast unwinder, except in the tests that
  # allocate through GLib (tests/CMakeLists.txt).
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Clients the tests start stay off any desktop the command runs on; the
  # display's own tests start their X server.
  export QUONVALE_HEADLESS=1
  cd build-test
  # At most two tests with an X server or the web engine at once.
  ctest --output-on-failure -j "$jobs" --resource-spec-file ../tests/resources.json "$@"
)

# What the measures' build has left goes on at the normal priority: on a
# machine busy with other work the lowest one leaves it next to nothing.
# Ended in the middle, it goes on where it stopped (a step that did not
# finish is made again).
kill -- -"$bench_build" 2>/dev/null || true
wait "$bench_build" 2>/dev/null || true
if ! { cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null &&
  cmake --build build-bench -j "$jobs" --target measures; } >>"$bench_log" 2>&1; then
  cat "$bench_log"
  echo "the measures' build failed" >&2
  exit 1
fi
echo "the measures' build: $(grep -c '^\[' "$bench_log") steps"
while read -r measure; do
  [ -n "$measure" ] || continue
  echo "== $measure"
  "build-bench/bench/$measure"
done < build-bench/bench/measures.txt
echo "tests and measures: $(( $(date +%s) - started )) s"
