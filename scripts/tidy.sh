#!/bin/sh
# tidy.sh: clang-tidy (bugprone, cert, performance) and cppcheck over the player and the kit,
# with BUILD_DIR's compile_commands.json. Prints every finding; fails on any that is not in
# scripts/tidy-accepted.txt. Usage: sh scripts/tidy.sh BUILD_DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: sh scripts/tidy.sh BUILD_DIR}" && pwd)
# Says what to install and stops when a tool is missing: only make deps installs.
sh "$root/scripts/ensure-deps.sh" --check tidy
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json" >&2; exit 1; }
cd "$root"
report=$(mktemp)
trap 'rm -f "$report" "$report.all"' EXIT

# web/main.cpp is built by Emscripten alone (make web), so it has no native compile command.
files=$(for floor in $(sh scripts/floors.sh names); do git ls-files "$floor/*.cpp"; done |
  grep -vx 'web/main.cpp')
# The headers of every floor, where a checked file includes them.
filter="$(echo "$root" | sed 's/[.]/\\./g')/($(sh scripts/floors.sh names | paste -sd '|' -))/"
# shellcheck disable=SC2086
printf '%s\n' $files | xargs -P "${TIDY_JOBS:-$(nproc)}" -n 1 clang-tidy -p "$build" --quiet \
  --config-file="$root/scripts/tidy.clang-tidy" --header-filter="$filter" 2>/dev/null |
  grep -E '^/.*: (warning|error): .*\[[a-z0-9.,-]+\]$' | sort -u >"$report.all" || true
# shellcheck disable=SC2086
cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ --quiet \
  -I "$root" '-D__attribute__(x)=' --inline-suppr \
  --template='{file}:{line}:{column}: warning: {message} [{id}]' $files 2>&1 |
  grep -E ': warning: .*\[[A-Za-z0-9]+\]$' | sort -u >>"$report.all" || true

# Each finding as "FILE CHECK", kept unless it is one of the accepted ones.
fresh=0
while IFS= read -r line; do
  file=${line%%:*}
  file=${file#"$root"/}
  check=$(echo "$line" | sed -E 's/.*\[([A-Za-z0-9.-]+)[],].*/\1/')
  if grep -qx "$file $check" scripts/tidy-accepted.txt; then
    echo "accepted: $file: $line" | sed "s|$root/||g" >>"$report"
  else
    echo "$line" | sed "s|$root/||g"
    fresh=$((fresh + 1))
  fi
done <"$report.all"
echo "tidy: $(wc -l <"$report") accepted finding(s) (docs/tidy.md), $fresh new"
[ "$fresh" -eq 0 ]
