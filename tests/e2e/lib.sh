# lib.sh: shared helpers of the end-to-end tests: a private tmux server, courses, polling.
# Sourced by test_*.sh, which are run as `sh test_x.sh BUILD_DIR`: exit 0 pass, 1 fail,
# 77 skipped.

BUILD=$(cd "${1:?usage: sh $0 BUILD_DIR}" && pwd) || exit 1
LECTERN=$BUILD/lectern
KIT=$BUILD/lectern-kit
SOCKET=lectern-$$
SESSION=t
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lectern-e2e.XXXXXX") || exit 1
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE TMUX
# No leak check in the sanitizer build of the player here: it stops the process with a
# SIGSTOP under ptrace, and a SIGCONT that the kernel sends the player's process group just
# then (a hang-up, an orphaned process group) discards that SIGSTOP, so the check waits for
# it for ever and the player spins at full speed. The unit tests check the same code for
# leaks in-process.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

skip() {
  echo "SKIP: $*"
  exit 77
}

# Fails the test, showing the pane as it is.
fail() {
  echo "FAIL: ${CASE:+$CASE: }$*"
  if [ -n "${PANE_UP:-}" ]; then
    echo "--- the pane:"
    screen | sed 's/^/|/'
  fi
  exit 1
}

tm() { tmux -u -L "$SOCKET" -f /dev/null "$@"; }

