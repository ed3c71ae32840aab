#!/bin/sh
# run-tests.sh: make test's two runs of ctest, the AddressSanitizer build's every test and
# the UndefinedBehaviorSanitizer build's unit and kit tests, both run whatever the first
# gives; then one line for both, "tests: N passed, N failed, N skipped", and a status that
# fails when either run does. Usage: sh scripts/run-tests.sh JOBS ASAN_BUILD UBSAN_BUILD
set -u
jobs=$1
asan=$2
ubsan=$3
log=$(mktemp "${TMPDIR:-/tmp}/lectern-ctest.XXXXXX") || exit 1
trap 'rm -f "$log" "$log.status"' EXIT

# run BUILD [CTEST_ARGS...]: ctest in BUILD, shown as it goes; adds its counts.
passed=0
failed=0
skipped=0
bad=0
run() {
  build=$1
  shift
  { (cd "$build" && ctest --output-on-failure -j "$jobs" "$@"); echo $? >"$log.status"; } |
    tee "$log"
  [ "$(cat "$log.status")" = 0 ] || bad=1
  # "100% tests passed, 0 tests failed out of 812"; the skipped ones are among the passed.
  counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\)$/\1 \2/p' "$log")
  if [ -z "$counts" ]; then
    echo "run-tests: ctest in $build gave no summary"
    bad=1
    failed=$((failed + 1))
    return
  fi
  set -- $counts
  not_run=$(grep -cE '^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled)\)$' "$log")
  failed=$((failed + $1))
  skipped=$((skipped + not_run))
  passed=$((passed + $2 - $1 - not_run))
}
run "$asan"
run "$ubsan" -E '^(e2e|web)[.]'
echo "tests: $passed passed, $failed failed, $skipped skipped"
exit $bad
