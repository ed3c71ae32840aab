# test_habitual_enter.sh: both demos toured on a terminal by a learner who presses Enter
# after every answer, the one-key Y (or O) and the letter-by-letter ones too: each such
# Enter is taken without a word, no hint of a wrong answer shows for it, and the tour ends
# on the screen that the kit's run of the demo's tour (without those Enters) ends on.
. "$(dirname "$0")/lib.sh"
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)

# kit_play NAME: runs lectern-kit play NAME in the pane, keeping its output and status.
kit_play() {
  rm -f "$WORK/out" "$WORK/status"
  type_line "cd '$WORK' && '$KIT' play $1 >'$WORK/out'; echo \$? >'$WORK/status'"
}
ended() {
  wait_until test -s "$WORK/status" || fail "lectern-kit play did not end"
  [ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
  printf '\nend of display\n' | cmp -s - "$WORK/out" || fail "standard output: $(cat "$WORK/out")"
}
# answer TEXT: types TEXT as the terminal sends it (UTF-8), then Enter.
answer() {
  tm send-keys -t "$SESSION" -l "$1"
  keys Enter
}
# want COURSE KEYS: the rows that the kit's run of KEYS ends on, into $WORK/want.
want() {
  "$KIT" run "$BUILD/courses/$1" --keys "$2" --screen "$WORK/kit.screen" >/dev/null ||
    fail "lectern-kit run $2 failed"
  sed '/^cursor /d' "$WORK/kit.screen" >"$WORK/want"
}
# same_end: the pane's rows are those of $WORK/want, before the player's last delay ends.
pane_is_want() {
  screen | sed -n "1,$(wc -l <"$WORK/want")p" | sed 's/ *$//' >"$WORK/got"
  cmp -s "$WORK/got" "$WORK/want"
}
same_end() {
  wait_until pane_is_want || fail "the last screen differs from the kit's: $(diff "$WORK/want" "$WORK/got")"
}

start_pane 80 24
CASE="the demo"
want demo "$SOURCE_DIR/courses/tests/tour.keys"
kit_play demo
wait_screen "Press Y to begin"
keys y Enter
wait_screen "What is the capital of France?"
sleep 0.5
screen_lacks "Hint:" || fail "the Enter after Y was judged an answer"
answer london
wait_screen "Hint: it stands on the river Seine."
answer paris
wait_screen "And the capital of Japan?"
answer tokyo
wait_screen "Lesson 2 of 4: rivers"
tm send-keys -t "$SESSION" -l nx
wait_screen "Not that letter"
keys BSpace
tm send-keys -t "$SESSION" -l ile
keys Enter
wait_screen "Lesson 3 of 4: continents"
sleep 0.5
screen_lacks "Not one of the three largest" || fail "the Enter after NILE was judged an answer"
for continent in asia asia europe africa "north america"; do
  answer "$continent"
done
wait_screen "Lesson 4 of 4: oceans"
for ocean in pacific "atlantic ocean" mars "pacific ocean" indian "done"; do
  answer "$ocean"
done
wait_screen "Thank you for coming!"
same_end
ended

CASE="the French demo"
tm send-keys -t "$SESSION" clear Enter
want demo-fr "$SOURCE_DIR/courses/demo-fr/tests/tour.keys"
kit_play demo-fr
wait_screen "Prêt ? Tapez O pour commencer"
keys O Enter
wait_screen "Quelle est la capitale de la Colombie ?"
sleep 0.5
screen_lacks "Indice" || fail "the Enter after O was judged an answer"
answer "bogotá"
wait_screen "Juste : Bogotá"
answer "brasília"
wait_screen "Quelle ville d'Andalousie le Guadalquivir traverse-t-il"
screen_has "Chaque lettre est jugée dès que vous la tapez, sans Entrée" ||
  fail "the Seville question does not say it is judged letter by letter"
tm send-keys -t "$SESSION" -l se
wait_screen "Non : c'est Séville"
keys BSpace
answer "éville"
wait_screen "Le cours est fini. Merci, et à bientôt !"
same_end
ended
exit 0
