# test_terminal_screen.sh: text, glyphs and the wrap on the bottom row, in an 80 x 25 pane
# and in a taller one, whose rows below the player's start blank and stay so while the
# lesson scrolls; "e" leaves the terminal as it was found.
. "$(dirname "$0")/lib.sh"

digits=01234567890123456789012345678901234567890123456789012345678901234567890123456789
lesson "$WORK/first.lesson" <<EOF
Line one, soon scrolled away.
Glyphs: ^A^B^C and ^@, tab\x09here.
,ps (24,0)
${digits}X\\
,sa "k"
,ga
,e
EOF
make_course "$WORK/c" 25 "$WORK/first.lesson"

# What the player's 25 rows hold once the line on the bottom row has wrapped and scrolled.
{
  echo "Glyphs: ☺☻♥ and ⌂, tab○here."
  i=0
  while [ $i -lt 22 ]; do echo; i=$((i + 1)); done
  echo "$digits"
  echo "X"
} >"$WORK/expected_rows"

# an 80 x 25 pane, ended by the lesson's "e"
start_pane 80 25
play "$WORK/c"
wait_rows "$WORK/expected_rows" 0 24
keys k
finished 0 '\nend of display\n'
tm kill-session -t "$SESSION"

# an 80 x 30 pane full of the shell's text: it is cleared, and scrolling leaves the rows
# below the player's alone
start_pane 80 30
PRE="printf '\\033[H\\033[2J'; i=0; while [ \$i -lt 29 ]; do echo row \$i; i=\$((i+1)); done; printf 'row 29'"
play "$WORK/c"
wait_rows "$WORK/expected_rows" 0 24
[ -z "$(rows 25 29 | tr -d '\n')" ] || fail "the rows below the player's are not blank"
keys k
finished 0 '\nend of display\n'
exit 0
