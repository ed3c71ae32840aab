# test_watch.sh: lectern-kit watch answers each save of a course, written in place or as a
# new file renamed over the old, with a round of pack, check and test within a second.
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
"$BUILD/lectern-kit" watch "$C" >"$WORK/out" 2>&1 &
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

# Mended again: the test passes; a stored lesson written is no change of its own.
printf 'Capital?\n,i "PARIS" e\n,map ga\n' >"$C/first.lesson"
wait_round 4 1
tail -n 1 "$WORK/out" | grep -q 'tests: 1 passed, 0 failed' || fail "the mended round"
sleep 0.3
[ "$(rounds)" = 4 ] || fail "a round without a change"

# Ctrl-C ends it, with status 0.
kill -INT "$WATCH"
wait "$WATCH"
status=$?
WATCH=
[ "$status" = 0 ] || fail "status $status after Ctrl-C"
exit 0
