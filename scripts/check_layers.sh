#!/usr/bin/env bash
# Checks the two boundaries of the source tree over its #include lines and
# prints every line that crosses one:
#  - platform/ includes nothing outside platform/, and its folders include
#    only downwards: loop <- text <- os <- ui <- display, media; net <- loop;
#  - the core's foundation (frames, the session messages, transport, SOCKS5,
#    INI, launch fields, player records, lobby link, waits, text utilities, login, the task
#    scheduler, the client) includes nothing of the subsystems; only
#    core/client.h gathers their state;
#  - nor anything of the table window's shell (the main tick, start-up,
#    leave, the exit dialogs, title bar, hotkeys, window procedure,
#    countdowns) but the table window's controls, core/main_form.h, which the
#    core drives itself (the ticker, the tick's timer, the window's state),
#    and the windows' list, core/forms.h.
set -uo pipefail
cd "$(dirname "$0")/.."

# The platform folders each folder may include.
declare -A allowed=(
  [loop]="loop"
  [net]="loop net"
  [text]="loop text"
  [os]="loop text os"
  [ui]="loop text os ui"
  [display]="loop text os ui display"
  [media]="loop text os ui media"
)
subsystems='^(game|dispatch|table|chat|controls|props|video)/'
foundation='^core/(frame|session_messages|transport|socks5|ini_file|launch_args|player_info|lobby_link|waits|text_utils|login_task|scheduler|client)\.(h|cpp)$'
shell='^core/(main_tick|startup|leave|exit_forms|title_bar|hotkeys|table_window_proc|countdowns|main)\.h$'

faults=0
say() { printf '%s\n' "$*"; faults=$((faults + 1)); }

includes() {  # file -> "line-number included-path" for each quoted include
  grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" |
    sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1 \2/'
}

while IFS= read -r file; do
  folder=$(echo "$file" | cut -d/ -f2)
  if [ -z "${allowed[$folder]+x}" ]; then
    say "$file: platform/$folder is not one of the layer's folders"
    continue
  fi
  while read -r line path; do
    [ -n "$path" ] || continue
    case "$path" in
      platform/*)
        target=$(echo "$path" | cut -d/ -f2)
        [[ " ${allowed[$folder]} " == *" $target "* ]] ||
          say "$file:$line: #include \"$path\" (platform/$folder may include only: ${allowed[$folder]})" ;;
      */*) say "$file:$line: #include \"$path\" (platform/ includes nothing outside platform/)" ;;
    esac
  done < <(includes "$file")
done < <(find platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

while IFS= read -r file; do
  [[ "$file" =~ $foundation ]] || continue
  [ "$file" = core/client.h ] && continue
  while read -r line path; do
    [[ "$path" =~ $subsystems ]] &&
      say "$file:$line: #include \"$path\" (the core's foundation includes nothing of the subsystems)"
    [[ "$path" =~ $shell ]] &&
      say "$file:$line: #include \"$path\" (the core's foundation includes nothing of the table window's shell but core/main_form.h)"
  done < <(includes "$file")
done < <(find core -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$faults" -gt 0 ]; then
  echo "layers: $faults include(s) cross a boundary"
  exit 1
fi
echo "layers: every include points down"
