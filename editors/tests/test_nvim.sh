# test_nvim.sh: Neovim (Debian 12's 0.7.2), headless, with editors/nvim's client settings
# on a copy of the demo course: a diagnostic, a definition and a rename through
# lectern-kit lsp. Usage: sh test_nvim.sh BUILD_DIR; exit 0 pass, 1 fail, 77 skipped.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "$1" && pwd)
if ! command -v nvim >/dev/null 2>&1; then
  # As root make test installs it: missing there, it is a failure.
  [ "$(id -u)" = 0 ] && { echo "FAIL: nvim is not installed (Debian package neovim)"; exit 1; }
  echo "SKIP: nvim is not installed (Debian package neovim)"
  exit 77
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lectern-nvim.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/course"
cp "$HERE/../../courses/"*.lesson "$HERE/../../courses/config.lsn" "$WORK/course/"
cp -r "$HERE/../../courses/tests" "$WORK/course/"
cp -r "$HERE/../../courses/demo-fr" "$WORK/course-fr"
export OUT="$WORK/out" COURSE="$WORK/course" KIT="$BUILD/lectern-kit" EDITORS="$HERE/.."
HOME="$WORK" XDG_STATE_HOME="$WORK/state" XDG_DATA_HOME="$WORK/data" \
  timeout 90 nvim --headless -u NONE -i NONE -n -c "luafile $HERE/test_nvim.lua" </dev/null >"$WORK/log" 2>&1
if [ "$(cat "$OUT" 2>/dev/null)" != ok ]; then
  echo "FAIL:"
  cat "$OUT" 2>/dev/null
  cat "$WORK/log"
  exit 1
fi
exit 0
