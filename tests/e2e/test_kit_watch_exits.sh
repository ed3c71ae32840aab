# test_kit_watch_exits.sh: Ctrl-C ends lectern-kit watch --play in each of its phases (the
# packing, the check, the play on the screen, a round after a save, a course not played),
# and so does a termination sent to the watch alone, with status 0, the terminal's settings
# as they were, and "interrupted" said once; the rounds' lines, which the play covers on
# the screen, are kept in the log it names.
. "$(dirname "$0")/lib.sh"

C=$WORK/c
mkdir "$C"
lesson "$C/first.lesson" <<'EOF_LESSON'
Watched on the terminal.
,sa "X" ga (5,0)
,e
EOF_LESSON
make_course "$C" 24 "$C/first.lesson"
LOG=$WORK/.local/state/lectern/watch.log

# watch: starts watch --play on the course from a shell that keeps the terminal's settings
# before and after, and the watch's output and status.
watch() {
  rm -f "$WORK/before" "$WORK/after" "$WORK/status" "$WORK/out" "$WORK/err" "$WORK/done"
  cat >"$WORK/run.sh" <<EOF_RUN
trap : INT QUIT
stty -g >'$WORK/before'
'$KIT' watch --play '$C' >'$WORK/out' 2>'$WORK/err'
echo \$? >'$WORK/status'
stty -g >'$WORK/after'
: >'$WORK/done'
EOF_RUN
  type_line "clear; sh '$WORK/run.sh'"
}
out_has() { grep -qF -- "$1" "$WORK/out" 2>/dev/null; }
# wait_out TEXT: until the watch's output holds TEXT (its lines are under the play's screen).
wait_out() { wait_until out_has "$1" || fail "the watch never said: $1 ($(cat "$WORK/out"))"; }
# ended_well: the watch ended with status 0, the settings it found, "interrupted" said once.
ended_well() {
  wait_until test -f "$WORK/done" || fail "the watch did not end"
  [ "$(cat "$WORK/status")" = 0 ] || fail "status $(cat "$WORK/status"): $(cat "$WORK/err")"
  cmp -s "$WORK/before" "$WORK/after" ||
    fail "terminal settings changed: $(cat "$WORK/before") -> $(cat "$WORK/after")"
  said=$(grep -c '^interrupted$' "$WORK/out")
  [ "$said" = 1 ] || fail "\"interrupted\" said $said times: $(cat "$WORK/out")"
}
# interrupted: Ctrl-C now, and how the watch ended.
interrupted() {
  keys C-c
  ended_well
}
fresh() { rm -f "$C/first.x"; }
two_rounds() { [ "$(grep -c ' packed 1; ' "$WORK/out")" = 2 ]; }

start_pane 80 25
for try in 1 2; do
  CASE="Ctrl-C at the packing line ($try)"
  fresh
  watch
  wait_out " packing first.lesson"
  interrupted

  CASE="Ctrl-C at the check line ($try)"
  fresh
  watch
  wait_out "; check: 0 errors"
  interrupted

  CASE="Ctrl-C on the play's first screen ($try)"
  fresh
  watch
  wait_screen "Watched on the terminal."
  interrupted
  grep -qF "lectern-kit watch: the rounds' lines are kept in $LOG" "$WORK/err" ||
    fail "the log is not named: $(cat "$WORK/err")"
  grep -q ' packed 1; check: 0 errors' "$LOG" || fail "the log: $(cat "$LOG")"
done

CASE="Ctrl-C at the end of a round after a save"
fresh
watch
wait_screen "Watched on the terminal."
sed 's/Watched on/Written again on/' "$C/first.lesson" >"$WORK/first.new"
mv "$WORK/first.new" "$C/first.lesson"
wait_until two_rounds || fail "no second round: $(cat "$WORK/out")"
interrupted
[ "$(grep -c ' packed 1; ' "$LOG")" = 2 ] || fail "the log lacks a round: $(cat "$LOG")"

CASE="Ctrl-C while the play has the terminal after a save"
watch
wait_screen "Written again on the terminal."
sed 's/Written again on/Watched on/' "$C/first.lesson" >"$WORK/first.new"
mv "$WORK/first.new" "$C/first.lesson"
wait_screen "Watched on the terminal."
interrupted

CASE="a termination sent to the watch alone while the play has the terminal"
watch
wait_screen "Watched on the terminal."
tty=$(tm display -p -t "$SESSION" '#{pane_tty}' | sed 's|^/dev/||')
pkill -TERM -t "$tty" -f "lectern-kit watch --play" || fail "no watch to end"
ended_well

CASE="Ctrl-C at the end of a round that is not played"
printf 'Broken.\n,mapp ga\n' >"$C/first.lesson"
watch
wait_out "; check: 1 error"
interrupted
out_has "first.lesson:2:2: error: invalid command: mapp" || fail "no diagnostic: $(cat "$WORK/out")"
exit 0
