#!/usr/bin/env bash
# Builds the WAV fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and fuzzes for a few seconds from a copy of the
# seed corpus.
# Usage: run_wav_libfuzzer.sh SOURCE_DIR WORK_DIR [SECONDS] [CLANG++]
set -euo pipefail
src=$1
work=$2
seconds=${3:-5}
cxx=${4:-clang++}

mkdir -p "$work"
"$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" "$src/fuzz/wav_fuzz.cpp" "$src/platform/media/wav.cpp" -o "$work/wav_fuzzer"

rm -rf "$work/corpus"
cp -r "$src/fuzz/corpus/wav" "$work/corpus"
exec "$work/wav_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus"
