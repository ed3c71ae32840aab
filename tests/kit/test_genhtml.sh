# test_genhtml.sh: genhtml draws the lcov tracefile of lectern-kit cover, with a page for a
# lesson source that shades the lines run and the branch entry that no test takes.
# Run as `sh test_genhtml.sh BUILD_DIR`: exit 0 pass, 1 fail, 77 skipped.
set -u
BUILD=$1
if ! command -v genhtml >/dev/null 2>&1; then
  # As root make test installs it: missing there, it is a failure.
  [ "$(id -u)" = 0 ] && { echo "FAIL: genhtml is not installed (Debian package lcov)"; exit 1; }
  echo "SKIP: genhtml is not installed (Debian package lcov)"
  exit 77
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lectern-genhtml.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$WORK/c/tests"
"$BUILD/lectern-kit" config new --rows 25 --delay-ms 10 --out "$WORK/c/config.lsn" >/dev/null ||
  fail "config new failed"
cat >"$WORK/c/first.lesson" <<'EOF_LESSON'
Capital?
,i "PARIS" e
,i "LYON" e
,map ga
EOF_LESSON
printf '%s' 'paris\n' >"$WORK/c/tests/paris.keys"
"$BUILD/lectern-kit" cover "$WORK/c" --lcov "$WORK/c.info" >"$WORK/summary" ||
  fail "lectern-kit cover failed: $(cat "$WORK/summary")"
genhtml --branch-coverage -o "$WORK/html" "$WORK/c.info" >"$WORK/genhtml.log" 2>&1 ||
  fail "genhtml refused the tracefile: $(cat "$WORK/genhtml.log")"
grep -q 'lines.*100.0% (4 of 4 lines)' "$WORK/genhtml.log" || fail "lines: $(cat "$WORK/genhtml.log")"
grep -q 'branches.*50.0% (1 of 2 branches)' "$WORK/genhtml.log" ||
  fail "branches: $(cat "$WORK/genhtml.log")"
page=$(find "$WORK/html" -name 'first.lesson.gcov.html' | head -1)
[ -n "$page" ] || fail "no page for first.lesson: $(find "$WORK/html" -name '*.html')"
grep 'PARIS' "$page" | grep -q 'branchCov' || fail "PARIS is not shown as taken: $(grep PARIS "$page")"
grep 'LYON' "$page" | grep -q 'branchNoCov' || fail "LYON is not shown as not taken: $(grep LYON "$page")"
exit 0
