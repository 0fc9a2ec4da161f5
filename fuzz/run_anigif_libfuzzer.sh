#!/usr/bin/env bash
# Builds the animated picture's fuzz target with its own sources (scanner,
# decoder, strip, renderer, encoder and the surfaces), clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and fuzzes for a few
# seconds from a copy of the seed corpus.
# Usage: run_anigif_libfuzzer.sh SOURCE_DIR WORK_DIR [SECONDS] [CLANG++]
set -euo pipefail
src=$1
work=$2
seconds=${3:-5}
cxx=${4:-clang++}
flags=(-std=c++20 -O1 -g -fno-sanitize-recover=undefined -I"$src")

mkdir -p "$work/obj"
sources=("$src/platform/media/gdi_surface.cpp")
for f in "$src"/controls/anigif/gif_*.cpp; do sources+=("$f"); done
# Objects are rebuilt when their source, or any header of the tree, is newer.
newest_header=$(find "$src" -name '*.h' -not -path '*/build*' -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
export NEWEST_HEADER="$newest_header"
printf '%s\n' "${sources[@]}" "$src/fuzz/anigif_fuzz.cpp" | xargs -P "$(nproc)" -I{} bash -c '
  f={}; o="$0/obj/$(echo "$f" | tr / _).o"
  if [ ! -e "$o" ] || [ "$f" -nt "$o" ] || [ "$NEWEST_HEADER" -nt "$o" ]; then
    "$1" "${@:2}" -fsanitize=fuzzer-no-link,address,undefined -c "$f" -o "$o"
  fi' "$work" "$cxx" "${flags[@]}"
"$cxx" -fsanitize=fuzzer,address,undefined "$work"/obj/*.o -o "$work/anigif_fuzzer"

rm -rf "$work/corpus"
cp -r "$src/fuzz/corpus/anigif" "$work/corpus"
export ASAN_OPTIONS=detect_leaks=1
exec "$work/anigif_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus"
