#!/bin/sh
# run.sh: runs one browser test (tests/web/NAME.mjs, given ARGS) against the build folder BUILD, in
# headless Chromium; skips (77) when the browser build or its tools are missing, except
# as root (CI), where ensure-deps has installed them and a missing one is a failure.
set -u
name=$1
build=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
missing=""
command -v chromium >/dev/null 2>&1 || missing="$missing chromium"
command -v node >/dev/null 2>&1 || missing="$missing node"
[ -d "$root/web/node_modules/puppeteer-core" ] || missing="$missing web/node_modules (npm ci)"
# The class report's page is the kit's own: it needs no browser build.
if [ "$name" != test_report ]; then
  [ -f "$root/build-web/site/lectern-core.js" ] || missing="$missing build-web/site (make web)"
fi
if [ -n "$missing" ]; then
  echo "browser test $name: missing:$missing"
  if [ "$(id -u)" = 0 ]; then echo "as root these must be there (make test installs them)"; exit 1; fi
  echo "SKIP: install them with: sudo sh scripts/ensure-deps.sh web && make web"
  exit 77
fi
shift 2
LECTERN_SOURCE_DIR=$root LECTERN_BUILD_DIR=$build exec timeout 240 node "$root/tests/web/$name.mjs" "$@"
