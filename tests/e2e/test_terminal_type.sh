# test_terminal_type.sh: a terminal that cannot place the cursor, or no terminal at all,
# gets one clear line and status 1, and the screen is left untouched.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF'
This must never be drawn.
,e
EOF
make_course "$WORK/c" 25 "$WORK/first.lesson"

CASE="no controlling terminal"
(cd "$WORK/c" && setsid "$LECTERN" </dev/null >"$WORK/out" 2>&1)
status=$?
[ $status = 1 ] || fail "exit status $status"
[ "$(cat "$WORK/out")" = "
can't open terminal" ] || fail "said: $(cat "$WORK/out")"

start_pane 80 25
while IFS='|' read -r envs output; do
  CASE=$envs
  ENVS=$envs
  play "$WORK/c"
  finished 1 "$output"
  screen_lacks "never be drawn" || fail "the lesson was drawn"
  screen_has "run.sh" || fail "the screen was cleared"
done <<'EOF'
TERM=dumb|\nthis terminal (TERM=dumb) can't place the cursor\n
TERM=vt52|\nthis terminal (TERM=vt52) can't place the cursor\n
TERM=no-such-terminal|\nunknown terminal type TERM=no-such-terminal: lessons need an ANSI terminal\n
env -u TERM|\nno terminal type (TERM is not set): can't place the cursor\n
EOF
exit 0
