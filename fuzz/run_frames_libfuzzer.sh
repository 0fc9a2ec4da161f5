#!/usr/bin/env bash
# Builds the frames fuzz target and the whole client library with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, and tries RUNS
# inputs beyond the seed corpus (fuzz/run_fuzzer.sh).
# Usage: run_frames_libfuzzer.sh SOURCE_DIR WORK_DIR [RUNS] [CLANG++] [GENERATED_SOURCE...]
# (the generated sources of the build tree: the embedded picture pack)
# QV_FUZZ_TARGET names another fuzz target over the client library,
# fuzz/TARGET_fuzz.cpp with its corpus fuzz/corpus/TARGET; frames when unset.
# QV_FUZZ_OBJ names a folder for the client's objects that the targets over
# the client share (WORK_DIR/obj when unset); one build at a time uses it.
set -euo pipefail
src=$1
work=$2
runs=${3:-300}
cxx=${4:-clang++}
generated=("${@:5}")
# The mixer, display and camera backends' headers and libraries.
read -r -a mixer_cflags <<< "$(pkg-config --cflags SDL2_mixer sdl2 SDL2_ttf x11 xext gstreamer-1.0 gstreamer-app-1.0 webkit2gtk-4.1)"
read -r -a mixer_libs <<< "$(pkg-config --libs SDL2_mixer sdl2 SDL2_ttf x11 xext gstreamer-1.0 gstreamer-app-1.0 webkit2gtk-4.1)"
flags=(-std=c++20 -O1 -g -fno-sanitize-recover=undefined -I"$src" "${mixer_cflags[@]}")
target=${QV_FUZZ_TARGET:-frames}

obj=${QV_FUZZ_OBJ:-$work/obj}
mkdir -p "$work" "$obj"
exec 9>"$obj/.lock"
flock 9
sources=()
for dir in platform/loop platform/net platform/text platform/os platform/ui platform/display platform/media core game dispatch table/layout table/interaction chat controls/anigif props video; do
  for f in "$src/$dir"/*.cpp; do
    [ -e "$f" ] || continue
    [ "$f" = "$src/core/main.cpp" ] && continue
    sources+=("$f")
  done
done
# Objects are rebuilt when their source, or any header of the tree, is newer.
newest_header=$(find "$src" -name '*.h' -not -path '*/build*' -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
export NEWEST_HEADER="$newest_header"
printf '%s\n' "${sources[@]}" "${generated[@]}" "$src/fuzz/${target}_fuzz.cpp" | xargs -P "$(nproc)" -I{} bash -c '
  f={}; o="$0/$(echo "$f" | tr / _).o"
  if [ ! -e "$o" ] || [ "$f" -nt "$o" ] || [ "$NEWEST_HEADER" -nt "$o" ]; then
    "$1" "${@:2}" -fsanitize=fuzzer-no-link,address,undefined -c "$f" -o "$o"
  fi' "$obj" "$cxx" "${flags[@]}"
# Link the objects of this run's files only (not those of files since removed).
objects=()
for f in "${sources[@]}" "${generated[@]}" "$src/fuzz/${target}_fuzz.cpp"; do
  objects+=("$obj/$(echo "$f" | tr / _).o")
done
"$cxx" -fsanitize=fuzzer,address,undefined "${objects[@]}" $(pkg-config --libs libcares) "${mixer_libs[@]}" -ldl \
  -o "$work/${target}_fuzzer"
exec 9>&-  # the lock goes with it

exec bash "$src/fuzz/run_fuzzer.sh" "$work/${target}_fuzzer" "$src/fuzz/corpus/$target" "$work" "$runs" \
  -max_len=4096 -timeout=20 -rss_limit_mb=4096
