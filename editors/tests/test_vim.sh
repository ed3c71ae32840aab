# test_vim.sh: Vim, run headless on sample.lesson with the syntax and file-type detection of
# editors/vim, gives the expected highlight groups at chosen places.
# Run as `sh test_vim.sh`: exit 0 pass, 1 fail, 77 skipped.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
if ! command -v vim >/dev/null 2>&1; then
  # As root make test installs it: missing there, it is a failure.
  [ "$(id -u)" = 0 ] && { echo "FAIL: vim is not installed (Debian package vim)"; exit 1; }
  echo "SKIP: vim is not installed (Debian package vim)"
  exit 77
fi
OUT=$(mktemp "${TMPDIR:-/tmp}/lectern-vim.XXXXXX") || exit 1
trap 'rm -f "$OUT"' EXIT
timeout 60 vim -Nu NONE -i NONE -es --not-a-term \
  --cmd "set runtimepath^=$HERE/../vim" --cmd 'filetype on' --cmd 'syntax on' \
  --cmd "let g:out = '$OUT'" -c "source $HERE/highlight.vim" "$HERE/sample.lesson" </dev/null
if [ "$(cat "$OUT")" != ok ]; then
  echo "FAIL: highlight groups differ:"
  cat "$OUT"
  exit 1
fi
exit 0
