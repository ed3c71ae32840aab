# test_lintian.sh: lintian finds no error in the package; its whole report is shown.
. "$(dirname "$0")/lib.sh"

# As root make test-package installs lintian: missing there, it is a failure.
if ! command -v lintian >/dev/null 2>&1; then
  [ "$(id -u)" = 0 ] && fail "lintian is not installed, though make test-package installs it as root"
  skip "lintian is not installed (apt-get install lintian)"
fi
lintian --display-info --fail-on error "$DEB" >"$BUILD/lintian.txt" 2>&1
status=$?
echo "lintian's report:"
sed 's/^/  /' "$BUILD/lintian.txt"
[ $status -eq 0 ] || fail "lintian exited with $status"
grep -q '^E: ' "$BUILD/lintian.txt" && fail "lintian reports errors"
exit 0
