# test_kit_play_fr.sh: the French demo, a course in windows-1252, played on a terminal with
# accented keys: its letters show as UTF-8 one cell each, and under LANG=C as their base
# letters; typed é, á and í are judged as the course's own letters.
. "$(dirname "$0")/lib.sh"

# kit_play ENV: runs lectern-kit play demo-fr in the pane under the environment words ENV,
# keeping its standard output and status.
kit_play() {
  rm -f "$WORK/out" "$WORK/status"
  type_line "cd '$WORK' && env $1 '$KIT' play demo-fr >'$WORK/out'; echo \$? >'$WORK/status'"
}
ended() {
  wait_until test -s "$WORK/status" || fail "lectern-kit play did not end"
  [ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
  printf '\nend of display\n' | cmp -s - "$WORK/out" || fail "standard output: $(cat "$WORK/out")"
}
# answer TEXT: types TEXT as the terminal sends it (UTF-8), then Enter unless told "-".
answer() {
  tm send-keys -t "$SESSION" -l "$1"
  [ "${2:-}" = - ] || keys Enter
}

start_pane 80 25
CASE="a UTF-8 terminal"
kit_play LANG=C.UTF-8
wait_screen "G É O G R A P H I E   D U   M O N D E"
wait_screen "« Bogotá » s'écrit avec son « á »."
keys O
wait_screen "Quelle est la capitale de la Colombie ?"
answer "bogota"
wait_screen "Indice : elle s'écrit avec un « á » final, « Bogotá »."
answer "bogotá"
wait_screen "Juste : Bogotá, à 2 600 mètres d'altitude."
wait_screen "  > bogotá"
answer "brasília"
wait_screen "Juste : Brasília, la ville de Niemeyer."
wait_screen "Quelle ville d'Andalousie le Guadalquivir traverse-t-il"
answer "séville" -
wait_screen "Juste : Séville, sur le Guadalquivir."
wait_screen "Le cours est fini. Merci, et à bientôt !"
ended

CASE="a terminal whose locale is not UTF-8"
tm send-keys -t "$SESSION" clear Enter
kit_play LANG=C
wait_screen "G E O G R A P H I E   D U   M O N D E"
wait_screen "? Bogota ? s'ecrit avec son ? a ?."
screen_lacks "É" || fail "a letter beyond ASCII reached a terminal that is not UTF-8"
keys O
wait_screen "Quelle est la capitale de la Colombie ?"
answer "bogotá"
wait_screen "Juste : Bogota, a 2 600 metres d'altitude."
wait_screen "  > bogota"
answer "brasília"
wait_screen "Juste : Brasilia, la ville de Niemeyer."
answer "séville" -
wait_screen "Juste : Seville, sur le Guadalquivir."
screen | LC_ALL=C grep -q '[^ -~]' && fail "the screen holds more than one ASCII character a cell"
ended

CASE="a recording"
cp -R "$BUILD/courses/demo-fr" "$WORK/fr"
rm -f "$WORK/out" "$WORK/status"
tm send-keys -t "$SESSION" clear Enter
type_line "cd '$WORK/fr' && '$KIT' record --keys '$WORK/played.keys' >'$WORK/out' 2>'$WORK/err'; echo \$? >'$WORK/status'"
wait_screen "Prêt ? Tapez O pour commencer"
keys O
wait_screen "Quelle est la capitale de la Colombie ?"
answer "bogotá"
wait_screen "Et la capitale du Brésil ?"
answer "brasília"
wait_screen "Quelle ville d'Andalousie"
answer "séville" -
ended
# The script holds the letters as typed, and replays to the same end.
grep -q "bogotá" "$WORK/played.keys" || fail "the script: $(cat "$WORK/played.keys")"
"$KIT" run "$WORK/fr" --keys "$WORK/played.keys" >"$WORK/replay.out" ||
  fail "the replay failed: $(cat "$WORK/replay.out")"
exit 0
