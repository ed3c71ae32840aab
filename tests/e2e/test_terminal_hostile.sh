# test_terminal_hostile.sh: no byte of a lesson reaches the terminal as a control sequence:
# a title-setting OSC, a screen erase, 8-bit controls and C1 CSI show as glyphs and text.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF'
Text that must stay.
\x1b]0;pwned\x07 and \x1b[2J and \x9b2J and \x1bc and ^[[H^[[?25l end.
\xc8\xe5\xecl\xef \x0e\x0f\x8e
,sa "k"
,ga
,e
EOF
make_course "$WORK/c" 25 "$WORK/first.lesson"

{
  echo "Text that must stay."
  echo "←]0;pwned and ←[2J and ←2J and ←c and ←[H←[?25l end."
  echo "Hello ♫☼♫"
} >"$WORK/drawn"

start_pane 80 25
title=$(tm display -p -t "$SESSION" '#{pane_title}')
play "$WORK/c"
wait_rows "$WORK/drawn" 0 2
[ "$(tm display -p -t "$SESSION" '#{pane_title}')" = "$title" ] || fail "the lesson set the title"
[ "$(tm display -p -t "$SESSION" '#{cursor_flag}')" = 1 ] || fail "the lesson hid the cursor"
keys k
finished 0 '\nend of display\n'
exit 0
