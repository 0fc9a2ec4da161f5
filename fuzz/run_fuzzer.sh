#!/usr/bin/env bash
# Runs a built libFuzzer program from its seed corpus.
# Usage: run_fuzzer.sh FUZZER SEED_CORPUS WORK_DIR RUNS [LIBFUZZER FLAGS...]
#
# In the test command: the seed corpus is copied afresh, and RUNS inputs
# beyond it are tried from the fixed seed 1, so that every run tries the
# same inputs and a crash found once is found again (the fuzzer's new inputs
# go into the copy). With QV_FUZZ_SECONDS set (scripts/fuzz.sh): a campaign
# of that many seconds from a seed of the fuzzer's choosing, whose corpus
# WORK_DIR/campaign grows from one campaign to the next.
set -euo pipefail
fuzzer=$1
seeds=$2
work=$3
runs=$4
shift 4
mkdir -p "$work"

# Allocation stacks by the fast unwinder: the full one, the default of the
# programs over the client library (platform/media/lsan_suppressions.cpp),
# would take most of a fuzzer's speed.
export ASAN_OPTIONS=fast_unwind_on_malloc=1:${ASAN_OPTIONS:-detect_leaks=1}
if [ -n "${QV_FUZZ_SECONDS:-}" ]; then
  mkdir -p "$work/campaign"
  exec "$fuzzer" -max_total_time="$QV_FUZZ_SECONDS" "$@" -artifact_prefix="$work/" -print_final_stats=1 \
    "$work/campaign" "$seeds"
fi
rm -rf "$work/corpus"
cp -r "$seeds" "$work/corpus"
# The runs count the seed inputs too.
inputs=$(find "$work/corpus" -type f | wc -l)
exec "$fuzzer" -seed=1 -runs=$((inputs + runs)) "$@" -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus"