# Ends every process the test started that is still running: the players (and anything
# else) whose working directory lies in WORK, whatever became of their terminal.
end_leftovers() {
  for proc in /proc/[0-9]*; do
    case $(readlink "$proc/cwd" 2>/dev/null) in
    "$WORK" | "$WORK"/*) kill -KILL "${proc#/proc/}" 2>/dev/null ;;
    esac
  done
}

cleanup() {
  kill -TERM "$WATCHDOG" 2>/dev/null
  tm kill-server >/dev/null 2>&1
  end_leftovers
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A time limit, under ctest's: past E2E_LIMIT seconds (default 100) the test fails: what it
# waits for is ended, and then its cleanup ends the rest. The watchdog looks each second
# whether the test still runs, so it never outlives it by more than that.
(
  waited=0
  while [ "$waited" -lt "${E2E_LIMIT:-100}" ]; do
    sleep 1
    kill -0 $$ 2>/dev/null || exit 0
    waited=$((waited + 1))
  done
  echo "FAIL: the test ran past ${E2E_LIMIT:-100} s"
  kill -TERM $$
  self=$(sh -c 'echo $PPID')
  for child in $(ps -o pid= --ppid $$); do
    [ "$child" = "$self" ] || kill -TERM "$child" 2>/dev/null
  done
) &
WATCHDOG=$!

# As root make test installs tmux: missing there, it is a failure.
if ! command -v tmux >/dev/null 2>&1; then
  [ "$(id -u)" = 0 ] && fail "tmux is not installed, though make test installs it as root"
  skip "tmux is not installed"
fi
[ -x "$LECTERN" ] || fail "no player at $LECTERN"
[ -x "$KIT" ] || fail "no kit at $KIT"

# make_course DIR ROWS LESSON...: a course of lesson sources (first.lesson must be among
# them) and a config.lsn of ROWS rows with 10 ms delay units.
make_course() {
  dir=$1
  rows=$2
  shift 2
  mkdir -p "$dir"
  printf "\\$(printf %03o "$rows")\\0\\0\\372\\0\\0\\0\\0\\0" >"$dir/config.lsn"
  "$KIT" pack -o "$dir" "$@" >"$WORK/pack.log" 2>&1 || {
    cat "$WORK/pack.log"
    fail "lectern-kit pack failed"
  }
}

# lesson FILE: writes the lesson source from standard input.
lesson() { cat >"$1"; }

# start_pane COLS ROWS: a new pane running an interactive sh (job control, no line editor
# to hide a broken terminal), ready at its prompt.
start_pane() {
  # A server that fails to start on a busy machine gets two more tries before the test is
  # skipped.
  tries=0
  until tm new-session -d -s "$SESSION" -x "$1" -y "$2" \
    "env -u ENV PS1='$ ' HOME='$WORK' sh -i" 2>"$WORK/tmux.err"; do
    tries=$((tries + 1))
    [ $tries -lt 3 ] || skip "tmux cannot start a server here: $(cat "$WORK/tmux.err")"
    tm kill-server >/dev/null 2>&1
    sleep 0.2
  done
  tm set -g status off >/dev/null
  tm resize-window -t "$SESSION" -x "$1" -y "$2" >/dev/null 2>&1
  PANE_UP=1
  wait_screen '$'
}

screen() { tm capture-pane -p -t "$SESSION"; }

# wait_until CONDITION...: polls the command until it succeeds, for at most thirty seconds
# of sleeping (a loaded machine, with every test running at once, can be slow to answer).
wait_until() {
  i=0
  until "$@"; do
    i=$((i + 1))
    [ $i -le 1200 ] || return 1
    sleep 0.025
  done
}

screen_has() { screen | grep -qF -- "$1"; }
screen_lacks() { ! screen_has "$1"; }

# wait_screen TEXT: waits until the pane shows TEXT somewhere.
wait_screen() { wait_until screen_has "$1" || fail "the pane never showed: $1"; }

# type_line TEXT: types a command line into the pane's shell.
type_line() { tm send-keys -t "$SESSION" -l "$1" && tm send-keys -t "$SESSION" Enter; }

keys() { tm send-keys -t "$SESSION" "$@"; }

# play DIR: starts the player in DIR from the pane's shell, recording the terminal
# settings before and after, its standard output and its exit status. Optional: PRE, a
# command run first; ENVS, assignments for the player's environment; OUT, the redirection
# of its standard output (the default keeps it in $WORK/out). The player runs inside one
# job with the recording shell, so a stop and fg leave the record whole; that shell
# traps the signal keys and the hang-up only to outlive them (the player still gets them).
play() {
  rm -f "$WORK/before" "$WORK/after" "$WORK/status" "$WORK/out" "$WORK/done"
  cat >"$WORK/run.sh" <<EOF_RUN
trap : INT QUIT HUP
cd '$1' || exit 1
stty -g >'$WORK/before'
${PRE:-}
${ENVS:-} '$LECTERN' ${OUT:-">'$WORK/out'"}
echo \$? >'$WORK/status'
stty -g >'$WORK/after'
: >'$WORK/done'
EOF_RUN
  type_line "sh '$WORK/run.sh'"
}

player_pid() { pgrep -t "$(tm display -p -t "$SESSION" '#{pane_tty}' | sed 's|^/dev/||')" -x lectern; }

# wait_player: waits until the player runs, leaving its pid in PID.
wait_player() {
  wait_until player_pid >/dev/null || fail "the player did not start"
  PID=$(player_pid)
}

# finished STATUS OUTPUT: waits for the player to end and checks its exit status, its
# standard output (printf notation) and that the terminal settings are as before.
finished() {
  wait_until test -f "$WORK/done" || fail "the player did not end"
  got=$(cat "$WORK/status")
  [ "$got" = "$1" ] || fail "exit status $got, expected $1"
  if [ $# -ge 2 ]; then
    printf "$2" >"$WORK/expected"
    cmp -s "$WORK/out" "$WORK/expected" ||
      fail "standard output was '$(od -c "$WORK/out" | head -3)', expected '$2'"
  fi
  cmp -s "$WORK/before" "$WORK/after" ||
    fail "terminal settings changed: $(cat "$WORK/before") -> $(cat "$WORK/after")"
}

# rows FIRST LAST: lines FIRST to LAST (from 0) of the pane.
rows() { screen | sed -n "$(($1 + 1)),$(($2 + 1))p"; }

rows_are() {
  rows "$2" "$3" >"$WORK/got"
  cmp -s "$WORK/got" "$1"
}

# wait_rows FILE FIRST LAST: waits until lines FIRST to LAST of the pane are FILE's lines.
wait_rows() {
  wait_until rows_are "$@" || fail "rows $2 to $3 differ: $(diff "$1" "$WORK/got")"
}
