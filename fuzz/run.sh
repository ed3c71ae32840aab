#!/bin/sh
# run.sh: builds the fuzz targets and runs each for FUZZ_SECONDS (default 60) from its seeds.
# Usage: sh fuzz/run.sh [OUT_DIR] [TARGET...]   (default build-fuzz, every target)
# A finding stops the run with a non-zero status; the input is left as OUT_DIR/NAME-crash-*.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
[ $# -gt 0 ] && shift
seconds=${FUZZ_SECONDS:-60}
sh "$root/fuzz/build.sh" "$out"
targets=${*:-$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//; s/^fuzz_//')}
passed=0
for name in $targets; do
  corpus="$out/corpus/$name"
  mkdir -p "$corpus"
  # The check target reads its courses in the player target's layout, and shares its seeds.
  layout=$name
  [ "$name" = check ] && layout=player
  dict=""
  [ -f "$root/fuzz/$layout.dict" ] && dict="-dict=$root/fuzz/$layout.dict"
  seeds=""
  [ -d "$root/fuzz/seeds/$layout" ] && seeds="$root/fuzz/seeds/$layout"
  echo "fuzzing $name for $seconds s"
  # New inputs go to the corpus in the build directory, never into the seeds.
  # shellcheck disable=SC2086
  "$out/fuzz_$name" $dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/$name-" "$corpus" $seeds \
    >"$out/$name.log" 2>&1 || {
    tail -n 60 "$out/$name.log"
    echo "fuzz target $name found a fault: see $out/$name.log" >&2
    echo "fuzz: $passed passed, 1 failed"
    exit 1
  }
  grep -E '^stat::number_of_executed_units' "$out/$name.log" | sed "s/^/$name: /"
  passed=$((passed + 1))
done
echo "fuzz: $passed passed, 0 failed"
