# test_terminal_frame.sh: on a terminal taller than the lesson and full of the shell's text,
# the player starts on a blank terminal, and however it ends (e, a fault, Ctrl-C) its last
# screen stays whole, with the closing message and the prompt below the lowest line.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<EOF
The first line.
The second line.
,pm (20,0) The lowest line.
,i "e" e
,i "f" zz
,ga (5,0)
EOF
make_course "$WORK/c" 25 "$WORK/first.lesson"

{
  echo "The first line."
  echo "The second line."
  i=2
  while [ $i -lt 20 ]; do echo; i=$((i + 1)); done
  echo "The lowest line."
} >"$WORK/lesson_rows"
cp "$WORK/lesson_rows" "$WORK/start_rows"
i=21
while [ $i -lt 30 ]; do echo >>"$WORK/start_rows"; i=$((i + 1)); done

prompt_on() { rows "$1" "$1" | grep -q '^\$'; }

start_pane 80 30
# the shell's own text on every row, the cursor at the bottom
PRE="printf '\\033[H\\033[2J'; i=0; while [ \$i -lt 29 ]; do echo stale \$i; i=\$((i+1)); done; printf 'stale 29'"
OUT=" "
# way out | status | the prompt's row (a fault's place comes first, on standard error) |
# the message's line
while read -r how status prompt message; do
  CASE=$how
  play "$WORK/c"
  wait_rows "$WORK/start_rows" 0 29
  wait_player
  case $how in
  key-*) keys "${how#key-}" Enter ;;
  *) keys "$how" ;;
  esac
  finished "$status"
  wait_until prompt_on "$prompt" || fail "the prompt is not on row $prompt"
  # the answer typed stays on row 5
  sed "6s/.*/${how#key-}/; 6s/^C-c\$//" "$WORK/lesson_rows" >"$WORK/last_rows"
  rows_are "$WORK/last_rows" 0 20 ||
    fail "the last screen changed: $(diff "$WORK/last_rows" "$WORK/got")"
  [ "$(rows 21 21)" = "" ] || fail "row 21 is '$(rows 21 21)'"
  [ "$(rows 22 22)" = "$message" ] || fail "the message is not on row 22: $(rows 21 24)"
done <<EOF
key-e 0 23 end of display
key-f 1 24 invalid command: zz
C-c 130 23 interrupted
EOF

# A lesson whose lowest line is the terminal's bottom row: the terminal scrolls up once
# more before the message, which never overwrites that line.
tm kill-server 2>/dev/null
SOCKET=lectern-$$-short
mkdir -p "$WORK/short"
lesson "$WORK/short/first.lesson" <<EOF
The top line.
,pm (24,0) The bottom line.
,e
EOF
make_course "$WORK/short" 25 "$WORK/short/first.lesson"
CASE="lowest line on the bottom row"
start_pane 80 25
PRE=
play "$WORK/short"
finished 0
wait_until prompt_on 24 || fail "the prompt is not on row 24"
[ "$(rows 21 21)" = "The bottom line." ] || fail "the bottom line is not on row 21: $(rows 20 24)"
[ "$(rows 23 23)" = "end of display" ] || fail "the message is not on row 23: $(rows 20 24)"
exit 0
