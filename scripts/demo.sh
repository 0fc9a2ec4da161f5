#!/usr/bin/env bash
# The client's main job on one machine: the stand-in lobby starts the client,
# which connects to the stand-in game server on loopback, logs in, takes its
# seat and plays a whole hand, its answers given by the countdowns; then the
# lobby calls it back and closes. Both stand-ins print what passes; the run
# ends by itself, with the server's verdict on every frame the client sent.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill $server ${lobby:-} ${pages:-} 2>/dev/null || true; rm -rf "$work"' EXIT

# A private window folder and program folder for this run.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The build's program folder (chat.ini, dialect.ini), with the sound set
# beside it as ../common.
cp -r "$build/app" "$work/app"
ln -s "$(cd "$build/common" && pwd)" "$work/common"

# The web panes' pages (the banner, its seat-change page, the advertisement)
# from a small server on loopback; the login reply names the banner.
python3 "$here/scripts/pages.py" --lifetime 120 >"$work/pages" &
pages=$!
for _ in $(seq 100); do grep -q '^port ' "$work/pages" 2>/dev/null && break; sleep 0.05; done
page_server="http://127.0.0.1:$(awk '/^port /{print $2; exit}' "$work/pages")"
export QUONVALE_BANNER_PAGE="$page_server/banner"

"$build/tools/table-server/table-server" "$here/tools/table-server/scripts/hand.txt" --port-file "$work/port" &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")

# The hand takes about 40 s (10 to the first ready, 10 for the bid offer, a
# turn of 2, 15 to the next ready). Then the lobby calls the player back to
# the lobby (leave: the client sends its leave and disconnects, and the
# server's script is done) and closes its window, as when the lobby program
# ends. The table window, left waiting for a lobby, is then closed from
# outside: the lobby passes the TERM signal on, the client unloads its table
# window and ends, and the lobby ends with the client's status.
"$build/tools/lobby/lobby" --client "$build/quonvale" --server 127.0.0.1 --port "$port" \
  --user alice --password secret --room "新手房" --after 46000 leave --after 46500 quit --timeout 80 \
  -- QUONVALE_APP_PATH="$work/app" QUONVALE_AD_SERVER="$page_server" </dev/null &
lobby=$!
server_status=0
wait $server || server_status=$?
sleep 2
kill -TERM $lobby 2>/dev/null || true
status=0
wait $lobby || status=$?
[ "$server_status" -eq 0 ] || exit "$server_status"
exit "$status"
