# test_grammar.sh: runs test_grammar.js with the pinned packages of editors/package.json.
# Run as `sh test_grammar.sh`: exit 0 pass, 1 fail, 77 skipped.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null 2>&1 || { echo "SKIP: node is not installed (Debian package nodejs)"; exit 77; }
[ -d "$HERE/../node_modules/vscode-textmate" ] && [ -d "$HERE/../node_modules/vscode-oniguruma" ] || {
  echo "SKIP: the grammar's packages are not installed: run npm ci in editors/"
  exit 77
}
cd "$HERE/.." && exec timeout 60 node tests/test_grammar.js
