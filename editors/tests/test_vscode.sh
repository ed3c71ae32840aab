# test_vscode.sh: packs the VS Code extension (editors/vscode/package.sh) and checks that the
# .vsix's manifest starts lectern-kit lsp. VS Code itself is not run.
# Usage: sh test_vscode.sh; exit 0 pass, 1 fail, 77 skipped.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
# As root make test installs node and the packages: missing there, they are a failure.
missing() {
  [ "$(id -u)" = 0 ] && { echo "FAIL: $*"; exit 1; }
  echo "SKIP: $*"
  exit 77
}
command -v node >/dev/null 2>&1 || missing "node is not installed"
[ -d "$HERE/../vscode/node_modules/@vscode/vsce" ] ||
  missing "the extension's npm packages are not installed (cd editors/vscode && npm ci)"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lectern-vsix.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT
sh "$HERE/../vscode/package.sh" "$WORK/lectern-lessons.vsix" >"$WORK/log" 2>&1 ||
  { echo "FAIL: packing"; cat "$WORK/log"; exit 1; }
node "$HERE/test_vscode.js" "$WORK/lectern-lessons.vsix"
