#!/bin/sh
# floors.sh: the floors of floors.txt. `names` lists them bottom up; `check` fails when a
# floor includes one it may not use (its main.cpp may also use those after a "|"), or names
# a floor above itself.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
list="$root/floors.txt"
names() { sed -n 's/^\([a-z_]*\):.*/\1/p' "$list"; }
case "${1:-check}" in
  names) names ;;
  check)
    cd "$root"
    bad=0
    seen=""
    for floor in $(names); do
      # After a "|" stand the floors that only the floor's program (its main.cpp) uses.
      line=$(sed -n "s/^$floor:\(.*\)/\1/p" "$list")
      uses=${line%%|*}
      all=$(echo "$line" | tr '|' ' ')
      for use in $all; do
        case " $seen " in
          *" $use "*) ;;
          *) echo "floors.txt: $floor uses $use, which does not stand below it"; bad=1 ;;
        esac
      done
      seen="$seen $floor"
      for file in $(find "$floor" -name "*.cpp" -o -name "*.h" | sort); do
        may=$uses
        [ "${file##*/}" = main.cpp ] && may=$all
        for inc in $(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file" | sort -u); do
          [ "$inc" = "$floor" ] && continue
          case " $may " in
            *" $inc "*) ;;
            *) echo "$file: includes $inc/, which $floor may not use"; bad=1 ;;
          esac
        done
      done
    done
    [ "$bad" -eq 0 ] && echo "floors: every include points down"
    exit "$bad"
    ;;
esac
