# debian-root.sh: the clean Debian 12 root that the package's install test and make test-fresh
# start from, sourced by both. It is made once by debootstrap (minbase) and kept in
# LECTERN_ROOT_CACHE (default /var/cache/lectern-test), which outlives the build folders of
# clean clones; nobody installs into it: each run works in a fresh copy.

LECTERN_ROOT_CACHE=${LECTERN_ROOT_CACHE:-/var/cache/lectern-test}

# debian_base_root: prints the folder of the clean root, making it first when it is not
# there (under a lock, so that two runs at once make it once). Needs root and debootstrap.
debian_base_root() {
  base=$LECTERN_ROOT_CACHE/bookworm-minbase
  mkdir -p "$LECTERN_ROOT_CACHE" || return 1
  (
    flock 9 || exit 1
    [ -f "$base.done" ] && exit 0
    # The mirror is the one apt already uses here, else debootstrap's own.
    mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
      grep -v security | head -1)
    echo "making a clean Debian 12 root in $base${mirror:+ from $mirror}" >&2
    rm -rf --one-file-system "$base"
    # shellcheck disable=SC2086
    debootstrap --variant=minbase bookworm "$base" $mirror >"$base.log" 2>&1 || {
      tail -20 "$base.log" >&2
      echo "debootstrap could not make the root" >&2
      exit 1
    }
    # Nothing that debootstrap fetched stays in the root that every copy starts from.
    rm -f "$base"/var/cache/apt/archives/*.deb
    : >"$base.done"
  ) 9>"$LECTERN_ROOT_CACHE/bookworm-minbase.lock" || return 1
  echo "$base"
}

# debian_work_root DIR: makes DIR a fresh copy of the clean root (DIR must not hold mounts).
debian_work_root() {
  base=$(debian_base_root) || return 1
  rm -rf --one-file-system "$1" && cp -a "$base" "$1"
}
