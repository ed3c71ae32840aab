# test_terminal_keys.sh: the keys a learner types reach the answer as the player's keys:
# cursor, function and editing keys dropped whole (CSI, SS3 and Linux console forms), a
# lone Esc as 27, Ctrl-S and Ctrl-Q as keys, both erase characters as rubouts, a bracketed
# paste as its characters, non-ASCII ignored, Enter ending the answer.
. "$(dirname "$0")/lib.sh"

lesson "$WORK/first.lesson" <<'EOF'
Type the answer.
,smn [1] pm (12,0) wrong
,i "ab^[^S^Qcdpq" pm (12,0) right
,ga (10,0) [1]
,e
EOF
make_course "$WORK/c" 25 "$WORK/first.lesson"

cursor_at() { [ "$(tm display -p -t "$SESSION" '#{cursor_x},#{cursor_y}')" = "$1,10" ]; }
wait_cursor() { wait_until cursor_at "$1" || fail "the cursor is not at column $1 of row 10"; }

start_pane 80 25
play "$WORK/c"
wait_screen "Type the answer."
wait_cursor 0
keys -l a
keys Left Up F1 Home End PageUp F12 Insert Delete
keys -H 1b 5b 5b 41 # F1 on the Linux console
keys -l b
wait_cursor 2
keys Escape # a control key is not shown: the cursor steps over a cell
wait_cursor 3
keys C-s C-q
wait_cursor 5
keys -l z
keys BSpace
keys -l z
keys C-h
keys -l 'cé€d'
keys -H 1b 5b 32 30 30 7e 70 71 1b 5b 32 30 31 7e # "pq", pasted
wait_cursor 9
[ "$(rows 10 10)" = "ab   cdpq" ] || fail "the echo is '$(rows 10 10)'"
keys Enter
finished 0 '\nend of display\n'
[ "$(rows 12 12)" = "right" ] || fail "the answer was judged '$(rows 12 12)'"
exit 0
