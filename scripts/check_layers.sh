#!/usr/bin/env bash
# Checks the two boundaries of the source tree over its #include lines and
# prints every line that crosses one:
#  - platform/ includes nothing outside platform/, and its folders include
#    only downwards: loop <- text <- os <- ui <- display, media; net <- loop;
#  - the core's foundation (frames and the client's own frame builders, the
#    session messages, transport, SOCKS5, INI, launch fields, player records,
#    lobby link, waits, text utilities, login, the task scheduler, the client
#    and its core state) includes nothing of the subsystems; only
#    core/client.h gathers their state;
#  - nor anything of the table window's shell, which is every other file of
#    core/, but the table window's controls, core/main_form.h, which the core
#    drives itself (the ticker, the tick's timer, the window's state), and
#    the windows' list, core/forms.h. core/main_form.h brings the controls'
#    own headers with it, the animated picture's controls/anigif/uc_ani_gif.h
#    among them; only direct includes are checked.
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
foundation='^core/(frame|client_frames|session_messages|transport|socks5|ini_file|launch_args|player_info|lobby_link|waits|text_utils|login_task|scheduler|client|core_state)\.(h|cpp)$'
# The table window's shell is the rest of core/ but the two files the
# foundation may include.
in_shell() {
  [[ "$1" =~ ^core/ && ! "$1" =~ $foundation && "$1" != core/main_form.h && "$1" != core/forms.h ]]
}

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
  while read -r line path; do
    [[ "$path" =~ $subsystems && "$file" != core/client.h ]] &&
      say "$file:$line: #include \"$path\" (the core's foundation includes nothing of the subsystems)"
    in_shell "$path" &&
      say "$file:$line: #include \"$path\" (the core's foundation includes nothing of the table window's shell but core/main_form.h and core/forms.h)"
  done < <(includes "$file")
done < <(find core -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$faults" -gt 0 ]; then
  echo "layers: $faults include(s) cross a boundary"
  exit 1
fi
echo "layers: every include points down"
