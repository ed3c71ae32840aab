#!/bin/sh
# run.sh: builds the fuzz targets and runs each for FUZZ_SECONDS (default 60) from its seeds.
# Usage: sh fuzz/run.sh [OUT_DIR] [TARGET...]   (default build-fuzz, every target)
# FUZZ_JOBS=N runs each target as N fuzzing processes side by side, FUZZ_FORK=N in
# libFuzzer's fork mode. A finding stops the run with a non-zero status, whether a crash, a
# broken promise, a timeout (an input that takes more than 10 s) or running out of memory,
# in either mode too; the input is left as OUT_DIR/NAME-KIND-*. (Fork mode cuts its first
# jobs short after a few seconds, so an input slower than that may pass unseen there;
# FUZZ_JOBS gives every process the whole time.)
# The bookmark target's seeds are bookmarks of the demos: after a change to a demo, remake
# them with make fuzz-seeds (LECTERN_SEEDS=DIR writes elsewhere).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
# Absolute, since each target runs from a folder of its own below it.
mkdir -p "$out" && out=$(cd "$out" && pwd)
[ $# -gt 0 ] && shift
seconds=${FUZZ_SECONDS:-60}
parallel=""
[ "${FUZZ_JOBS:-0}" -gt 0 ] && parallel="-jobs=$FUZZ_JOBS -workers=$FUZZ_JOBS"
# Fork mode ignores timeouts and memory exhaustion unless told not to.
[ "${FUZZ_FORK:-0}" -gt 0 ] &&
  parallel="-fork=$FUZZ_FORK -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0"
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
  rm -f "$out/$name-"crash-* "$out/$name-"timeout-* "$out/$name-"oom-* "$out/$name-"leak-*
  # New inputs go to the corpus in the build directory, never into the seeds. A finding
  # fails the target by its status or, should a job's be lost, by its artifact. Parallel
  # jobs write their logs (fuzz-N.log) where they run: OUT_DIR/NAME-jobs.
  mkdir -p "$out/$name-jobs"
  # shellcheck disable=SC2086
  { (cd "$out/$name-jobs" && "$out/fuzz_$name" $dict $parallel -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/$name-" \
    "$corpus" $seeds) >"$out/$name.log" 2>&1 &&
    ! ls "$out/$name-"crash-* "$out/$name-"timeout-* "$out/$name-"oom-* "$out/$name-"leak-* \
      >/dev/null 2>&1; } || {
    tail -n 60 "$out/$name.log"
    echo "fuzz target $name found a fault: see $out/$name.log" >&2
    echo "fuzz: $passed passed, 1 failed"
    exit 1
  }
  grep -E '^stat::number_of_executed_units' "$out/$name.log" | sed "s/^/$name: /"
  passed=$((passed + 1))
done
echo "fuzz: $passed passed, 0 failed"
