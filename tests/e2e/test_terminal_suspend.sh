# test_terminal_suspend.sh: Ctrl-Z gives the shell its terminal back as it was found; fg
# redraws the player's screen exactly, cursor included, and the lesson goes on.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF'
A screen to come back to:
  glyphs ^A^B and a full row below
0123456789012345678901234567890123456789012345678901234567890123456789012345678\
9
,ps (20,7)
,pm left here
,sa "k"
,ga (15,30)
,e
EOF
make_course "$WORK/c" 25 "$WORK/first.lesson"

cursor() { tm display -p -t "$SESSION" '#{cursor_x},#{cursor_y}'; }
settings_as_found() { [ "$(stty -g <"$tty")" = "$(cat "$WORK/before")" ]; }

start_pane 80 25
play "$WORK/c"
tty=$(tm display -p -t "$SESSION" '#{pane_tty}')
wait_screen "left here"
wait_until [ "$(cursor)" = "30,15" ] || fail "the cursor is at $(cursor), not 30,15"
rows 0 24 >"$WORK/drawn"
for round in 1 2; do
  CASE="suspend $round"
  keys C-z
  wait_screen "Stopped"
  wait_until settings_as_found ||
    fail "stopped, the terminal is not as found: $(stty -g <"$tty")"
  type_line "fg"
  wait_rows "$WORK/drawn" 0 24
  wait_until [ "$(cursor)" = "30,15" ] || fail "the cursor is at $(cursor), not 30,15"
done
keys k
finished 0 '\nend of display\n'
exit 0
