# test_grammar.sh: runs test_grammar.js with the pinned packages of editors/package.json.
# Run as `sh test_grammar.sh`: exit 0 pass, 1 fail, 77 skipped.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
# As root make test installs node and the packages: missing there, they are a failure.
missing() {
  [ "$(id -u)" = 0 ] && { echo "FAIL: $*"; exit 1; }
  echo "SKIP: $*"
  exit 77
}
command -v node >/dev/null 2>&1 || missing "node is not installed (Debian package nodejs)"
[ -d "$HERE/../node_modules/vscode-textmate" ] && [ -d "$HERE/../node_modules/vscode-oniguruma" ] ||
  missing "the grammar's packages are not installed: run npm ci in editors/"
cd "$HERE/.." && exec timeout 60 node tests/test_grammar.js
