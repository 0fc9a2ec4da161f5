#!/usr/bin/env bash
# A long fuzzing campaign of one target, for a person: builds the target
# under libFuzzer in build-fuzz/TARGET and fuzzes it for MINUTES from a seed
# of the fuzzer's choosing. The inputs it finds stay in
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
  ini) script=run_libfuzzer.sh ;;
  wav | anigif | frames | plugin | video | settings | history) script=run_${target}_libfuzzer.sh ;;
  *)
    echo "no fuzz target $target" >&2
    exit 2
    ;;
esac
cxx=$(command -v clang++ || command -v clang++-14 || true)
[ -n "$cxx" ] || { echo "clang++ is needed (scripts/deps.sh)" >&2; exit 2; }
# The picture pack the client embeds comes from the build tree.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_BENCH=OFF >/dev/null
ninja -C build-test pictures/picture_pack.cpp >/dev/null
export QV_FUZZ_OBJ=$PWD/build-fuzz/client_obj
export QV_FUZZ_SECONDS=$((minutes * 60))
exec bash "fuzz/$script" "$PWD" "$PWD/build-fuzz/$target" 0 "$cxx" "$PWD/build-test/pictures/picture_pack.cpp"
