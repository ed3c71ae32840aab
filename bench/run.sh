#!/bin/sh
# run.sh: the benchmark suite behind `make bench`. Builds an optimized build in build-bench/,
# measures the player and the kit against reference programs in the same run (the machines
# are shared and noisy, so every figure is a ratio and the median of several runs), prints
# one table and writes it with the machine it ran on to docs/performance.md.
#
# Environment: BENCH_RUNS (runs of each short measurement, default 5), BENCH_LONG_RUNS (of
# each two-second one, default 3), BENCH_BUILD (build directory), BENCH_DOC (the report).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build-bench}
RUNS=${BENCH_RUNS:-5}
LONG_RUNS=${BENCH_LONG_RUNS:-3}
DOC=${BENCH_DOC:-$ROOT/docs/performance.md}
JOBS=$(nproc 2>/dev/null || echo 2)
# The player needs a terminal type that can place the cursor; CI has none set.
export TERM=xterm LC_ALL=C

echo "bench: building $BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DLECTERN_BENCH=ON -DLECTERN_TESTS=OFF \
  >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target lectern lectern-kit pty_run bench_tool lectern_micro lsp_drive \
  class_records course \
  >/dev/null

PTY=$BUILD/bench/pty_run
TOOL=$BUILD/bench/bench_tool
PLAYER=$BUILD/lectern
KIT=$BUILD/lectern-kit
MICRO=$BUILD/bench/lectern_micro
W=$BUILD/bench-work
rm -rf "$W"
mkdir -p "$W"
TABLE=$W/table.txt
: >"$TABLE"

# shellcheck source=bench/lib.sh
. "$ROOT/bench/lib.sh"

# ---- 1. CPU while waiting ----
echo "bench: 1. CPU while waiting"
course "$W/wait_d" 25 250
printf 'Waiting two seconds.\n,d [199]\n,e\n' | lesson "$W/wait_d" first
course "$W/wait_key" 25 250
printf 'Press X.\n,sa "X" ga (5,0)\n,e\n' | lesson "$W/wait_key" first
# Calibration 1111: one timeout period of 45 x 4445 polls of 10 us is 2.000 s.
course "$W/wait_timeout" 25 1111
printf 'Type nothing.\n,ton [1] second\n,sa "X" ga (5,0)\n' | lesson "$W/wait_timeout" first
printf ',e\n' | lesson "$W/wait_timeout" second

measure wait_spin "$LONG_RUNS" 0 -- "$TOOL" spin 2000
measure wait_d "$LONG_RUNS" 0 -C "$W/wait_d" -- "$PLAYER"
measure wait_key "$LONG_RUNS" 0 -C "$W/wait_key" -k 2000:X -- "$PLAYER"
measure wait_timeout "$LONG_RUNS" 0 -C "$W/wait_timeout" -- "$PLAYER"
spin=$(stat wait_spin '100 * f["cpu_us"] / f["wall_us"]')
for what in d key timeout; do
  ours=$(stat "wait_$what" '100 * f["cpu_us"] / f["wall_us"]')
  case $what in
    d) label='2 s "d": CPU / wall' ;;
    key) label='2 s key wait: CPU / wall' ;;
    timeout) label='2 s answer timeout: CPU / wall' ;;
  esac
  ratio_row 1 "$label" "%.3f%%" "$ours" "%.1f%% busy loop" "$spin" "%.5f" "<= 0.5% CPU" \
    "$ours <= 0.5"
done

# ---- 2. Delay accuracy ----
echo "bench: 2. delay accuracy"
# Calibration 6: delay_unit 24, one unit of 25 passes of 10 us is 250 us.
course "$W/delays" 25 6
printf '@0@\n,d [3]\n@1@\n,d [39]\n@2@\n,d [399]\n@3@\n,d [7999]\n@4@\n,d [3]\n@5@\n,e\n' |
  lesson "$W/delays" first
