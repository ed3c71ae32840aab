# test_answer_question.sh: a question answered wrong (the hint shows, then it and the answer
# are blanked), then right (the praise stays), on the real terminal.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF_LESSON'
What is the capital of France?
,smn [1] pm (20,0) Try again.
,i "PARIS" pm (20,0) Well done!
,map
,sd [5]
,ga (10,0) [1]
,e
EOF_LESSON
make_course "$WORK/c" 25 "$WORK/first.lesson"

start_pane 80 25
play "$WORK/c"
wait_screen "What is the capital of France?"
wait_player
keys -l london
wait_screen london
keys Enter
# The wrong answer and the hint are blanked again; the learner answers at the same place.
wait_until screen_lacks london || fail "the wrong answer was not blanked"
wait_until screen_lacks "Try again." || fail "the hint was not blanked"
keys -l paris
keys Enter
finished 0 '\nend of display\n'
[ "$(rows 10 10)" = "paris" ] || fail "row 10 is '$(rows 10 10)'"
[ "$(rows 20 20)" = "Well done!" ] || fail "row 20 is '$(rows 20 20)'"
exit 0
