# test_kit_play.sh: lectern-kit play starts the player on the terminal in the course that it
# names, from wherever it is typed: the demo by name, a folder by a path with a slash.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF_LESSON'
A course in a folder of its own.
,d e
EOF_LESSON
make_course "$WORK/mine" 25 "$WORK/first.lesson"
mkdir "$WORK/elsewhere"

# kit_play ARGUMENT: runs lectern-kit play ARGUMENT in the pane from $WORK/elsewhere,
# keeping its standard output and status.
kit_play() {
  rm -f "$WORK/out" "$WORK/status"
  type_line "cd '$WORK/elsewhere' && '$KIT' play $1 >'$WORK/out'; echo \$? >'$WORK/status'"
}
ended() {
  wait_until test -s "$WORK/status" || fail "lectern-kit play did not end"
  [ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
  printf '\nend of display\n' | cmp -s - "$WORK/out" || fail "standard output: $(cat "$WORK/out")"
}

start_pane 80 25
CASE="the demo by name"
kit_play demo
wait_screen "W O R L D   G E O G R A P H Y"
wait_screen "Press Y to begin"
keys N
ended

CASE="a folder by its path"
kit_play ../mine
wait_screen "A course in a folder of its own."
ended
exit 0
