#!/bin/sh
# test-fresh.sh: the README's first commands on a fresh machine. In a fresh copy of the clean
# Debian 12 root (scripts/debian-root.sh) with only make, g++ and git added, as root and with
# no terminal, a clone of this repository's HEAD runs `make test`, then `make run`, which
# builds both demos and ends with the player's "can't open terminal", status 1. Prints the
# time of each step and the packages that `make test` installed, also kept in
# build-fresh/summary.txt. Needs root (debootstrap, chroot, mount). JOBS is passed on.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" = 0 ] || { echo "test-fresh: needs root (debootstrap, chroot, mount)" >&2; exit 1; }
command -v debootstrap >/dev/null 2>&1 ||
  { echo "test-fresh: debootstrap is not installed (make deps DEPS=fresh)" >&2; exit 1; }
. "$src/scripts/debian-root.sh"
out=$src/build-fresh
mkdir -p "$out"
summary=$out/summary.txt
: >"$summary"
# apt's downloaded archives outlive the run (nothing installed does): the last run's set.
archives=$LECTERN_ROOT_CACHE/apt-archives
mkdir -p "$archives"
work=$(mktemp -d "$LECTERN_ROOT_CACHE/fresh.XXXXXX")
ROOT=$work/root

say() { echo "test-fresh: $*" | tee -a "$summary"; }
fail() {
  say "FAIL: $*"
  exit 1
}

# The processes left in the root are ended, then its mounts are taken away, before
# anything of it is removed.
release() {
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$ROOT" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
  done
  sleep 0.2
  for mount in dev/shm dev/pts proc; do
    if mountpoint -q "$ROOT/$mount"; then umount "$ROOT/$mount" || umount -l "$ROOT/$mount"; fi
  done
}
keep_archives() {
  [ -d "$ROOT/var/cache/apt/archives" ] || return 0
  (
    flock 9
    find "$archives" -maxdepth 1 -name '*.deb' -delete
    find "$ROOT/var/cache/apt/archives" -maxdepth 1 -name '*.deb' \
      -exec cp -l -t "$archives" {} + 2>/dev/null ||
      find "$ROOT/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -t "$archives" {} +
  ) 9>"$archives.lock"
}
finish() {
  status=$?
  release
  keep_archives
  rm -rf --one-file-system "$work"
  exit $status
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

now() { date +%s; }
started=$(now)
step_start=$started
step_done() {
  t=$(now)
  say "$1: $((t - step_start)) s"
  step_start=$t
}

debian_work_root "$ROOT" || fail "cannot make a copy of the clean root"
step_done "a fresh copy of the clean root"

# Only these mounts: a proc filesystem, a devpts of its own, a shared-memory tmpfs.
mount -t proc proc "$ROOT/proc"
mkdir -p "$ROOT/dev/pts" "$ROOT/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$ROOT/dev/pts"
rm -f "$ROOT/dev/ptmx" && ln -s pts/ptmx "$ROOT/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$ROOT/dev/shm"

# Only these files from here: the resolver's configuration, the Debian apt sources and
# apt's proxy setting, the certificate authorities (the registries may be reached through a
# proxy that signs with an authority of its own) and npm's registry and proxy settings.
cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf"
debian_sources=""
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] && grep -qE 'debian-archive-keyring|/debian(-security)?/?([[:space:]]|$)' "$file" &&
    debian_sources="$debian_sources $file"
