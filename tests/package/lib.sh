# lib.sh: shared helpers of the package tests, sourced by test_*.sh, which are run as
# `sh test_x.sh BUILD_DIR VERSION`: exit 0 pass, 1 fail, 77 skipped.

BUILD=$(cd "${1:?usage: sh $0 BUILD_DIR VERSION}" && pwd) || exit 1
VERSION=${2:?usage: sh $0 BUILD_DIR VERSION}
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
ARCH=$(dpkg --print-architecture) || exit 1
DEB=$BUILD/lectern_${VERSION}_$ARCH.deb
export LC_ALL=C.UTF-8

skip() {
  echo "SKIP: $*"
  exit 77
}

fail() {
  echo "FAIL: $*"
  exit 1
}

[ -f "$DEB" ] || fail "no package at $DEB (make deb makes it)"
