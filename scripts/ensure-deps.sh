#!/bin/sh
# ensure-deps.sh: installs what building and testing need on a fresh Debian machine, or
# says exactly what to install when not run as root. Usage: sh scripts/ensure-deps.sh
# [--check] [EXTRA...]; with --check it installs nothing, even as root, and only says.
set -eu
check=no
[ "${1:-}" = --check ] && { check=yes; shift; }
need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
command -v make >/dev/null 2>&1 || need="$need make"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
[ -f /usr/include/gmock/gmock.h ] || need="$need libgmock-dev"
command -v tmux >/dev/null 2>&1 || need="$need tmux"
command -v pgrep >/dev/null 2>&1 || need="$need procps"
# setsid (tests start the player and the kit without a controlling terminal) and truncate
# (a record past the size limit, made sparse) come with Debian's essential util-linux and
# coreutils; named here so that a root without them says so.
command -v setsid >/dev/null 2>&1 || need="$need util-linux"
command -v truncate >/dev/null 2>&1 || need="$need coreutils"
# lectern-kit lsp's JSON library: header-only, needed to build, not by the package.
[ -f /usr/include/nlohmann/json.hpp ] || need="$need nlohmann-json3-dev"
# Tools that only some tests use: installed when root, else those tests skip.
want=""
command -v genhtml >/dev/null 2>&1 || want="$want lcov"
command -v vim >/dev/null 2>&1 || want="$want vim"
command -v nvim >/dev/null 2>&1 || want="$want neovim"
command -v npm >/dev/null 2>&1 || want="$want npm"
command -v unzip >/dev/null 2>&1 || want="$want unzip"
command -v xmllint >/dev/null 2>&1 || want="$want libxml2-utils"
command -v python3 >/dev/null 2>&1 || want="$want python3"  # reads verify's CSV, web's manifest
for extra in "$@"; do
  case "$extra" in
    clang) command -v clang++ >/dev/null 2>&1 || need="$need clang" ;
           [ -d /usr/lib/llvm-14/lib/clang ] && ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need="$need libclang-rt-14-dev" ;;
    tidy) command -v clang-tidy >/dev/null 2>&1 || need="$need clang-tidy" ;
          command -v cppcheck >/dev/null 2>&1 || need="$need cppcheck" ;;
    format) command -v clang-format >/dev/null 2>&1 || need="$need clang-format" ;;
    deb) command -v dpkg-shlibdeps >/dev/null 2>&1 || need="$need dpkg-dev" ;
         command -v file >/dev/null 2>&1 || need="$need file" ;;
    # The clean Debian root of the install test is made only by root.
    package) command -v lintian >/dev/null 2>&1 || need="$need lintian" ;
             [ "$(id -u)" != 0 ] || command -v debootstrap >/dev/null 2>&1 || need="$need debootstrap" ;;
    # make test-fresh makes its clean root with debootstrap.
    fresh) command -v debootstrap >/dev/null 2>&1 || need="$need debootstrap" ;;
    bench) [ -f /usr/include/benchmark/benchmark.h ] || need="$need libbenchmark-dev" ;
           command -v strace >/dev/null 2>&1 || need="$need strace" ;;
    web) command -v emcc >/dev/null 2>&1 || need="$need emscripten" ;
         command -v chromium >/dev/null 2>&1 || need="$need chromium" ;
         command -v node >/dev/null 2>&1 || need="$need nodejs" ;
         command -v npm >/dev/null 2>&1 || need="$need npm" ;;
  esac
done
root=no
[ $check = no ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1 && root=yes
if [ $root = yes ]; then
  need="$need$want"
elif [ -n "$want" ] && [ $check = no ]; then
  echo "some tests skip without these Debian packages:$want" >&2
fi
# The packages of the editor grammar's test, pinned in editors/package-lock.json.
editor_packages() {
  editors="$(dirname "$0")/../editors"
  [ $root = yes ] && command -v npm >/dev/null 2>&1 || return 0
  # The VS Code extension's client and its packer (vsce), pinned in editors/vscode.
  [ -d "$editors/vscode/node_modules/@vscode/vsce" ] ||
    (cd "$editors/vscode" && npm ci --no-audit --no-fund --loglevel=error)
  [ -d "$editors/node_modules/vscode-textmate" ] && [ -d "$editors/node_modules/vscode-oniguruma" ] && return 0
  (cd "$editors" && npm ci --no-audit --no-fund --loglevel=error)
}
# The browser build's npm packages (the terminal widget, the browser tests' client), as
# pinned in web/package-lock.json; asked for by `web`.
web_packages() {
  case " $* " in *" web "*) ;; *) return 0 ;; esac
  web="$(dirname "$0")/../web"
  [ "$web/node_modules/.package-lock.json" -nt "$web/package-lock.json" ] && return 0
  if [ $root = yes ]; then
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
  else
    echo "the browser build needs its npm packages; install them with:" >&2
    echo "  (cd web && npm ci)" >&2
    return 1
  fi
}
if [ -z "$need" ]; then
  editor_packages
  web_packages "$@"
  exit 0
fi
if [ $root = yes ]; then
  echo "installing:$need"
  DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q $need
  editor_packages
  web_packages "$@"
else
  echo "lectern needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get install$need" >&2
  [ "$*" = "" ] || echo "  (or as root: make deps DEPS=\"$*\")" >&2
  exit 1
fi
