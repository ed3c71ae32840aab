# shellcheck shell=sh
# lib.sh: the helpers of the benchmark suite, sourced by bench/run.sh. They use the
# variables run.sh sets: W (the work directory), TABLE, PTY and TOOL.

# median: the median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 }
    END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2];
          else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# measure NAME N EXPECTED_STATUS PTY_RUN_ARGS...: runs pty_run N times, keeping its report
# lines in W/NAME.runs; a run that ends with another status stops the suite.
measure() {
  name=$1 n=$2 want=$3
  shift 3
  : >"$W/$name.runs"
  k=0
  while [ "$k" -lt "$n" ]; do
    line=$("$PTY" "$@")
    status=$(printf '%s\n' "$line" | sed -n 's/.* status=\([0-9]*\).*/\1/p')
    if [ "$status" != "$want" ]; then
      echo "bench: $name ended with status $status, not $want: $line" >&2
      exit 1
    fi
    printf '%s\n' "$line" >>"$W/$name.runs"
    k=$((k + 1))
  done
}

# stat NAME AWK_EXPR: the median over the runs of NAME of an expression of their fields,
# which it sees as f["wall_us"], f["cpu_us"], f["mark0_us"] ...
stat() {
  awk '{ split("", f); for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
         print '"$2"' }' "$W/$1.runs" | median
}

# writes_of FILE: the write calls in an strace -c summary.
writes_of() {
  awk '$NF == "write" || $NF == "writev" || $NF == "pwrite64" { s += $4 } END { print s + 0 }' "$1"
}

# row ITEM MEASURE OURS REFERENCE RATIO GOAL MET: one line of the table, as given.
row() {
  printf '%s|%s|%s|%s|%s|%s|%s\n' "$@" >>"$TABLE"
}

# ratio_row ITEM MEASURE OURS_FORMAT OURS REF_FORMAT REF RATIO_FORMAT GOAL MET_IF: the line
# of a figure measured beside its reference program. OURS and REF are numbers, each shown
# with its awk printf format; the ratio is OURS / REF; the goal is met ("yes", else "NO")
# when the awk condition MET_IF holds, and "-" stands for a figure without a goal.
ratio_row() {
  met=-
  [ "$9" = - ] || met=$(verdict "$9")
  row "$1" "$2" "$(num "sprintf(\"$3\", $4)")" "$(num "sprintf(\"$5\", $6)")" \
    "$(num "sprintf(\"$7\", $4 / $6)")" "$8" "$met"
}

# num EXPR: an awk expression, evaluated.
num() {
  awk "BEGIN { print $1 }"
}

# verdict COND: "yes" when the awk condition holds, else "NO".
verdict() {
  awk "BEGIN { print (($1) ? \"yes\" : \"NO\") }"
}

# course DIR ROWS CALIBRATION: a course directory with its config.lsn; lessons are added
# with lesson.
course() {
  mkdir -p "$1"
  "$TOOL" config "$2" "$3" >"$1/config.lsn"
}

# lesson DIR NAME: stores the lesson text on standard input as DIR/NAME.x.
lesson() {
  "$TOOL" scramble >"$1/$2.x"
}

# text_lesson LINES WAITS: a lesson of LINES text lines with clears, cursor positions and
# blanking among them, and WAITS one-unit delays spread through it; it ends with "e".
text_lesson() {
  awk -v n="$1" -v waits="$2" 'BEGIN {
    every = waits > 0 ? int(n / waits) : 0
    for (i = 1; i <= n; i++) {
      if (i % 40 == 1) print ",n"
      else if (i % 9 == 0) printf ",ps (%d,%d)\n", i % 20 + 2, i % 30
      else if (i % 23 == 0) printf ",ers (%d,%d) [%d]\n", i % 24, i % 50, 10 + i % 30
      else if (i % 97 == 0) printf ",ete (%d,0)\n", 12 + i % 12
      if (every > 0 && i % every == 0) print ",d [0]"
      printf "Line %d of the lesson: the quick brown fox jumps over the lazy dog %d.\n", i, i % 7
    }
    print ",e"
  }'
}

# question_lesson QUESTIONS: blocks of text, a hint in a message slot, four branches and a
# question; the answers are in question_keys. Ends with "e".
question_lesson() {
  awk -v n="$1" 'BEGIN {
    print ",map smn [1] pm (20,0) Not quite: try again."
    for (q = 1; q <= n; q++) {
      if (q % 3 == 1) print ",n"
      printf "Question %d: what is the capital of France? Type it and press Enter.\n", q
      print "Paris, Lyon, Berlin and Rome are some of the cities of Europe."
      print ",i \"LONDON\" pm (20,0) No, that is England."
      print ",i \"BERLIN\" pm (20,0) No, that is Germany."
      print ",i \"ROME\" pm (20,0) No, that is Italy."
      print ",i \"PARIS\" pm (20,0) Right: Paris."
      print ",ga (10,0) [1]"
    }
    print ",e"
  }'
}

# question_keys QUESTIONS: one wrong and one right answer to each question.
question_keys() {
  awk -v n="$1" 'BEGIN { for (q = 1; q <= n; q++) print "lyon\\nparis\\n" }'
}
