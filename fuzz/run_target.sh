#!/usr/bin/env bash
# Runs one built libFuzzer program (fuzz/fuzzers.cmake) with its own limits,
# from its seed corpus fuzz/corpus/TARGET (fuzz/run_fuzzer.sh): RUNS inputs
# beyond the corpus from a fixed seed, or a campaign when QV_FUZZ_SECONDS is
# set (scripts/fuzz.sh).
# Usage: run_target.sh TARGET FUZZER WORK_DIR RUNS
set -euo pipefail
target=$1
fuzzer=$2
work=$3
runs=$4
src=$(cd "$(dirname "$0")/.." && pwd)
case $target in
  ini)
    # The target writes a file per input: keep those in memory where possible.
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
    limits=(-max_len=8192 -timeout=10) ;;
  history)
    # The same: the input and the hands saved over it are files, renamed
    # over each other several times an input.
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
    limits=(-max_len=4096 -timeout=20 -rss_limit_mb=4096) ;;
  wav) limits=(-max_len=4096 -timeout=10) ;;
  anigif) limits=(-max_len=65536 -timeout=20 -rss_limit_mb=4096) ;;
  frames | plugin | video | settings) limits=(-max_len=4096 -timeout=20 -rss_limit_mb=4096) ;;
  *)
    echo "no fuzz target $target" >&2
    exit 2
    ;;
esac
exec bash "$src/fuzz/run_fuzzer.sh" "$fuzzer" "$src/fuzz/corpus/$target" "$work" "$runs" "${limits[@]}"
