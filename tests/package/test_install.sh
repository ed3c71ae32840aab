# test_install.sh: in a clean Debian 12 root, the package installs, its programs run (the
# demo course checked, and played on a terminal by name), and a purge leaves the root as it
# was. The root is made once by debootstrap (scripts/debian-root.sh); each run plays in a
# fresh copy of it in the build folder.
. "$(dirname "$0")/lib.sh"

[ "$(id -u)" = 0 ] || skip "installing in a clean Debian root needs root (debootstrap, chroot, mount)"
command -v debootstrap >/dev/null 2>&1 || fail "debootstrap is not installed"
command -v tmux >/dev/null 2>&1 || fail "tmux is not installed"

. "$SOURCE/scripts/debian-root.sh"
CACHE=$BUILD/debian-root
ROOT=$CACHE/work
SOCKET=lectern-package-$$
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

# The work root's /proc is unmounted before anything of it is removed.
release() {
  tm kill-server >/dev/null 2>&1
  if mountpoint -q "$ROOT/proc"; then umount "$ROOT/proc" || return 1; fi
}
trap 'release' EXIT
trap 'exit 1' INT TERM HUP

mkdir -p "$CACHE"
release || fail "cannot unmount $ROOT/proc"
debian_work_root "$ROOT" || fail "cannot make a copy of the clean root"
mount -t proc proc "$ROOT/proc" || fail "cannot mount /proc in the root"

inside() { chroot "$ROOT" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

# Every file and folder with its mode; files with size and time, so a change shows too, and
# links with their targets. dpkg's own records, locks and log are left out: dpkg is asked
# below whether it still knows the package.
snapshot() {
  (cd "$ROOT" && find . -xdev \( -path ./proc -o -path ./var/log/dpkg.log -o \
    -path './var/lib/dpkg/status*' -o -path ./var/lib/dpkg/available -o \
    -path './var/lib/dpkg/lock*' -o -path ./var/lib/dpkg/triggers \) -prune -o \
    \( -type d -printf 'd %m %p\n' -o -type f -printf 'f %m %s %T@ %p\n' -o \
    -printf '%y %m %l %p\n' \) | sort)
}
snapshot >"$CACHE/before.txt"

cp "$DEB" "$ROOT/tmp/lectern.deb"
inside dpkg -i /tmp/lectern.deb >"$CACHE/install.log" 2>&1 || {
  cat "$CACHE/install.log"
  fail "dpkg -i failed in the clean root"
}
rm "$ROOT/tmp/lectern.deb"
cat "$CACHE/install.log"

# Both programs run with the libraries of a plain Debian 12, and tell the package's version.
upstream=${VERSION%-*}
for program in lectern lectern-kit; do
  got=$(inside $program --version) || fail "$program --version failed"
  [ "$got" = "$program $upstream" ] || fail "$program --version says '$got'"
done
got=$(inside lectern-kit check --strict /usr/share/lectern/courses/demo 2>&1) ||
  fail "lectern-kit check on the installed demo: $got"
echo "lectern-kit check: $got"
# The installed kit makes a browser site of the installed demo from the installed site files.
got=$(inside lectern-kit web /usr/share/lectern/courses/demo --out /tmp/site 2>&1) ||
  fail "lectern-kit web on the installed demo: $got"
for file in index.html lectern-core.js xterm.js course.js; do
  [ -s "$ROOT/tmp/site/$file" ] || fail "lectern-kit web made no $file: $got"
done
rm -r "$ROOT/tmp/site"

# The installed kit finds the demo by name and starts the installed player there: its title
# page shows, N leaves it, and the player's closing message follows.
tm new-session -d -x 80 -y 25 "chroot '$ROOT' env -i PATH=/usr/bin:/bin TERM=xterm LANG=C.UTF-8 \
  sh -c 'cd / && lectern-kit play demo; echo status \$?; sleep 60'" ||
  fail "tmux cannot start a server here"
screen_has() { tm capture-pane -p | grep -qF -- "$1"; }
wait_screen() {
  i=0
  until screen_has "$1"; do
    i=$((i + 1))
    [ $i -le 400 ] || fail "the pane never showed '$1': $(tm capture-pane -p)"
    sleep 0.025
  done
}
wait_screen "W O R L D   G E O G R A P H Y"
wait_screen "Press Y to begin"
tm send-keys N
wait_screen "end of display"
wait_screen "status 0"
tm kill-server

inside dpkg --purge lectern >"$CACHE/purge.log" 2>&1 || {
  cat "$CACHE/purge.log"
  fail "dpkg --purge failed"
}
cat "$CACHE/purge.log"
inside dpkg-query -W lectern >/dev/null 2>&1 && fail "dpkg still knows lectern after the purge"
release || fail "cannot unmount $ROOT/proc"
snapshot >"$CACHE/after.txt"
diff "$CACHE/before.txt" "$CACHE/after.txt" >"$CACHE/left.txt" || {
  cat "$CACHE/left.txt"
  fail "the purge left the root changed"
}
echo "installed, ran and purged in a clean Debian 12 root, which is as it was"
exit 0
