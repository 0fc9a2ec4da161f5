#!/usr/bin/env bash
# Builds the history fuzz target with the client library under libFuzzer, as
# the frames target is built, and tries RUNS inputs beyond its seed corpus.
# Usage: run_history_libfuzzer.sh SOURCE_DIR WORK_DIR [RUNS] [CLANG++] [GENERATED_SOURCE...]
QV_FUZZ_TARGET=history exec bash "$(dirname "$0")/run_frames_libfuzzer.sh" "$@"
