# test_terminal_exits.sh: every way out, every signal that ends the player among them,
# leaves the terminal as it was found (settings, cursor, wrap, scroll region) with the
# right status and message; a message starts below the lesson's lowest line.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<EOF
Waiting for a key or a signal.
,ps (10,5)
,sa "k"
,ga
EOF
make_course "$WORK/c" 25 "$WORK/first.lesson"

flags() {
  tm display -p -t "$SESSION" \
    '#{cursor_flag} #{wrap_flag} #{scroll_region_upper} #{scroll_region_lower} #{origin_flag} #{insert_flag} #{keypad_flag} #{keypad_cursor_flag}'
}

start_pane 80 30
PRE="ulimit -c 0"
found=$(flags)
# way out | status | standard output
while read -r how status output; do
  CASE=$how
  play "$WORK/c"
  wait_screen "Waiting for a key"
  wait_player
  case $how in
  key-*) keys "${how#key-}" ;;
  [0-9]*) kill "-$how" "$PID" ;;
  *) kill -s "$how" "$PID" ;;
  esac
  [ "$output" = "-" ] && output=""
  finished "$status" "$output"
  [ "$(flags)" = "$found" ] || fail "the terminal's modes changed: $found -> $(flags)"
done <<EOF
key-k 1 \\nunexpected\\040end\\040of\\040file\\n
key-C-c 130 \\ninterrupted\\n
key-C-\\ 131 \\ninterrupted\\n
INT 130 \\ninterrupted\\n
TERM 143 \\ninterrupted\\n
QUIT 131 \\ninterrupted\\n
HUP 129 -
SEGV 139 -
ABRT 134 -
BUS 135 -
FPE 136 -
ILL 132 -
USR1 138 -
USR2 140 -
PIPE 141 -
ALRM 142 -
VTALRM 154 -
PROF 155 -
XCPU 152 -
XFSZ 153 -
SYS 159 -
TRAP 133 -
IO 157 -
PWR 158 -
16 144 -
34 162 -
40 168 -
64 192 -
EOF

# With standard output on the terminal, the message starts at column 0 of the row below
# the lesson's lowest line (not where the cursor was, row 10), and the taller pane's full
# scroll region is back.
CASE="message on the terminal"
OUT=" "
play "$WORK/c"
wait_screen "Waiting for a key"
wait_player
kill -s TERM "$PID"
finished 143
[ "$(rows 2 2)" = "interrupted" ] || fail "the message is not on row 2: $(rows 0 3)"
[ "$(flags)" = "$found" ] || fail "the terminal's modes changed: $found -> $(flags)"

# A lesson that loops without ever waiting is still stopped by Ctrl-C, mid-output.
mkdir -p "$WORK/busy"
lesson "$WORK/busy/first.lesson" <<EOF
Busy, never waiting.
,g first
EOF
make_course "$WORK/busy" 25 "$WORK/busy/first.lesson"
CASE="busy lesson"
OUT=
play "$WORK/busy"
wait_screen "Busy, never waiting"
keys C-c
finished 130 '\ninterrupted\n'
[ "$(flags)" = "$found" ] || fail "the terminal's modes changed: $found -> $(flags)"

# The terminal goes away under the player: it ends at once with status 129, whether the
# hang-up signal reaches it or is ignored (nohup) and only the terminal's reads tell.
for envs in "" nohup; do
  CASE="terminal gone${envs:+ under $envs}"
  tm kill-server 2>/dev/null
  SOCKET=lectern-$$-gone${envs:+-$envs}
  start_pane 80 25
  ENVS=$envs
  play "$WORK/c"
  wait_screen "Waiting for a key"
  wait_player
  tm kill-server 2>/dev/null
  wait_until test -f "$WORK/done" || fail "the player did not end"
  [ "$(cat "$WORK/status")" = 129 ] || fail "exit status $(cat "$WORK/status")"
  [ ! -s "$WORK/out" ] || fail "said: $(cat "$WORK/out")"
done
exit 0