marks="-m @0@ -m @1@ -m @2@ -m @3@ -m @4@"
# shellcheck disable=SC2086
measure delays "$LONG_RUNS" 0 $marks -C "$W/delays" -- "$PLAYER"
# shellcheck disable=SC2086
measure delays_ref "$LONG_RUNS" 0 $marks -- "$TOOL" marks 1 10 100 2000
k=0
for nominal in 1 10 100 2000; do
  expr="(f[\"mark$((k + 1))_us\"] - f[\"mark${k}_us\"]) / 1000"
  ours=$(stat delays "$expr")
  ref=$(stat delays_ref "$expr")
  label="\"d\" of $nominal ms: wall"
  [ "$nominal" = 2000 ] && label='"d" of 2 s: wall'
  ratio_row 2 "$label" "%.3f ms" "$ours" "%.3f ms sleep" "$ref" "%.4f" "nominal .. +1 ms +1%" \
    "$ours >= $nominal && $ours <= $nominal + 1 + $nominal / 100"
  k=$((k + 1))
done

# ---- 3. Screen output ----
echo "bench: 3. screen output"
course "$W/screen10k" 25 250
text_lesson 10000 0 | lesson "$W/screen10k" first
course "$W/screen20k" 25 250
text_lesson 20000 0 | lesson "$W/screen20k" first
# 100 short lines with a wait after each, and the same lines without: the waits' own
# writes. Calibration 0: each one-unit wait is 10 us, so the waits cost no time.
course "$W/waits100" 25 0
awk 'BEGIN { for (i = 1; i <= 100; i++) printf "Line %d.\n,d [0]\n", i; print ",e" }' |
  lesson "$W/waits100" first
course "$W/waits0" 25 0
awk 'BEGIN { for (i = 1; i <= 100; i++) printf "Line %d.\n", i; print ",e" }' |
  lesson "$W/waits0" first
"$PTY" -C "$W/screen10k" -o "$W/screen10k.bytes" -- "$PLAYER" >/dev/null
"$PTY" -C "$W/screen20k" -o "$W/screen20k.bytes" -- "$PLAYER" >/dev/null
measure screen "$RUNS" 0 -C "$W/screen10k" -- "$PLAYER"
measure screen_cat "$RUNS" 0 -R -- cat "$W/screen10k.bytes"
ours=$(stat screen 'f["wall_us"] / 1000')
ref=$(stat screen_cat 'f["wall_us"] / 1000')
ratio_row 3 "10,000 text lines into a pty: wall" "%.1f ms" "$ours" "%.1f ms cat" "$ref" "%.2f" \
  "<= 1.2x cat" "$ours <= 1.2 * $ref"
ours_cpu=$(stat screen 'f["cpu_us"] / 1000')
ref_cpu=$(stat screen_cat 'f["cpu_us"] / 1000')
ratio_row 3 "10,000 text lines into a pty: CPU" "%.1f ms" "$ours_cpu" "%.1f ms cat" "$ref_cpu" \
  "%.2f" "(shows where wall goes)" -
# Write calls, counted by strace around the program inside the pty.
if command -v strace >/dev/null 2>&1; then
  count_writes() {
    dir=$1
    shift
    "$PTY" -C "$dir" "$@" >/dev/null
  }
  count_writes "$W/screen10k" -- strace -c -o "$W/writes10k.txt" "$PLAYER"
  count_writes "$W/screen20k" -- strace -c -o "$W/writes20k.txt" "$PLAYER"
  count_writes "$W/waits100" -- strace -c -o "$W/writes_waits100.txt" "$PLAYER"
  count_writes "$W/waits0" -- strace -c -o "$W/writes_waits0.txt" "$PLAYER"
  count_writes "$W" -R -- strace -c -o "$W/writes_cat.txt" cat "$W/screen10k.bytes"
  w10=$(writes_of "$W/writes10k.txt")
  w20=$(writes_of "$W/writes20k.txt")
  wwait=$(writes_of "$W/writes_waits100.txt")
  wnowait=$(writes_of "$W/writes_waits0.txt")
  wcat=$(writes_of "$W/writes_cat.txt")
  bytes=$(wc -c <"$W/screen10k.bytes")
  bytes20=$(wc -c <"$W/screen20k.bytes")
  # A write that the terminal takes only in part is finished by further calls; what must
  # not happen is a write per character or per line, or more than one per wait.
  row 3 "write calls, 10,000 lines, no waits" "$w10 ($((bytes / w10)) B each)" \
    "$wcat cat ($((bytes / wcat)) B each)" "$(num "sprintf(\"%.1f\", $w10 / $wcat)")" \
    ">= 4 KiB per write" "$(verdict "$bytes / $w10 >= 4096")"
  row 3 "write calls, 20,000 lines, no waits" "$w20 ($((bytes20 / w20)) B each)" \
    "$((2 * wcat)) cat (twice the above)" "$(num "sprintf(\"%.1f\", $w20 / (2 * $wcat))")" \
    ">= 4 KiB per write" "$(verdict "$bytes20 / $w20 >= 4096")"
  row 3 "write calls, 100 lines, a wait after each" "$wwait" "$wnowait without the waits" \
    "$(num "sprintf(\"%.2f\", ($wwait - $wnowait) / 100)") per wait" "<= 1 more per wait" \
    "$(verdict "$wwait - $wnowait <= 100")"
