# test_watch.sh: lectern-kit watch answers each save of a course, written in place or as a
# new file renamed over the old, with a round of pack, check and test within a second; it
# watches its folder again when it is replaced or moved away and back, and an interrupt
# while it stores a lesson ends it with status 0 as any other.
# Run as `sh test_watch.sh BUILD_DIR`: exit 0 pass, 1 fail.
set -u
BUILD=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lectern-watch.XXXXXX") || exit 1
WATCH=
trap '[ -n "$WATCH" ] && kill "$WATCH" 2>/dev/null; rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- watch's output:"
  cat "$WORK/out"
  exit 1
}

C=$WORK/c
mkdir -p "$C/tests"
"$BUILD/lectern-kit" config new --rows 24 --delay-ms 10 --out "$C/config.lsn" >/dev/null ||
  fail "config new failed"
printf 'Capital?\n,i "PARIS" e\n,map ga\n' >"$C/first.lesson"
printf '%s' 'paris\n' >"$C/tests/paris.keys"
"$BUILD/lectern-kit" test --update "$C" >/dev/null || fail "test --update failed"

# rounds: the result lines so far.
rounds() { grep -c ' packed .*; check: ' "$WORK/out"; }
# wait_round N SECONDS: until there are N result lines, or fails.
wait_round() {
  tries=$(($2 * 20))
  while [ "$(rounds)" -lt "$1" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no round $1 within $2 s"
    sleep 0.05
  done
}

: >"$WORK/out"
(cd "$C" && exec "$BUILD/lectern-kit" watch) >"$WORK/out" 2>&1 &
WATCH=$!
# The first round comes at the start (the sanitizers' start-up takes its time).
wait_round 1 10
grep -q 'packed 1; check: 0 errors, 0 warnings; tests: 1 passed, 0 failed' "$WORK/out" ||
  fail "the first round"
[ -f "$C/first.x" ] || fail "first.x was not packed"

# A save by a new file renamed over the source: a new round, the test's difference.
printf 'Capital of France?\n,i "PARIS" e\n,map ga\n' >"$C/first.new"
mv "$C/first.new" "$C/first.lesson"
wait_round 2 1
tail -n +2 "$WORK/out" | grep -q 'packed 1; check: 0 errors, 0 warnings; tests: 0 passed, 1 failed' ||
  fail "the round after a rename"
grep -q '^+Capital of France?' "$WORK/out" || fail "no difference shown"

# A broken source, written in place: its diagnostic.
printf 'Capital?\n,i "PARIS" e\n,mapp ga\n' >"$C/first.lesson"
wait_round 3 1
grep -q 'first.lesson:3:2: error: invalid command: mapp' "$WORK/out" || fail "no diagnostic"
grep -q 'packed 1; check: 1 error, 0 warnings; tests: 0 passed, 1 failed' "$WORK/out" ||
  fail "the round of the broken source"

# Mended again, with a mark: the test passes; neither the stored lesson nor the marks.lsn
# the round writes is a change of its own, the first marks.lsn or one written again.
printf 'Capital?\n,i "PARIS" e\n,map ga \\{unscored}\n' >"$C/first.lesson"
wait_round 4 1
tail -n 1 "$WORK/out" | grep -q 'tests: 1 passed, 0 failed' || fail "the mended round"
[ -f "$C/marks.lsn" ] || fail "the round wrote no marks.lsn"
sleep 0.3
[ "$(rounds)" = 4 ] || fail "a round without a change"
printf 'Capital?\n,i "PARIS" e\n,map ga \\{unscored}\n&\n' >"$C/first.lesson"
wait_round 5 1
sleep 0.3
[ "$(rounds)" = 5 ] || fail "a round without a change, marks.lsn as it was"

# The folder replaced by a copy (rm -rf && cp, a checkout): said, and watched again, here
# where the watch started in the folder replaced.
said() { grep -c "lectern-kit watch: \. $1" "$WORK/out"; }
# wait_said TEXT N: until the watch has said TEXT N times.
wait_said() {
  tries=40
  while [ "$(said "$1")" -lt "$2" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "not said $2 times: $1"
    sleep 0.05
  done
}
cp -R "$C" "$WORK/copy"
rm -rf "$C" && cp -R "$WORK/copy" "$C"
wait_said "is there again; watching it" 1
[ "$(said "was removed or moved; waiting for it to come back")" = 1 ] || fail "the loss untold"
wait_round 6 2
printf 'Capital of France?\n,i "PARIS" e\n,map ga\n' >"$C/first.lesson"
wait_round 7 1

# Moved away, and back: waited for in between.
mv "$C" "$WORK/away"
wait_said "was removed or moved; waiting for it to come back" 2
sleep 0.3
[ "$(said "is there again")" = 1 ] || fail "back before it is"
mv "$WORK/away" "$C"
wait_said "is there again; watching it" 2
wait_round 8 2
printf 'Capital?\n,i "PARIS" e\n,map ga\n' >"$C/first.lesson"
wait_round 9 1

# Ctrl-C while a round writes a stored lesson: the lesson is stored whole, status 0.
awk 'BEGIN { for (i = 0; i < 600000; i++) print "Line " i ", long to store." }' >"$WORK/big"
mv "$WORK/big" "$C/first.lesson"
tries=4000
until ls -a "$C" | grep -q '^\.first\.x\.'; do
  tries=$((tries - 1))
  [ "$tries" -gt 0 ] || fail "the stored lesson was never being written"
done
kill -INT "$WATCH"
wait "$WATCH"
status=$?
WATCH=
[ "$status" = 0 ] || fail "status $status after Ctrl-C while storing a lesson"
[ "$(tail -n 1 "$WORK/out")" = interrupted ] || fail "not said: interrupted"
ls -a "$C" | grep -q '^\.first\.x\.' && fail "a temporary file is left"
"$BUILD/lectern-kit" check "$C" >/dev/null 2>&1 || fail "the stored lesson is not whole"
exit 0
