# test_demo_course.sh: the bundled course played to its end on the commonest terminal,
# 80 x 24, at a learner's pace: a hint stays until the next answer, a continent named twice
# is refused, "Atlantic Ocean" is right, and the last screen says the course is done.
. "$(dirname "$0")/lib.sh"

DEMO=$BUILD/courses/demo
[ -f "$DEMO/first.x" ] || fail "the demo course is not packed in $DEMO"

answer() { type_line "$1"; }

start_pane 80 24
play "$DEMO"
wait_screen "Press Y to begin"
screen_lacks "make the window larger" || fail "the demo does not fit 80 x 24"
keys y
wait_screen "What is the capital of France?"
answer london
wait_screen "Hint: it stands on the river Seine."
sleep 2
screen_has "Hint: it stands on the river Seine." || fail "the hint went before the next answer"
answer paris
wait_screen "Right: Paris, on the Seine."
wait_screen "And the capital of Japan?"
answer tokyo
wait_screen "Lesson 2 of 4: rivers"
tm send-keys -t "$SESSION" -l nile
wait_screen "Lesson 3 of 4: continents"
answer asia
answer asia
wait_screen "Not one of the three largest, or named already."
answer africa
answer "north america"
wait_screen "North America: 24.7 million km2"
wait_screen "Lesson 4 of 4: oceans"
for ocean in pacific "atlantic ocean" indian southern arctic; do
  answer "$ocean"
done
wait_screen "That is the end of the course: you have done all four lessons."
finished 0 '\nend of display\n'
rows 0 9 >"$WORK/oceans"
grep -qxF "> atlantic ocean" "$WORK/oceans" || fail "Atlantic Ocean was not taken"
exit 0