else
  row 3 "write calls" "strace missing" "-" "-" "-" "-"
fi

# ---- 4. Start-up and memory ----
echo "bench: 4. start-up and memory"
course "$W/startup" 25 250
printf ',e\n' | lesson "$W/startup" first
n=$((RUNS * 4 + 1))
measure startup "$n" 0 -C "$W/startup" -- "$PLAYER"
measure startup_cat "$n" 0 -- cat "$W/startup/config.lsn"
ours=$(stat startup 'f["maxrss_kb"]')
ref=$(stat startup_cat 'f["maxrss_kb"]')
ratio_row 4 '"e" lesson: peak RSS' "%s KiB" "$ours" "%s KiB cat" "$ref" "%.2f" "<= 1.5x cat" \
  "$ours <= 1.5 * $ref"
ours=$(stat startup 'f["cpu_us"] / 1000')
ref=$(stat startup_cat 'f["cpu_us"] / 1000')
ratio_row 4 '"e" lesson: CPU, exec to exit' "%.2f ms" "$ours" "%.2f ms cat" "$ref" "%.2f" \
  "<= 2x cat" "$ours <= 2 * $ref"
ours=$(stat startup 'f["wall_us"] / 1000')
ref=$(stat startup_cat 'f["wall_us"] / 1000')
ratio_row 4 '"e" lesson: wall, exec to exit' "%.2f ms" "$ours" "%.2f ms cat" "$ref" "%.2f" - -

# ---- 5. Headless runs ----
echo "bench: 5. headless runs"
if "$KIT" run --help >/dev/null 2>&1; then
  for lines in 10000 100000 1000000; do
    questions=$((lines * 3 / 22))  # a question takes 22 lines in three
    d="$W/headless$lines"
    course "$d" 25 250
    question_lesson "$questions" >"$d/first.lesson"
    lesson "$d" first <"$d/first.lesson"
    question_keys "$questions" >"$d/keys.txt"
    actual=$(wc -l <"$d/first.lesson")
    runs=$RUNS
    [ "$lines" -ge 1000000 ] && runs=$LONG_RUNS
    measure "headless$lines" "$runs" 0 -- "$KIT" run "$d" --keys "$d/keys.txt" \
      --max-lines $((actual * 2))
    measure "headless${lines}_wc" "$runs" 0 -- wc -l "$d/first.x"
    eval "h_lines_$lines=$actual"
  done
  for lines in 10000 100000 1000000; do
    eval "actual=\$h_lines_$lines"
    ours=$(stat "headless$lines" "$actual / (f[\"wall_us\"] / 1e6)")
    ref=$(stat "headless${lines}_wc" "$actual / (f[\"wall_us\"] / 1e6)")
    ratio_row 5 "kit run, $lines lines: lines per second" "%.0f" "$ours" "%.0f wc -l" "$ref" \
      "%.3f" - -
  done
  # The same length of text with no questions: what the player itself holds.
  d="$W/headless_text"
  course "$d" 25 250
  awk 'BEGIN { for (i = 1; i <= 1000000; i++) { if (i % 40 == 1) print ",n"
               print "Line " i " of a long lesson without questions." } print ",e" }' |
    lesson "$d" first
  measure headless_text "$LONG_RUNS" 0 -- "$KIT" run "$d" --max-lines 2000000
  small=$(stat headless10000 'f["maxrss_kb"]')
  for lines in 100000 1000000; do
    ours=$(stat "headless$lines" 'f["maxrss_kb"]')
    ratio_row 5 "kit run, $lines lines: peak RSS" "%s KiB" "$ours" "%s KiB at 10,000 lines" \
      "$small" "%.2f" "flat (<= 1.1x)" "$ours <= 1.1 * $small"
  done
  ours=$(stat headless_text 'f["maxrss_kb"]')
  ratio_row 5 "kit run, 1000000 lines, no keys: peak RSS" "%s KiB" "$ours" \
    "%s KiB at 10,000 lines" "$small" "%.2f" "flat (<= 1.1x)" "$ours <= 1.1 * $small"
  # A play record of 60 MB of keys, far beyond any real one: verify holds it about twice.
  d="$W/verify"
  mkdir -p "$d"
  record() {
    keys=60000000
    printf 'lectern play record 1\ncourse %s\nname Ada\nstatus 0\n' "$1"
    printf 'message \\nend of display\\n\nscore 0 0\nkeys %s\n' "$keys"
    head -c "$keys" /dev/zero | tr '\0' a
    printf '\nend\n'
  }
  record 0000000000000000 >"$d/record"
  fingerprint=$("$KIT" verify "$d/record" --course "$W/startup" 2>&1 | sed -n 's/.*this one \([0-9a-f]*\)).*/\1/p')
  record "$fingerprint" >"$d/record"
  measure verify "$LONG_RUNS" 0 -- "$KIT" verify "$d/record" --course "$W/startup"
  ours=$(stat verify 'f["maxrss_kb"]')
  size=$(($(wc -c <"$d/record") / 1024))
  ratio_row 5 "kit verify, a 60 MB record: peak RSS" "%s KiB" "$ours" "%s KiB record" "$size" \
    "%.2f" "<= 3x the record" "$ours <= 3 * $size"
  rm -f "$d/record"
