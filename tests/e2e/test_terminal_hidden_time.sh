# test_terminal_hidden_time.sh: time the learner cannot see does not count: a 5 s timeout
# stands still while the player is stopped (Ctrl-Z, then fg 8 s later) and while the
# too-small notice hides the question, and runs out about 5 s of visible time after the
# question was first shown.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF_LESSON'
A question with a timeout of 5 seconds:
,sa "k" ton [11] late
,ga (5,0)
,e
EOF_LESSON
lesson "$WORK/late.lesson" <<'EOF_LESSON'
,n
Timed out.
,e
EOF_LESSON
make_course "$WORK/c" 25 "$WORK/first.lesson" "$WORK/late.lesson"

now() { date +%s.%N; }
# seconds_since T: the seconds from T to now, to a tenth.
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
between() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }

# hidden_for WAY: hides the question 1 s after it shows, for 8 s, by WAY; then checks that
# the question is still asked and times out about 4 s after it shows again.
hidden_for() {
  CASE=$1
  play "$WORK/c"
  wait_screen "timeout of 5 seconds"
  shown=$(now)
  sleep 1
  if [ "$1" = stop ]; then
    keys C-z
    wait_screen "Stopped"
    sleep 8
    type_line "fg"
  else
    tm resize-window -t "$SESSION" -x 60 -y 20
    wait_screen "60 x 20"
    sleep 8
    tm resize-window -t "$SESSION" -x 80 -y 25
  fi
  wait_screen "timeout of 5 seconds"
  back=$(now)
  screen_lacks "Timed out" || fail "the timeout ran out while the question was hidden"
  wait_screen "Timed out."
  visible=$(seconds_since "$back")
  total=$(seconds_since "$shown")
  echo "$CASE: timed out $visible s after shown again, $total s after first shown"
  between "$visible" 3 6 || fail "timed out $visible s after the question showed again, not about 4"
  between "$total" 12 16 || fail "timed out $total s after the question first showed, not about 13"
  finished 0 '\nend of display\n'
}

start_pane 80 25
hidden_for stop
hidden_for notice
exit 0
