#!/usr/bin/env bash
# The client's main job on one machine: the stand-in lobby starts the client,
# which connects to the stand-in game server on loopback and logs in. Both
# stand-ins print what passes; the run ends by itself.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT

# A private window folder and program folder for this run.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The build's program folder (chat.ini, dialect.ini), with the sound set
# beside it as ../common.
cp -r "$build/app" "$work/app"
ln -s "$(cd "$build/common" && pwd)" "$work/common"

"$build/tools/table-server/table-server" "$here/tools/table-server/scripts/login.txt" --port-file "$work/port" &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")

# The lobby closes its window 3 s after the start, as when the lobby program
# ends; the client, its link to the server closed, then ends too.
"$build/tools/lobby/lobby" --client "$build/quonvale" --server 127.0.0.1 --port "$port" \
  --user alice --password secret --room "新手房" --after 3000 quit --timeout 30 \
  -- QUONVALE_APP_PATH="$work/app" </dev/null
status=$?
wait $server || true
exit $status
