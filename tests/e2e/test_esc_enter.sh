# test_esc_enter.sh: Esc and Enter arriving together (as GNU screen sends them within its key
# timeout) are both keys: the answer is submitted, never lost as an Alt chord.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF_LESSON'
What is the capital of France?
,smn [1] pm (20,0) Try again.
,i "PARIS" pm (20,0) Well done!
,map
,sd [40]
,ga (10,0) [1]
,e
EOF_LESSON
make_course "$WORK/c" 25 "$WORK/first.lesson"

start_pane 80 25
play "$WORK/c"
wait_screen "What is the capital of France?"
wait_player
keys -l a
wait_screen a
# ESC CR in one write: Esc is typed into the answer, and Enter submits it.
keys -H 1b 0d
wait_screen "Try again."
keys -l paris
keys -H 1b 7f 0d
finished 0 '\nend of display\n'
[ "$(rows 20 20)" = "Well done!" ] || fail "row 20 is '$(rows 20 20)'"
exit 0
