#!/usr/bin/env bash
# Builds the INI fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and tries RUNS inputs beyond the seed corpus
# (fuzz/run_fuzzer.sh).
# Usage: run_libfuzzer.sh SOURCE_DIR WORK_DIR [RUNS] [CLANG++]
set -euo pipefail
src=$1
work=$2
runs=${3:-1000}
cxx=${4:-clang++}

mkdir -p "$work"
"$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" "$src/fuzz/ini_fuzz.cpp" "$src/platform/text/profile.cpp" "$src/platform/text/gbk.cpp" \
  -o "$work/ini_fuzzer"

# The target writes a file per input: keep those in memory where possible.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
exec bash "$src/fuzz/run_fuzzer.sh" "$work/ini_fuzzer" "$src/fuzz/corpus/ini" "$work" "$runs" -max_len=8192 -timeout=10
