# test_kit_two_plays.sh: two plays of one course at once, on two terminals. The play that
# holds the course's bookmark locks it for as long as it runs: a second play is told so
# and asked whether to play all the same, without a bookmark; it neither offers to resume
# nor touches the first play's bookmark. Once the first has ended the lock is free.
. "$(dirname "$0")/lib.sh"

cp -R "$BUILD/courses/demo" "$WORK/demo"
mkdir "$WORK/elsewhere"
STATE=$WORK/state/lectern

# kit_play: lectern-kit play of the demo in the current pane, keeping its standard error
# and status per pane.
kit_play() {
  rm -f "$WORK/$SESSION.status" "$WORK/$SESSION.err"
  type_line "clear; cd '$WORK/elsewhere' && XDG_STATE_HOME='$WORK/state' '$KIT' play ../demo >/dev/null 2>'$WORK/$SESSION.err'; echo \$? >'$WORK/$SESSION.status'"
}
status_is() {
  wait_until test -s "$WORK/$SESSION.status" || fail "lectern-kit play did not end"
  [ "$(cat "$WORK/$SESSION.status")" = "$1" ] ||
    fail "exit status $(cat "$WORK/$SESSION.status"), expected $1"
}
bookmark() { cat "$STATE"/*.bookmark 2>/dev/null; }
same_bookmark() { bookmark | cmp -s - "$WORK/kept" || fail "the first play's bookmark changed"; }
BUSY="This course is playing elsewhere. Play it here too, without a bookmark? [Y/n]"

start_pane 80 25
tm new-session -d -s u -x 80 -y 25 "env -u ENV PS1='$ ' HOME='$WORK' sh -i" ||
  fail "no second pane"

CASE="the first play, left at a lesson and resumed"
SESSION=t
kit_play
wait_screen "Press Y to begin"
keys y
wait_screen "What is the capital of France?"
keys C-c
status_is 130
bookmark >"$WORK/kept"
[ -s "$WORK/kept" ] || fail "no bookmark kept"
kit_play
wait_screen "Resume it there? [Y/n]"
keys y
wait_screen "What is the capital of France?"

CASE="a second play meanwhile, declined"
SESSION=u
wait_screen '$'
kit_play
wait_screen "$BUSY"
screen_lacks "Resume it there?" || fail "offered to resume a play that is running"
keys n
status_is 1
grep -qF "lectern-kit play: a play of this course is running already" "$WORK/u.err" ||
  fail "standard error: $(cat "$WORK/u.err")"
same_bookmark

CASE="a second play meanwhile, played without a bookmark"
kit_play
wait_screen "$BUSY"
keys y
wait_screen "Press Y to begin"
keys y
wait_screen "What is the capital of France?"
same_bookmark
keys C-c
status_is 130
same_bookmark
[ "$(ls "$STATE" | grep -vc '\.\(bookmark\|lock\)$')" = 0 ] || fail "stray files: $(ls "$STATE")"

CASE="the first play ended: the lock is free"
SESSION=t
keys C-c
status_is 130
SESSION=u
kit_play
wait_screen "Resume it there? [Y/n]"
keys n
wait_screen "Press Y to begin"
keys C-c
status_is 130
exit 0
