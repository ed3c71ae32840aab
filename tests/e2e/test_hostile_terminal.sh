# test_hostile_terminal.sh: a standard output that cannot be written (a full device, or
# closed), 100,000 keys pasted into a question, and a terminal that goes away mid-lesson.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF_LESSON'
Type the capital of France.
,smn [1] pm (20,0) No.
,i "PARIS" pm (21,0) Yes.
,map
,ga (10,0) [1]
,e
EOF_LESSON
make_course "$WORK/branches" 25 "$WORK/first.lesson"
# The same question judged letter by letter; wrong letters show "No." with no delay.
mkdir -p "$WORK/letters_src"
lesson "$WORK/letters_src/first.lesson" <<'EOF_LESSON'
Type the capital of France.
,sa "PARIS"
,smn [1] pm (20,0) No.
,sd [-1]
,map
,ga (10,0) [1]
,pm (21,0) Yes.
,e
EOF_LESSON
make_course "$WORK/letters" 25 "$WORK/letters_src/first.lesson"
start_pane 80 25

# The closing message cannot be written: the terminal is still restored, and the status
# says the message was lost.
for out in ">/dev/full" ">&-"; do
  CASE="standard output $out"
  OUT=$out
  play "$WORK/branches"
  wait_screen "Type the capital"
  wait_player
  keys -l paris
  keys Enter
  finished 1
done
OUT=

# 100,000 keys pasted at once: 49,997 letters each rubbed out again, then the answer. A
# key lost or doubled leaves a letter in the answer, which is then wrong.
awk 'BEGIN { for (i = 0; i < 49997; i++) printf "x\177"; printf "paris\r" }' >"$WORK/flood"
[ "$(wc -c <"$WORK/flood")" -eq 100000 ] || fail "the flood is not 100,000 keys"
for course in branches letters; do
  CASE="key flood, $course"
  play "$WORK/$course"
  wait_screen "Type the capital"
  wait_player
  tm load-buffer "$WORK/flood" && tm paste-buffer -t "$SESSION"
  finished 0 '\nend of display\n'
  [ "$(rows 10 10)" = "paris" ] || fail "row 10 is '$(rows 10 10)'"
  [ "$(rows 21 21)" = "Yes." ] || fail "row 21 is '$(rows 21 21)'"
done

# The terminal goes away while the player waits for a key: it ends at once with 129. The
# shell around it ignores the hang-up so that it can record the status.
CASE="terminal gone"
type_line "cd '$WORK/branches'; sh -c 'trap \"\" HUP; \"$LECTERN\"; echo \$? >\"$WORK/gone\"'"
wait_screen "Type the capital"
wait_player
tm kill-server
wait_until test -s "$WORK/gone" || fail "the player did not end when its terminal went away"
[ "$(cat "$WORK/gone")" = 129 ] || fail "exit status $(cat "$WORK/gone"), expected 129"
exit 0
