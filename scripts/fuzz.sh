#!/usr/bin/env bash
# A long fuzzing campaign of one target, for a person: builds the target's
# libFuzzer program in build-test (fuzz/fuzzers.cmake) and fuzzes it for
# MINUTES from a seed of the fuzzer's choosing. The inputs it finds stay in
# build-fuzz/TARGET/campaign and the next campaign goes on from them; a crash
# leaves its input in build-fuzz/TARGET/ (crash-..., timeout-..., oom-...).
# Usage: scripts/fuzz.sh TARGET MINUTES
# TARGET: ini, wav, anigif, frames, plugin, video, settings or history.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET MINUTES" >&2
  exit 2
fi
target=$1
minutes=$2
case $target in
  ini | wav | anigif | frames | plugin | video | settings | history) ;;
  *)
    echo "no fuzz target $target" >&2
    exit 2
    ;;
esac
command -v clang++ >/dev/null || command -v clang++-14 >/dev/null ||
  { echo "clang++ is needed (scripts/deps.sh)" >&2; exit 2; }
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_BENCH=OFF >/dev/null
cmake --build build-test --target "${target}_fuzzer"
export QV_FUZZ_SECONDS=$((minutes * 60))
exec bash fuzz/run_target.sh "$target" "$PWD/build-test/fuzz/${target}_fuzzer" "$PWD/build-fuzz/$target" 0
