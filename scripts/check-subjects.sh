#!/bin/sh
# check-subjects.sh: fails when a commit made after SINCE (default bf209ad, the first commit
# checked) up to HEAD has a subject of more than 72 characters; the older history stays as
# it is. Usage: sh scripts/check-subjects.sh [SINCE]
set -eu
since=${1:-bf209ad}
cd "$(dirname "$0")/.."
git rev-parse -q --verify "$since^{commit}" >/dev/null ||
  { echo "check-subjects: no commit $since here (a shallow clone?)" >&2; exit 1; }
export LC_ALL=C.UTF-8
long=0
git log --format='%H %s' "$since..HEAD" >"${TMPDIR:-/tmp}/lectern-subjects.$$"
while IFS= read -r line; do
  subject=${line#* }
  length=$(printf '%s' "$subject" | wc -m)
  if [ "$length" -gt 72 ]; then
    echo "check-subjects: $(echo "${line%% *}" | cut -c1-7): a subject of $length characters (at most 72): $subject"
    long=$((long + 1))
  fi
done <"${TMPDIR:-/tmp}/lectern-subjects.$$"
rm -f "${TMPDIR:-/tmp}/lectern-subjects.$$"
[ $long = 0 ] || exit 1
echo "check-subjects: every subject since $since is at most 72 characters"
