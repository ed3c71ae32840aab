#!/bin/sh
# build.sh: builds the libFuzzer targets with clang in their own CMake build (not part of
# the main g++ build), so they take the floors and definitions every other build takes.
# Usage: sh fuzz/build.sh [OUT_DIR]   (default build-fuzz); the targets land in OUT_DIR.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
sh "$root/scripts/ensure-deps.sh" clang
cxx=${CXX_FUZZ:-clang++}
[ -f "$out/CMakeCache.txt" ] ||
  CXX=$cxx cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-g -O1" \
    -DLECTERN_FUZZ=ON -DLECTERN_TESTS=OFF >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)" --target fuzz_targets >/dev/null
echo "fuzz targets in $out"
