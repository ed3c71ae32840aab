# test_kit_record.sh: lectern-kit record on the real terminal: a wrong answer, a right one
# and a timeout, typed into the pane, are written as a key script that replays headless to
# the screen the pane showed, and as a test of the course that passes.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF_LESSON'
What is the capital of France?
,smn [1] pm (20,0) Try again.
,i "PARIS" pm (20,0) Well done!
,map sd [5] ga (10,0) [1]
,d ps (12,0)
Quick: the capital of Japan?
,i "TOKYO" pm (20,0) Fast.
,ton [2] slow ga (14,0)
,e
EOF_LESSON
lesson "$WORK/slow.lesson" <<'EOF_LESSON'
,tof ps (16,0)
Too slow. Type A.
,i "A" e
,ga (18,0)
EOF_LESSON
make_course "$WORK/c" 25 "$WORK/first.lesson" "$WORK/slow.lesson"
mkdir -p "$WORK/c/tests"

start_pane 80 25
cat >"$WORK/record.sh" <<EOF_RUN
cd '$WORK/c' || exit 1
'$KIT' record --keys tests/played.keys --expect --record '$WORK/played.record' --name Ada >'$WORK/out' 2>'$WORK/err'
echo \$? >'$WORK/status'
EOF_RUN
type_line "sh '$WORK/record.sh'"
wait_screen "What is the capital of France?"
keys -l london
wait_screen london
keys Enter
wait_until screen_lacks london || fail "the wrong answer was not blanked"
keys -l paris
keys Enter
wait_screen "Quick: the capital of Japan?"
# No answer: the timeout of 2 periods (0.9 s) moves the learner on.
wait_screen "Too slow. Type A."
keys -l a
keys Enter
wait_until test -f "$WORK/status" || fail "record did not end"
[ "$(cat "$WORK/status")" = 0 ] || fail "record ended with $(cat "$WORK/status"): $(cat "$WORK/err")"
printf '\nend of display\n' | cmp -s - "$WORK/out" || fail "standard output: $(cat "$WORK/out")"
grep -q "keys written to tests/played.keys" "$WORK/err" || fail "standard error: $(cat "$WORK/err")"
# The play record replays to its outcome, as a browser's does.
"$KIT" verify "$WORK/played.record" --course "$WORK/c" >"$WORK/verified" ||
  fail "the play record does not verify: $(cat "$WORK/verified")"
grep -q ": Ada: reaches its outcome: completed, score 33 (1 of 3)" "$WORK/verified" ||
  fail "verify said: $(cat "$WORK/verified")"

# The replay ends on the screen the pane shows (the rows above the closing message).
"$KIT" run "$WORK/c" --keys "$WORK/c/tests/played.keys" --screen "$WORK/replay" >"$WORK/replay.out" ||
  fail "the replay failed: $(cat "$WORK/replay.out")"
cmp -s "$WORK/replay.out" "$WORK/out" || fail "the replay ended with: $(cat "$WORK/replay.out")"
sed -n 1,19p "$WORK/replay" >"$WORK/replay.rows"
rows 0 18 | sed 's/ *$//' >"$WORK/pane.rows"
cmp -s "$WORK/replay.rows" "$WORK/pane.rows" ||
  fail "the replay's screen differs: $(diff "$WORK/pane.rows" "$WORK/replay.rows")"
grep -q '^Too slow. Type A.$' "$WORK/replay.rows" || fail "the replay missed the timeout"
[ "$(rows 14 14)" = "" ] || fail "an answer to the timed question: $(rows 14 14)"

# A recording left with Ctrl-C ends as the player does, and keeps the keys typed so far.
cat >"$WORK/cut.sh" <<EOF_RUN
trap : INT
cd '$WORK/c' || exit 1
'$KIT' record --keys '$WORK/cut.keys' >'$WORK/cut.out' 2>'$WORK/cut.err'
echo \$? >'$WORK/cut.status'
EOF_RUN
type_line "clear; sh '$WORK/cut.sh'"
# The first play's screen must be gone before its question counts as the second's.
wait_until screen_lacks "Too slow. Type A." || fail "the second recording did not start"
wait_screen "What is the capital of France?"
keys -l london
keys Enter
wait_until screen_lacks london || fail "the wrong answer was not blanked"
keys -l par
wait_screen par
keys C-c
wait_until test -f "$WORK/cut.status" || fail "record did not end on Ctrl-C"
[ "$(cat "$WORK/cut.status")" = 130 ] || fail "record ended with $(cat "$WORK/cut.status")"
[ "$(sed 's/{wait [^}]*}//g' "$WORK/cut.keys" | tr '\n' '|')" = 'london\n|par' ] ||
  fail "the keys typed before Ctrl-C: $(cat "$WORK/cut.keys")"

# The expectation written beside the script makes a test of the course that passes.
"$KIT" test "$WORK/c" >"$WORK/test.out" || fail "lectern-kit test: $(cat "$WORK/test.out")"
grep -q '^1 passed, 0 failed$' "$WORK/test.out" || fail "lectern-kit test: $(cat "$WORK/test.out")"

# A source edited and not packed is played, but a play record names the stored lessons,
# on which these keys end otherwise: no record is written that could never verify.
cp -r "$WORK/c" "$WORK/edited"
lesson "$WORK/edited/first.lesson" <<'EOF_LESSON'
Type A.
,i "A" e
,map ga (2,0)
EOF_LESSON
cat >"$WORK/edited.sh" <<EOF_RUN
cd '$WORK/edited' || exit 1
'$KIT' record --keys '$WORK/edited.keys' --record '$WORK/edited.record' >/dev/null 2>'$WORK/edited.err'
echo \$? >'$WORK/edited.status'
EOF_RUN
type_line "clear; sh '$WORK/edited.sh'"
wait_screen "Type A."
keys -l a
keys Enter
wait_until test -f "$WORK/edited.status" || fail "the record of the edited course did not end"
[ "$(cat "$WORK/edited.status")" = 1 ] || fail "record ended with $(cat "$WORK/edited.status")"
[ ! -e "$WORK/edited.record" ] || fail "a play record that cannot verify was written"
grep -q "edited.record: error: not written: the stored lessons" "$WORK/edited.err" ||
  fail "standard error: $(cat "$WORK/edited.err")"
exit 0
