#!/usr/bin/env bash
# The client's main job, on the build in $1.
set -euo pipefail
build=${1:-build}
echo "== starting the client with no command line (as a person would without the lobby)"
"$build/quonvale" || echo "(client ended with code $?)"
