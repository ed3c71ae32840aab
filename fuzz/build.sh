#!/bin/sh
# build.sh: builds the libFuzzer targets with clang (not part of the main g++ build).
# Usage: sh fuzz/build.sh [OUT_DIR]   (default build-fuzz)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
sh "$root/scripts/ensure-deps.sh" clang
mkdir -p "$out/obj"
cxx=${CXX_FUZZ:-clang++}
flags="-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined"
flags="$flags -fno-sanitize-recover=undefined -Wall -Wextra -I$root -DLECTERN_VERSION=\"fuzz\""
# The kit's installed paths, which CMake hands it; no fuzz target reaches them.
flags="$flags -DLECTERN_COURSES_FROM_BIN=\"../share/lectern/courses\" -DLECTERN_WEB_SITE=\"\""

# The player's core and the kit's library, compiled once for every target (all of it each
# time: it takes seconds, and no header change can be missed).
cd "$root"
objects=""
pids=""
for src in $(for floor in $(sh scripts/floors.sh names); do ls "$floor"/*.cpp; done); do
  case "$src" in */main.cpp) continue ;; esac
  obj="$out/obj/$(echo "$src" | tr / _ | sed 's/\.cpp$/.o/')"
  objects="$objects $obj"
  # shellcheck disable=SC2086
  $cxx $flags -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
  pids="$pids $!"
done
for pid in $pids; do wait "$pid"; done

# Each fuzz_*.cpp is one target.
for target in fuzz/fuzz_*.cpp; do
  name=$(basename "$target" .cpp)
  # shellcheck disable=SC2086
  $cxx $flags -fsanitize=fuzzer "$target" $objects -o "$out/$name" &
  pids="$!"
  wait "$pids"
done
echo "fuzz targets in $out"
