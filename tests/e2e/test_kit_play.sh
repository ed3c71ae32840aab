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
# keeping its standard output, standard error and status.
kit_play() {
  rm -f "$WORK/out" "$WORK/err" "$WORK/status"
  type_line "cd '$WORK/elsewhere' && '$KIT' play $1 >'$WORK/out' 2>'$WORK/err'; echo \$? >'$WORK/status'"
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

# A folder of sources is played from them, packed in memory, and standard error says so.
mkdir "$WORK/sources"
cp "$WORK/mine/config.lsn" "$WORK/sources/"
lesson "$WORK/sources/first.lesson" <<'EOF_LESSON'
Played from its source.
,d e
EOF_LESSON
CASE="a folder of sources"
kit_play ../sources
wait_screen "Played from its source."
ended
grep -qF "lectern-kit play: played the sources first.lesson, packed in memory" "$WORK/err" ||
  fail "standard error: $(cat "$WORK/err")"

# A stored lesson older than its source: the source is played, and the old one named.
CASE="a stored lesson older than its source"
"$KIT" pack "$WORK/sources/first.lesson" >/dev/null || fail "pack failed"
touch -d '2001-01-01' "$WORK/sources/first.x"
sed -i 's/Played from its source/Changed since it was packed/' "$WORK/sources/first.lesson"
kit_play ../sources
wait_screen "Changed since it was packed."
ended
grep -qF "lectern-kit play: first.x is older than first.lesson, which was played" "$WORK/err" ||
  fail "standard error: $(cat "$WORK/err")"

# Left with Ctrl-C, the play still names what it played, below "interrupted".
CASE="a folder of sources left with Ctrl-C"
lesson "$WORK/sources/first.lesson" <<'EOF_LESSON'
Waiting to be left.
,sa "X" ga (5,0)
,e
EOF_LESSON
touch -d '2001-01-01' "$WORK/sources/first.x"
kit_play ../sources
wait_screen "Waiting to be left."
keys C-c
wait_until test -s "$WORK/status" || fail "lectern-kit play did not end at Ctrl-C"
[ "$(cat "$WORK/status")" = 130 ] || fail "exit status $(cat "$WORK/status")"
grep -qF "lectern-kit play: played the sources first.lesson, packed in memory" "$WORK/err" &&
  grep -qF "lectern-kit play: first.x is older than first.lesson, which was played" "$WORK/err" ||
  fail "standard error: $(cat "$WORK/err")"

# watch --play plays the course, and plays it afresh after a save; Ctrl-C ends both.
CASE="watch --play"
lesson "$WORK/sources/first.lesson" <<'EOF_LESSON'
Watched as it is written.
,sa "X" ga (5,0)
,e
EOF_LESSON
rm -f "$WORK/status"
type_line "cd '$WORK/sources' && '$KIT' watch --play >'$WORK/watch.out'; echo \$? >'$WORK/status'"
wait_screen "Watched as it is written."
sed 's/Watched as it is written/Written again/' "$WORK/sources/first.lesson" >"$WORK/first.new"
mv "$WORK/first.new" "$WORK/sources/first.lesson"
wait_screen "Written again."
screen_lacks "Watched as it is written." || fail "the old play's screen is still there"
keys C-c
wait_until test -s "$WORK/status" || fail "watch did not end at Ctrl-C"
[ "$(cat "$WORK/status")" = 0 ] || fail "watch's status $(cat "$WORK/status")"
[ "$(grep -c ' packed ' "$WORK/watch.out")" = 2 ] || fail "watch's rounds: $(cat "$WORK/watch.out")"
exit 0
