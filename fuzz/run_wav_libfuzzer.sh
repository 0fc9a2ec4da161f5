#!/usr/bin/env bash
# Builds the WAV fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and tries RUNS inputs beyond the seed corpus
# (fuzz/run_fuzzer.sh).
# Usage: run_wav_libfuzzer.sh SOURCE_DIR WORK_DIR [RUNS] [CLANG++]
set -euo pipefail
src=$1
work=$2
runs=${3:-1000}
cxx=${4:-clang++}

mkdir -p "$work"
"$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" "$src/fuzz/wav_fuzz.cpp" "$src/platform/media/wav.cpp" -o "$work/wav_fuzzer"

exec bash "$src/fuzz/run_fuzzer.sh" "$work/wav_fuzzer" "$src/fuzz/corpus/wav" "$work" "$runs" -max_len=4096 -timeout=10
