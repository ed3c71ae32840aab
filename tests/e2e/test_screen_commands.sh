# test_screen_commands.sh: "pm" with positions, "ers", "ps", "ete", "ms", "d" and "e" on the
# real terminal, compared with the screen they must leave.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF_LESSON'
First line
,pm (2,5) Hello there
,pm (4,0) XXXXXXXXXX
,ers (4,2) [3]
,ps (6,0)
AAAAAAAAAA
BBBBBBBBBB
,ete (7,5)
,ps (22,0)
Near the bottom
,ms
After ms
,d [20]
,e
EOF_LESSON
make_course "$WORK/c" 25 "$WORK/first.lesson"

# "ms" scrolled everything up two rows, so "First line" is gone.
{
  echo "     Hello there"
  echo
  echo "XX   XXXXX"
  echo
  echo "AAAAAAAAAA"
  echo "BBBBB"
  i=6
  while [ $i -lt 20 ]; do echo; i=$((i + 1)); done
  echo "Near the bottom"
  echo "After ms"
} >"$WORK/expected_rows"

start_pane 80 25
play "$WORK/c"
finished 0 '\nend of display\n'
rows 0 21 >"$WORK/got"
cmp -s "$WORK/got" "$WORK/expected_rows" || fail "screen differs: $(diff "$WORK/expected_rows" "$WORK/got")"
exit 0
