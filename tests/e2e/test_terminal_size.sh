# test_terminal_size.sh: a terminal too small for the course gets a plain notice of the
# size needed and the size it has, and the lesson starts once it is large enough; a
# resize during the lesson redraws it; Ctrl-C quits from the notice.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF'
The lesson, drawn once the terminal holds 80 x 25.
,ps (24,0)
Bottom row.\
,sa "k"
,ga (12,40)
,e
EOF
make_course "$WORK/c" 25 "$WORK/first.lesson"

{
  echo "The lesson, drawn once the terminal holds 80 x 25."
  i=1
  while [ $i -lt 24 ]; do echo; i=$((i + 1)); done
  echo "Bottom row."
} >"$WORK/drawn"

resize() { tm resize-window -t "$SESSION" -x "$1" -y "$2"; }

start_pane 60 20
play "$WORK/c"
wait_screen "80 x 25"
wait_screen "60 x 20"
screen_lacks "The lesson" || fail "the lesson was drawn on a terminal too small"
resize 80 25
wait_rows "$WORK/drawn" 0 24
CASE="resized during the lesson"
resize 79 30
wait_screen "79 x 30"
resize 100 30
wait_rows "$WORK/drawn" 0 24
keys k
finished 0 '\nend of display\n'

CASE="Ctrl-C at the notice"
resize 80 24
play "$WORK/c"
wait_screen "80 x 24"
keys C-c
finished 130 '\ninterrupted\n'
exit 0
