#!/bin/sh
# floors.sh: the floors of floors.txt. `names` lists them bottom up; `check` fails when a
# floor includes one it may not use (its main.cpp may also use those after a "|"), names
# a floor above itself, or holds an include loop: file pairs (NAME.h with NAME.cpp) that
# reach each other through their includes. A file beside the floors of a folder (kit/)
# stands in none, which it reports too.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
list="$root/floors.txt"
names() { sed -n 's/^\([a-z_/]*\):.*/\1/p' "$list"; }
case "${1:-check}" in
  names) names ;;
  check)
    cd "$root"
    bad=0
    seen=""
    for floor in $(names); do
      # After a "|" stand the floors that only the floor's program (its main.cpp) uses.
      line=$(sed -n "s|^$floor:\(.*\)|\1|p" "$list")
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
        # An include names its floor by its folder: "kit/formats/diagnostic.h" kit/formats.
        for inc in $(sed -n 's/^#include "\([a-z_/]*\)\/[^/]*".*/\1/p' "$file" | sort -u); do
          [ "$inc" = "$floor" ] && continue
          case " $may " in
            *" $inc "*) ;;
            *) echo "$file: includes $inc/, which $floor may not use"; bad=1 ;;
          esac
        done
      done
    done
    # A folder of floors (kit/) holds its files in them, never beside them.
    for parent in $(names | sed -n 's|/.*||p' | sort -u); do
      for file in $(find "$parent" -maxdepth 1 -name "*.cpp" -o -maxdepth 1 -name "*.h"); do
        echo "$file: stands in no floor; its place is in one of $parent/'s"
        bad=1
      done
    done
    # Each include between two file pairs as "FROM TO"; tsort finds any loop among them.
    edges=$(for floor in $(names); do
      for file in $(find "$floor" -maxdepth 1 -name "*.cpp" -o -maxdepth 1 -name "*.h"); do
        sed -n "s|^#include \"\([a-z_/]*\)\.h\".*|${file%.*} \1|p" "$file"
      done
    done | awk '$1 != $2')
    if ! loops=$(echo "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
      echo "floors: an include loop:"
      echo "$loops" | sed -n 's/^tsort: //p' | grep -v 'input contains a loop'
      bad=1
    fi
    [ "$bad" -eq 0 ] && echo "floors: every include points down, in no loop"
    exit "$bad"
    ;;
esac
