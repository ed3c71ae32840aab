#!/bin/sh
# floors.sh: the floors of floors.txt. `names` lists them bottom up; `check` fails when a
# floor includes one it may not use, or names a floor above itself.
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
      uses=$(sed -n "s/^$floor:\(.*\)/\1/p" "$list")
      for use in $uses; do
        case " $seen " in
          *" $use "*) ;;
          *) echo "floors.txt: $floor uses $use, which does not stand below it"; bad=1 ;;
        esac
      done
      seen="$seen $floor"
      for file in $(find "$floor" -name "*.cpp" -o -name "*.h" | sort); do
        for inc in $(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file" | sort -u); do
          [ "$inc" = "$floor" ] && continue
          case " $uses " in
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
