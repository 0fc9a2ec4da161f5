#!/usr/bin/env bash
# Builds the frames fuzz target and the whole client library with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, and fuzzes for a
# few seconds from a copy of the seed corpus.
# Usage: run_frames_libfuzzer.sh SOURCE_DIR WORK_DIR [SECONDS] [CLANG++] [GENERATED_SOURCE...]
# (the generated sources of the build tree: the embedded picture pack)
# QV_FUZZ_TARGET names another fuzz target over the client library,
# fuzz/TARGET_fuzz.cpp with its corpus fuzz/corpus/TARGET; frames when unset.
set -euo pipefail
src=$1
work=$2
seconds=${3:-5}
cxx=${4:-clang++}
generated=("${@:5}")
# The mixer, display and camera backends' headers and libraries.
read -r -a mixer_cflags <<< "$(pkg-config --cflags SDL2_mixer sdl2 SDL2_ttf x11 xext gstreamer-1.0 gstreamer-app-1.0)"
read -r -a mixer_libs <<< "$(pkg-config --libs SDL2_mixer sdl2 SDL2_ttf x11 xext gstreamer-1.0 gstreamer-app-1.0)"
flags=(-std=c++20 -O1 -g -fno-sanitize-recover=undefined -I"$src" "${mixer_cflags[@]}")
target=${QV_FUZZ_TARGET:-frames}

mkdir -p "$work/obj"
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
  f={}; o="$0/obj/$(echo "$f" | tr / _).o"
  if [ ! -e "$o" ] || [ "$f" -nt "$o" ] || [ "$NEWEST_HEADER" -nt "$o" ]; then
    "$1" "${@:2}" -fsanitize=fuzzer-no-link,address,undefined -c "$f" -o "$o"
  fi' "$work" "$cxx" "${flags[@]}"
# Link the objects of this run's files only (not those of files since removed).
objects=()
for f in "${sources[@]}" "${generated[@]}" "$src/fuzz/${target}_fuzz.cpp"; do
  objects+=("$work/obj/$(echo "$f" | tr / _).o")
done
"$cxx" -fsanitize=fuzzer,address,undefined "${objects[@]}" $(pkg-config --libs libcares) "${mixer_libs[@]}" -ldl \
  -o "$work/${target}_fuzzer"

rm -rf "$work/corpus"
cp -r "$src/fuzz/corpus/$target" "$work/corpus"
export ASAN_OPTIONS=detect_leaks=1
exec "$work/${target}_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus"
