#!/bin/sh
# ensure-deps.sh: installs what building and testing need on a fresh Debian machine, or
# says exactly what to install when not run as root.
set -eu
need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
command -v make >/dev/null 2>&1 || need="$need make"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
[ -f /usr/include/gmock/gmock.h ] || need="$need libgmock-dev"
command -v tmux >/dev/null 2>&1 || need="$need tmux"
command -v genhtml >/dev/null 2>&1 || need="$need lcov"
for extra in "$@"; do
  case "$extra" in
    clang) command -v clang++ >/dev/null 2>&1 || need="$need clang" ;
           [ -d /usr/lib/llvm-14/lib/clang ] && ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need="$need libclang-rt-14-dev" ;;
    tidy) command -v clang-tidy >/dev/null 2>&1 || need="$need clang-tidy" ;
          command -v cppcheck >/dev/null 2>&1 || need="$need cppcheck" ;;
    deb) command -v dpkg-shlibdeps >/dev/null 2>&1 || need="$need dpkg-dev" ;
         command -v file >/dev/null 2>&1 || need="$need file" ;;
    # The clean Debian root of the install test is made only by root.
    package) command -v lintian >/dev/null 2>&1 || need="$need lintian" ;
             [ "$(id -u)" != 0 ] || command -v debootstrap >/dev/null 2>&1 || need="$need debootstrap" ;;
    bench) [ -f /usr/include/benchmark/benchmark.h ] || need="$need libbenchmark-dev" ;
           command -v strace >/dev/null 2>&1 || need="$need strace" ;;
  esac
done
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing:$need"
  DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q $need
else
  echo "lectern needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get install$need" >&2
  exit 1
fi
