#!/usr/bin/env bash
# The client's main job on one machine: the stand-in lobby starts the client,
# which connects to the stand-in game server on loopback, logs in, takes its
# seat and plays a whole hand, its answers given by the countdowns; then the
# lobby calls it back and closes. Both stand-ins print what passes; the run
# ends by itself, with the server's verdict on every frame the client sent.
# Each step waits for the one before it, not for a time: the run takes as
# long as the machine needs.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill $server ${lobby:-} ${pages:-} 2>/dev/null || true; rm -rf "$work"' EXIT

# Waits until FILE holds a line with TEXT; fails when the process PID ends
# first.
await() {
  local file=$1 text=$2 pid=$3
  until grep -qF -- "$text" "$file" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || grep -qF -- "$text" "$file" 2>/dev/null || return 1
    sleep 0.1
  done
}

# A private window folder and program folder for this run.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The build's program folder (chat.ini, dialect.ini), with the sound set
# beside it as ../common.
cp -r "$build/app" "$work/app"
ln -s "$(cd "$build/common" && pwd)" "$work/common"

# The web panes' pages (the banner, its seat-change page, the advertisement)
# from a small server on loopback; the login reply names the banner.
python3 "$here/scripts/pages.py" --lifetime 600 >"$work/pages" &
pages=$!
await "$work/pages" "port " $pages
page_server="http://127.0.0.1:$(awk '/^port /{print $2; exit}' "$work/pages")"
export QUONVALE_BANNER_PAGE="$page_server/banner"

# The server prints on the terminal and into a file this script reads.
"$build/tools/table-server/table-server" "$here/tools/table-server/scripts/hand.txt" \
  > >(tee "$work/server") &
server=$!
await "$work/server" "[server] listening on " $server
port=$(sed -n 's/^\[server\] listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server" | head -1)

# The lobby takes its commands from this script, through a pipe.
mkfifo "$work/commands"
exec 3<>"$work/commands"
"$build/tools/lobby/lobby" --client "$build/quonvale" --server 127.0.0.1 --port "$port" \
  --user alice --password secret --room "新手房" --timeout 600 \
  -- QUONVALE_APP_PATH="$work/app" QUONVALE_AD_SERVER="$page_server" <"$work/commands" > >(tee "$work/lobby") &
lobby=$!

# The hand (10 s to the first ready, 10 for the bid offer, a turn of 2, 15 to
# the next ready: about 40 s on a quiet machine) ends with the next ready,
# which the server's script says. Then the lobby calls the player back to
# the lobby (leave: the client sends its leave and disconnects, and the
# server's script is done) and closes its window, as when the lobby program
# ends. The table window, left waiting for a lobby, is then closed from
# outside: the lobby passes the TERM signal on, the client unloads its table
# window and ends, and the lobby ends with the client's status.
server_status=0
if await "$work/server" "[server] the hand is over" $server; then
  echo leave >&3
fi
wait $server || server_status=$?
echo quit >&3
await "$work/lobby" "lobby window closed" $lobby || true
kill -TERM $lobby 2>/dev/null || true
status=0
wait $lobby || status=$?
[ "$server_status" -eq 0 ] || exit "$server_status"
exit "$status"
