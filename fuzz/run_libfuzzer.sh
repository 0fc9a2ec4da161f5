#!/usr/bin/env bash
# Builds the INI fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and fuzzes for a few seconds, starting from a
# copy of the seed corpus (libFuzzer adds the inputs it finds to its corpus).
# Usage: run_libfuzzer.sh SOURCE_DIR WORK_DIR [SECONDS] [CLANG++]
set -euo pipefail
src=$1
work=$2
seconds=${3:-5}
cxx=${4:-clang++}

mkdir -p "$work"
"$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" "$src/fuzz/ini_fuzz.cpp" "$src/platform/text/profile.cpp" "$src/platform/text/gbk.cpp" \
  -o "$work/ini_fuzzer"

rm -rf "$work/corpus"
cp -r "$src/fuzz/corpus/ini" "$work/corpus"
# The target writes a file per input: keep those in memory where possible.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
exec "$work/ini_fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus"