else
  row 5 "kit run" "not built yet" "-" "-" "-" "-"
fi

# ---- 6. Authoring tools ----
echo "bench: 6. authoring tools"
src="$W/kit_src"
mkdir -p "$src" "$W/kit_packed" "$W/kit_unpacked"
# 100 lessons of 1,400 lines, chained from "first" round to it again: 10 MB of source.
awk -v dir="$src" 'function name(f) { return f == 0 ? "first" : sprintf("lesson%03d", f) }
  BEGIN {
  for (f = 0; f < 100; f++) {
    file = sprintf("%s/%s.lesson", dir, name(f))
    for (i = 1; i <= 1400; i++) {
      if (i % 50 == 1) print ",n" > file
      else if (i % 11 == 0) printf ",ps (%d,%d) pm (20,0) Note %d\n", i % 20 + 2, i % 30, i > file
      printf "Lesson %d, line %d: the quick brown fox jumps over the lazy dog, %d times.\n", f, i, i % 9 > file
    }
    printf ",g %s\n", name((f + 1) % 100) > file
    close(file)
  }
}'
cp "$W/startup/config.lsn" "$src/config.lsn"
set -- "$src"/*.lesson
measure kit_pack "$RUNS" 0 -- "$KIT" pack -o "$W/kit_packed" "$@"
measure kit_pack_wc "$RUNS" 0 -- wc -l "$@"
set -- "$W/kit_packed"/*.x
measure kit_unpack "$RUNS" 0 -- "$KIT" unpack --force -o "$W/kit_unpacked" "$@"
measure kit_unpack_wc "$RUNS" 0 -- wc -l "$@"
size=$(cat "$src"/*.lesson | wc -c)
mb=$(num "sprintf(\"%.1f\", $size / 1e6)")
for tool in pack unpack; do
  ours=$(stat "kit_$tool" 'f["wall_us"] / 1000')
  ref=$(stat "kit_${tool}_wc" 'f["wall_us"] / 1000')
  ratio_row 6 "lectern-kit $tool, $mb MB course" "%.1f ms" "$ours" "%.1f ms wc -l" "$ref" "%.2f" \
    "<= 3x wc -l" "$ours <= 3 * $ref"
done
if "$KIT" check --help >/dev/null 2>&1; then
  cp "$src/config.lsn" "$W/kit_packed/config.lsn"
  set -- "$W/kit_packed"/*.x
  measure kit_check "$RUNS" 0 -- "$KIT" check "$W/kit_packed"
  measure kit_check_wc "$RUNS" 0 -- wc -l "$@"
  ours=$(stat kit_check 'f["wall_us"] / 1000')
  ref=$(stat kit_check_wc 'f["wall_us"] / 1000')
  ratio_row 6 "lectern-kit check, $mb MB course" "%.1f ms" "$ours" "%.1f ms wc -l" "$ref" "%.2f" \
    "<= 3x wc -l" "$ours <= 3 * $ref"
  # Twelve branches whose commands ask again, so that any branch can run any other: every
  # order of them would be 12! paths; each distinct question state is followed once.
  fan="$W/kit_fan"
  mkdir -p "$fan"
  cp "$src/config.lsn" "$fan/config.lsn"
  awk 'BEGIN { for (i = 0; i < 12; i++) print ",i \"A\" gs x"; print ",ga"; print ",e" }' \
    >"$fan/first.lesson"
  measure kit_check_fan "$RUNS" 1 -- "$KIT" check "$fan"
  ours=$(stat kit_check_fan 'f["wall_us"] / 1000')
  row 6 "lectern-kit check, 12 branches asking again" "$(num "sprintf(\"%.1f ms\", $ours)")" - - \
    "<= 100 ms" "$(verdict "$ours <= 100")"
  # Each slot runs the next three times, 8 deep, and the last stores a sequence entry: 6561
  # entries stored where the player holds 16, which check reports ("too many sequences",
  # status 1). The walk's memory stays that of any course.
  seq="$W/kit_seq"
  mkdir -p "$seq"
  cp "$src/config.lsn" "$seq/config.lsn"
  awk 'BEGIN { for (k = 0; k < 8; k++) printf ",smn [%d] ex [%d] ex [%d] ex [%d]\n", k, k + 1, k + 1, k + 1
               print ",smn [8] seq n"; print ",ex [0]"; print ",e" }' >"$seq/first.lesson"
  measure kit_check_seq "$RUNS" 1 -- "$KIT" check "$seq"
  ours=$(stat kit_check_seq 'f["maxrss_kb"] / 1024')
  ms=$(stat kit_check_seq 'f["wall_us"] / 1000')
  row 6 "lectern-kit check, ex 3 wide 8 deep storing seq" \
    "$(num "sprintf(\"%.1f MB, %.1f ms\", $ours, $ms)")" - - "<= 20 MB" "$(verdict "$ours <= 20")"
else
  row 6 "lectern-kit check" "not built yet" "-" "-" "-" "-"
fi
# lectern-kit watch on a copy of the demo's sources and tests: from an editor's save to
# the round's result line (pack, check and every test).
if "$KIT" watch --help >/dev/null 2>&1; then
  rm -rf "$W/watch_demo"
  cp -r "$ROOT/courses" "$W/watch_demo"
  set -- $("$TOOL" watch "$KIT" "$W/watch_demo" 21)
  row 6 "lectern-kit watch, demo: save to result (median; longest $2 ms)" "$1 ms" - - \
    "< 100 ms" "$(verdict "$1 < 100")"
fi
# lectern-kit lsp driven through its protocol (bench/lsp_drive): from an edit to its
# diagnostics, less the debounce, for the demo and for a lesson of the 10 MB course above;
# and the server's memory after a tenth of 10,000 edits and after all of them.
if "$KIT" lsp --help >/dev/null 2>&1; then
  rm -rf "$W/lsp_demo"
  mkdir -p "$W/lsp_demo"
  cp "$ROOT/courses/"*.lesson "$ROOT/courses/config.lsn" "$W/lsp_demo/"
  for target in "demo:$W/lsp_demo/capitals.lesson:20" "$mb MB course:$src/lesson050.lesson:200"; do
    label=${target%%:*}
    rest=${target#*:}
    file=${rest%:*}
    goal=${rest##*:}
    "$BUILD/bench/lsp_drive" "$KIT" "$file" 10000 >"$W/lsp.txt"
    set -- $(sed -n 's/^check_ms //p' "$W/lsp.txt")
    row 6 "lectern-kit lsp, $label: edit to diagnostic less debounce (median; longest $2 ms)" \
      "$1 ms" - - "<= $goal ms" "$(verdict "$2 <= $goal")"
    set -- $(sed -n 's/^rss_kb //p' "$W/lsp.txt")
    ratio_row 6 "lectern-kit lsp, $label, 10,000 edits: RSS" "%s KiB" "$2" \
      "%s KiB after 1,000" "$1" "%.2f" "flat (<= 1.1x)" "$2 <= 1.1 * $1"
  done
fi

# ---- 7. Hot paths ----
echo "bench: 7. hot paths"
"$MICRO" --benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_format=csv >"$W/micro.csv" 2>/dev/null
# The median aggregate of each benchmark, in nanoseconds.
micro() {
  awk -F, -v name="\"BM_$1_median\"" '$1 == name { print $4 }' "$W/micro.csv"
}
ref=$(micro reference_scan)
for b in next_token dispatch get_answer_branches get_answer_letters; do
  ours=$(micro "$b")
  case $b in
    next_token) label='next_token: every token of a line' ;;
    dispatch) label='run_command_line: a line of 11 commands' ;;
    get_answer_branches) label='"ga", 4 branches, wrong then right' ;;
    get_answer_letters) label='"ga", letter by letter, one rubout' ;;
  esac
  ratio_row 7 "$label" "%.0f ns" "$ours" "%.0f ns checksum" "$ref" "%.2f" "regression guard" -
done

# ---- 8. The browser build ----
echo "bench: 8. the browser build"
if sh "$ROOT/scripts/ensure-deps.sh" web && make -C "$ROOT" --no-print-directory web >/dev/null
then
  cmake --build "$BUILD" --target course >/dev/null
  node "$ROOT/bench/web.mjs" "$W" "$KIT" "$BUILD/courses/demo" "$W/wait_key" "$W/wait_d" \
    "$RUNS" >>"$TABLE"
else
  row 8 "the browser build" "not measured: make web failed or its tools are missing" - - - -
fi

# ---- 9. The class report ----
# 10,000 distinct demo records (bench/class_records.cpp: varied answers, pauses and stops),
# reported and verified in the same run, each through a shell so that the kit's argument
# list is the same; verify's lines go to /dev/null, the report's progress to the terminal.
echo "bench: 9. the class report"
for size in 1000 10000; do
  mkdir -p "$W/class$size"
  "$BUILD/bench/class_records" "$BUILD/courses/demo" "$W/class$size" "$size"
  measure "report$size" "$RUNS" 0 -- sh -c "exec '$KIT' report '$W/class$size'/*.record \
    --course '$BUILD/courses/demo' --out '$W/report$size'"
  measure "verify$size" "$RUNS" 0 -- sh -c "exec '$KIT' verify '$W/class$size'/*.record \
    --course '$BUILD/courses/demo' >/dev/null"
done
ours=$(stat report10000 'f["wall_us"] / 1000')
ref=$(stat verify10000 'f["wall_us"] / 1000')
ratio_row 9 "report, 10,000 records: wall" "%.0f ms" "$ours" "%.0f ms verify" "$ref" "%.2f" \
  "<= 1000 ms, <= 2x verify" "$ours <= 1000 && $ours <= 2 * $ref"
small=$(stat report1000 'f["maxrss_kb"]')
large=$(stat report10000 'f["maxrss_kb"]')
ratio_row 9 "report peak RSS, 10,000 vs 1,000 records" "%.0f KiB" "$large" "%.0f KiB" "$small" \
  "%.2f" "learners' rows only" -

# ---- the report ----
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
machine="$(nproc) CPUs, ${cpu:-unknown CPU}, $(uname -sr)"
when=$(date -u '+%Y-%m-%d %H:%M UTC')
commit=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)

echo
echo "lectern benchmarks: $machine; commit $commit; $when"
awk -F'|' '{ printf "%-2s %-44s %-22s %-28s %-9s %-24s %s\n", $1, $2, $3, $4, $5, $6, $7 }' \
  "$TABLE"

mkdir -p "$(dirname "$DOC")"
{
  echo "# Performance"
  echo
  echo "Written by \`make bench\` (bench/run.sh); do not edit by hand."
  echo
  echo "- Machine: $machine"
  echo "- Commit: $commit, measured $when"
  echo "- Each figure is the median of $RUNS runs ($LONG_RUNS for the two-second ones), measured"
  echo "  beside its reference program in the same run; the ratio is ours over the reference."
  echo
  echo "| # | Measure | Ours | Reference | Ratio | Goal | Met |"
  echo "|---|---|---|---|---|---|---|"
  awk -F'|' '{ printf "| %s | %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6, $7 }' \
    "$TABLE"
  if [ -f "$ROOT/bench/notes.md" ]; then
    echo
    cat "$ROOT/bench/notes.md"
  fi
} >"$DOC"
echo
echo "bench: wrote $DOC"
