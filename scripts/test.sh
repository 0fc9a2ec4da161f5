#!/usr/bin/env bash
# Builds the client and its tests under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test; then builds the measures
# in a Release tree and runs them one by one, alone, printing their figures
# (a measure fails the run only far beyond its goal).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The tree's layers: platform/ by concern, includes pointing down.
bash scripts/check_layers.sh
jobs=$(nproc)
started=$(date +%s)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_BENCH=OFF >/dev/null
cmake --build build-test -j "$jobs"
(
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Clients the tests start stay off any desktop the command runs on; the
  # display's own tests start their X server.
  export QUONVALE_HEADLESS=1
  cd build-test
  # At most two tests with an X server or the web engine at once.
  ctest --output-on-failure -j "$jobs" --resource-spec-file ../tests/resources.json "$@"
)

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
cmake --build build-bench -j "$jobs" --target measures
while read -r measure; do
  [ -n "$measure" ] || continue
  echo "== $measure"
  "build-bench/bench/$measure"
done < build-bench/bench/measures.txt
echo "tests and measures: $(( $(date +%s) - started )) s"
