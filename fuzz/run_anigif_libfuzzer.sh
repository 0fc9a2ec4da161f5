#!/usr/bin/env bash
# Builds the animated picture's fuzz target with its own sources (scanner,
# decoder, strip, renderer, encoder and the surfaces), clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and tries RUNS inputs
# beyond the seed corpus (fuzz/run_fuzzer.sh).
# Usage: run_anigif_libfuzzer.sh SOURCE_DIR WORK_DIR [RUNS] [CLANG++]
set -euo pipefail
src=$1
work=$2
runs=${3:-1000}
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

exec bash "$src/fuzz/run_fuzzer.sh" "$work/anigif_fuzzer" "$src/fuzz/corpus/anigif" "$work" "$runs" -max_len=65536 \
  -timeout=20 -rss_limit_mb=4096
