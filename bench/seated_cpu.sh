#!/usr/bin/env bash
# The CPU of a real seated client, beside a bare process that only wakes
# every 50 ms, sampled from /proc over the same seconds.
#
#   bash bench/seated_cpu.sh BUILD [SECONDS] [CAMERA]
#
# BUILD is a release build with the client, the stand-in lobby and server
# (build/ of scripts/main.sh); SECONDS the sampling time (60); CAMERA the
# value of QUONVALE_CAMERA (none: no camera; pattern: the test picture).
# On an X server of its own (Xvfb, 1024 x 768 x 24, with openbox): the page
# server for the banner, the stand-in server playing
# tools/table-server/scripts/seated.txt and then holding the connection, the
# lobby starting the client. Once the client is seated (its table is up and
# the server's script reached its hold) both processes are sampled; prints
# each one's CPU in percent of one core, their ratio and the load.
set -euo pipefail
build=$(cd "${1:?usage: seated_cpu.sh BUILD [SECONDS] [CAMERA]}" && pwd)
seconds=${2:-60}
camera=${3:-none}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"' EXIT

# An X server and a window manager of this run's own.
for n in $(seq 140 199); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
export DISPLAY=":$n"
openbox >/dev/null 2>&1 &
pids+=($!)

export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp -r "$build/app" "$work/app"
ln -s "$build/common" "$work/common"

python3 "$here/scripts/pages.py" --lifetime $((seconds + 120)) >"$work/pages" &
pids+=($!)
for _ in $(seq 100); do grep -q '^port ' "$work/pages" 2>/dev/null && break; sleep 0.05; done
page_server="http://127.0.0.1:$(awk '/^port /{print $2; exit}' "$work/pages")"
export QUONVALE_BANNER_PAGE="$page_server/banner"

{ cat "$here/tools/table-server/scripts/seated.txt"; echo hold; } >"$work/seated.txt"
"$build/tools/table-server/table-server" "$work/seated.txt" --port-file "$work/port" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done

"$build/tools/lobby/lobby" --client "$build/quonvale" --server 127.0.0.1 --port "$(cat "$work/port")" \
  --user alice --password secret --room "新手房" --timeout $((seconds + 90)) \
  -- QUONVALE_APP_PATH="$work/app" QUONVALE_AD_SERVER="$page_server" QUONVALE_CAMERA="$camera" \
  </dev/null >"$work/lobby.log" 2>&1 &
pids+=($!)
client=""
for _ in $(seq 200); do
  client=$(pgrep -n -x quonvale -P "${pids[-1]}" || true)
  [ -n "$client" ] && break
  sleep 0.05
done
[ -n "$client" ] || { echo "seated_cpu: the client did not start"; cat "$work/lobby.log"; exit 1; }

# Seated: the ready goes out when the countdown after the seating ends
# (about ten seconds); a few seconds more let the start-up settle.
sleep 20
kill -0 "$client" 2>/dev/null || { echo "seated_cpu: the client ended"; cat "$work/lobby.log"; exit 1; }

# The bare timer: a process that only wakes every 50 ms (bench_display's
# own, so the build needs the measures: -DQV_BENCH=ON).
"$build/bench/bench_display" --bare-timer $((seconds + 30)) &
bare=$!
pids+=($bare)
sleep 1

ticks=$(getconf CLK_TCK)
# The process's user and system ticks (/proc/PID/stat), and, finer, the
# nanoseconds its threads ran (their schedstat; a thread that ended
# meanwhile is not counted there).
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
ran() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }
c0=$(cpu "$client"); b0=$(cpu "$bare"); n0=$(ran "$client"); m0=$(ran "$bare"); t0=$(date +%s.%N)
sleep "$seconds"
c1=$(cpu "$client"); b1=$(cpu "$bare"); n1=$(ran "$client"); m1=$(ran "$bare"); t1=$(date +%s.%N)
threads=$(awk '/^Threads:/{print $2}' "/proc/$client/status")
load=$(cut -d' ' -f1-3 /proc/loadavg)
awk -v c=$((c1 - c0)) -v b=$((b1 - b0)) -v n=$((n1 - n0)) -v m=$((m1 - m0)) -v hz="$ticks" -v t0="$t0" -v t1="$t1" -v cam="$camera" \
    -v threads="$threads" -v load="$load" 'BEGIN {
  wall = t1 - t0
  cp = 100 * c / hz / wall; bp = 100 * b / hz / wall
  printf "camera %s, %.1f s sampled, load %s, client threads %s\n", cam, wall, load, threads
  np = n / 1e7 / wall; mp = m / 1e7 / wall
  printf "  the seated client:  %.2f%% of one core (stat), %.3f%% (schedstat)\n", cp, np
  printf "  a bare 50 ms timer: %.2f%% of one core (stat), %.3f%% (schedstat)\n", bp, mp
  if (bp > 0) printf "  ratio %.2f (stat)", cp / bp
  if (mp > 0) printf ", %.2f (schedstat)", np / mp
  printf "\n"
}'
