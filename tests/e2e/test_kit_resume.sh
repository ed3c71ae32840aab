# test_kit_resume.sh: lectern-kit play offers to resume a play left after a lesson switch,
# at that lesson on the screen it was left on; the resumed play ends as the straight one,
# and leaves no bookmark. A "no", or a course changed since, starts the course again. The
# offer takes one key, and an Enter typed after it by habit does not reach the lesson; it
# is asked in the course's language; Ctrl-C at it gives the terminal back as it was and
# keeps the bookmark.
. "$(dirname "$0")/lib.sh"

cp -R "$BUILD/courses/demo" "$WORK/demo"
mkdir "$WORK/elsewhere"
STATE=$WORK/state/lectern

# kit_play [COURSE]: plays ../COURSE (by default the demo) from $WORK/elsewhere.
kit_play() {
  rm -f "$WORK/out" "$WORK/status"
  type_line "cd '$WORK/elsewhere' && XDG_STATE_HOME='$WORK/state' '$KIT' play ../${1:-demo} >'$WORK/out'; echo \$? >'$WORK/status'"
}
status_is() {
  wait_until test -s "$WORK/status" || fail "lectern-kit play did not end"
  [ "$(cat "$WORK/status")" = "$1" ] || fail "exit status $(cat "$WORK/status"), expected $1"
}
bookmarks() { ls "$STATE" 2>/dev/null | grep -c '\.bookmark$'; }
# Plays to the first question of the capitals and leaves it with Ctrl-C.
leave_at_capitals() {
  wait_screen "Press Y to begin"
  keys y
  wait_screen "What is the capital of France?"
  rows 0 24 >"$WORK/left"
  keys C-c
  status_is 130
  [ "$(bookmarks)" = 1 ] || fail "no bookmark kept: $(ls -la "$STATE" 2>&1)"
}
answer() {
  tm send-keys -t "$SESSION" -l "$1" && tm send-keys -t "$SESSION" Enter
  [ -z "${2:-}" ] || wait_screen "$2"
}

start_pane 80 25
CASE="the first play, left at a lesson"
kit_play
leave_at_capitals

CASE="the offer to resume"
type_line clear
kit_play
wait_screen "A play of this course was left at the lesson capitals. Resume it there? [Y/n]"
keys y
sleep 0.15
keys Enter
wait_screen "What is the capital of France?"
sleep 0.6
rows_are "$WORK/left" 0 24 || fail "the Enter after y reached the lesson: $(diff "$WORK/left" "$WORK/got")"

CASE="the resumed play, to its end"
answer london "Hint: it stands on the river Seine."
answer paris "And the capital of Japan?"
answer tokyo "Lesson 2 of 4"
answer nile "Lesson 3 of 4"
answer asia
answer europe
answer africa
answer "north america" "Lesson 4 of 4"
answer pacific
answer atlantic
answer mars
answer indian
answer done "That is the end of the course"
status_is 0
printf '\nend of display\n' | cmp -s - "$WORK/out" || fail "standard output: $(cat "$WORK/out")"
[ "$(bookmarks)" = 0 ] || fail "an ended play kept its bookmark"

CASE="no resume"
type_line clear
kit_play
leave_at_capitals
type_line clear
kit_play
wait_screen "Resume it there? [Y/n]"
keys n
wait_screen "Press Y to begin"
[ "$(bookmarks)" = 0 ] || fail "a bookmark declined is kept"
keys C-c
status_is 130

CASE="Ctrl-C at the offer"
type_line clear
kit_play
leave_at_capitals
type_line clear
type_line "stty -g >'$WORK/before'"
kit_play
wait_screen "Resume it there? [Y/n]"
keys C-c
status_is 130
type_line "stty -g >'$WORK/after'"
wait_until test -s "$WORK/after" || fail "no settings after"
cmp -s "$WORK/before" "$WORK/after" ||
  fail "terminal settings changed: $(cat "$WORK/before") -> $(cat "$WORK/after")"
[ "$(cat "$WORK/out")" = "$(printf '\ninterrupted')" ] || fail "standard output: $(cat "$WORK/out")"
[ "$(bookmarks)" = 1 ] || fail "the bookmark is gone"
type_line clear
kit_play
wait_screen "Resume it there? [Y/n]"
keys n
wait_screen "Press Y to begin"
keys C-c
status_is 130

CASE="a changed course"
type_line clear
kit_play
leave_at_capitals
printf '\n' >>"$WORK/demo/config.lsn"
type_line clear
kit_play
wait_screen "Press Y to begin"
screen_lacks "Resume it there?" || fail "a changed course offered to resume"
keys C-c
status_is 130

CASE="the offer in the course's language"
cp -R "$BUILD/courses/demo-fr" "$WORK/demo-fr"
type_line clear
kit_play demo-fr
wait_screen "« Bogotá » s'écrit avec son « á »."
keys O
wait_screen "Quelle est la capitale de la Colombie ?"
keys C-c
status_is 130
type_line clear
kit_play demo-fr
wait_screen "Ce cours a été quitté à la leçon capitales. Le reprendre là ? [O/n]"
keys o
wait_screen "Quelle est la capitale de la Colombie ?"
screen_lacks "s'écrit avec son" || fail "the French offer's yes started the course again"
keys C-c
status_is 130
exit 0