done
if [ -n "$debian_sources" ]; then
  rm -f "$ROOT/etc/apt/sources.list" "$ROOT"/etc/apt/sources.list.d/*
  for file in $debian_sources; do cp "$file" "$ROOT$file"; done
fi
apt-config dump | grep -E '^Acquire::[a-z]+::Proxy' >"$ROOT/etc/apt/apt.conf.d/01proxy" || true
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$ROOT/usr/local/share/ca-certificates"
  cp -a /usr/local/share/ca-certificates/. "$ROOT/usr/local/share/ca-certificates/"
fi
if [ -f /etc/ssl/certs/ca-certificates.crt ]; then
  mkdir -p "$ROOT/etc/ssl/certs"
  cp -L /etc/ssl/certs/ca-certificates.crt "$ROOT/etc/ssl/certs/"
fi
if command -v npm >/dev/null 2>&1; then
  for key in registry proxy https-proxy noproxy strict-ssl cafile; do
    value=$(npm config get "$key" 2>/dev/null) || continue
    case "$value" in "" | null | undefined) continue ;; esac
    # No credentials: a user and password in an address are left out.
    echo "$key=$value" | sed -E 's#://[^/@]*@#://#'
    [ "$key" = cafile ] && [ -f "$value" ] && [ ! -f "$ROOT$value" ] &&
      mkdir -p "$ROOT$(dirname "$value")" && cp -L "$value" "$ROOT$value"
  done >"$ROOT/root/.npmrc"
fi
find "$archives" -maxdepth 1 -name '*.deb' -exec cp -l -t "$ROOT/var/cache/apt/archives" {} + \
  2>/dev/null || find "$archives" -maxdepth 1 -name '*.deb' -exec cp -t "$ROOT/var/cache/apt/archives" {} +

# As root, with no terminal (a session of its own, nothing on standard input).
proxies=""
for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
  eval "value=\${$name:-}"
  [ -n "$value" ] && proxies="$proxies $name=$value"
done
inside() {
  # shellcheck disable=SC2086
  setsid -w chroot "$ROOT" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 ${JOBS:+JOBS=$JOBS} $proxies "$@" </dev/null
}

inside sh -c 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q make g++ git' \
  >"$out/base.log" 2>&1 || { tail -30 "$out/base.log"; fail "cannot add make, g++ and git"; }
step_done "make, g++ and git added"

git -C "$src" bundle create "$ROOT/root/lectern.bundle" HEAD 2>"$out/bundle.log" ||
  fail "cannot bundle HEAD: $(cat "$out/bundle.log")"
inside git -c advice.detachedHead=false clone -q /root/lectern.bundle /root/lectern ||
  fail "cannot clone HEAD in the root"
inside dpkg-query -W -f '${Package}\n' | sort >"$out/packages-before.txt"

# The README's `make test`, every line shown.
rm -f "$out/make-test.status"
{
  tested=0
  inside sh -c 'cd /root/lectern && make test ${JOBS:+JOBS=$JOBS}' 2>&1 || tested=$?
  echo $tested >"$out/make-test.status"
} | tee "$out/make-test.log"
tested=$(tail -1 "$out/make-test.log")
step_done "make test"
inside dpkg-query -W -f '${Package}\n' | sort >"$out/packages-after.txt"
installed=$(comm -13 "$out/packages-before.txt" "$out/packages-after.txt")
say "make test installed $(echo "$installed" | grep -c .) packages: $(echo "$installed" | tr '\n' ' ')"
[ "$(cat "$out/make-test.status" 2>/dev/null)" = 0 ] || fail "make test failed: $tested"
case "$tested" in
  "tests: "*" passed, 0 failed, 0 skipped") ;;
  *) fail "make test skipped tests or did not end with its summary: $tested" ;;
esac

# `make run` with no terminal: it builds what it plays, both demos, then the player ends.
set +e
inside sh -c 'cd /root/lectern && make run ${JOBS:+JOBS=$JOBS}' >"$out/make-run.log" 2>&1
ran=$?
set -e
tail -5 "$out/make-run.log"
step_done "make run"
grep -qF "can't open terminal" "$out/make-run.log" ||
  fail "make run did not end with the player's \"can't open terminal\""
if [ $ran != 2 ] || ! grep -qE '^make: \*\*\* \[Makefile:[0-9]+: run\] Error 1$' "$out/make-run.log"; then
  fail "make run: the player's status was not 1 (make's $ran)"
fi
for course in demo demo-fr; do
  [ -f "$ROOT/root/lectern/build/courses/$course/first.x" ] || fail "make run built no $course"
done
say "passed in $(($(now) - started)) s"
