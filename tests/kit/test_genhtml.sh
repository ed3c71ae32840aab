# test_genhtml.sh: the lcov tracefile of lectern-kit cover on the bundled course is drawn by
# genhtml, with a page for a lesson source that shades its lines and branch entries.
# Run as `sh test_genhtml.sh BUILD_DIR SOURCE_DIR`: exit 0 pass, 1 fail, 77 skipped.
set -u
BUILD=$1
SOURCE=$2
command -v genhtml >/dev/null 2>&1 || { echo "SKIP: genhtml is not installed (Debian package lcov)"; exit 77; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lectern-genhtml.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$BUILD/lectern-kit" cover "$SOURCE/courses" --lcov "$WORK/course.info" >"$WORK/summary" ||
  fail "lectern-kit cover failed: $(cat "$WORK/summary")"
genhtml --branch-coverage -o "$WORK/html" "$WORK/course.info" >"$WORK/genhtml.log" 2>&1 ||
  fail "genhtml refused the tracefile: $(cat "$WORK/genhtml.log")"
page=$(find "$WORK/html" -name 'capitals.lesson.gcov.html' | head -1)
[ -n "$page" ] || fail "no page for capitals.lesson: $(find "$WORK/html" -name '*.html')"
# A line that ran, and the entry for LYON that no test takes.
grep -q 'lineCov' "$page" || fail "no line is shaded as run"
grep 'LYON' "$page" | grep -q 'branchNoExec\|branchNoCov\|not taken' ||
  fail "the LYON entry is not shown as not taken: $(grep LYON "$page")"
grep -q 'lines' "$WORK/genhtml.log" || fail "genhtml gave no summary"
exit 0
