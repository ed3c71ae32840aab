# test_fault_place.sh: a fault ends the player with its message on standard output, as ever,
# and where it was met on standard error: the lesson file and line.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF_LESSON'
& A comment, then a text line, then a slip.
Hello.
,n pss
EOF_LESSON
make_course "$WORK/c" 25 "$WORK/first.lesson"

start_pane 80 25
OUT=">'$WORK/out' 2>'$WORK/err'"
play "$WORK/c"
finished 1 '\ninvalid command: pss\n'
printf 'first.x:3: invalid command: pss\n' | cmp -s - "$WORK/err" ||
  fail "standard error was '$(cat "$WORK/err")'"
exit 0
