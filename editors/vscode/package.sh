#!/bin/sh
# package.sh: packs the VS Code extension into a .vsix with the pinned vsce of
# package-lock.json. Usage: sh package.sh [OUT.vsix]   (default lectern-lessons.vsix here)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/lectern-lessons.vsix}
cd "$here"
[ -d node_modules/@vscode/vsce ] && [ -d node_modules/vscode-languageclient ] ||
  npm ci --no-audit --no-fund --loglevel=error
# The grammar is the one of editors/textmate, carried in at packing time.
mkdir -p syntaxes
cp ../textmate/lesson.tmLanguage.json syntaxes/
node node_modules/@vscode/vsce/vsce package --allow-missing-repository --skip-license \
  --out "$out" >/dev/null
echo "packed $out"
