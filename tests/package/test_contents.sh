# test_contents.sh: the package holds the programs, the manual pages, the documents, the
# packed demo courses with their sources and tests, the editor files and the browser build's site files,
# all under /usr and owned by root, nothing of the build, and its control fields name the
# project's version and the libraries linked.
. "$(dirname "$0")/lib.sh"

dpkg-deb -c "$DEB" >"$BUILD/contents.txt" || fail "dpkg-deb cannot list $DEB"
# Lines: MODE OWNER SIZE DATE TIME ./PATH
awk '{ p = $6; sub(/^\.\//, "", p); sub(/\/$/, "", p); if (p != "") print p }' \
  "$BUILD/contents.txt" >"$BUILD/files.txt"
echo "the package's files:"
sed 's/^/  /' "$BUILD/files.txt"

has() { grep -qxF "$1" "$BUILD/files.txt" || fail "the package lacks /$1"; }
has usr/bin/lectern
has usr/bin/lectern-kit
has usr/share/man/man1/lectern.1.gz
has usr/share/man/man1/lectern-kit.1.gz
for doc in copyright changelog.Debian.gz README.md README.Debian lesson-language.md lesson-source.md \
  tutorial.md classroom.md; do
  has "usr/share/doc/lectern/$doc"
done
demo=usr/share/lectern/courses/demo
has "$demo/config.lsn"
for source in "$SOURCE"/courses/*.lesson; do
  name=$(basename "$source" .lesson)
  has "$demo/$name.lesson"
  has "$demo/$name.x"
done
# The demo's tests beside it.
for test in "$SOURCE"/courses/tests/*; do
  has "$demo/tests/$(basename "$test")"
done
demo_fr=usr/share/lectern/courses/demo-fr
has "$demo_fr/config.lsn"
has "$demo_fr/charset.lsn"
for source in "$SOURCE"/courses/demo-fr/*.lesson; do
  name=$(basename "$source" .lesson)
  has "$demo_fr/$name.lesson"
  has "$demo_fr/$name.x"
done
for test in "$SOURCE"/courses/demo-fr/tests/*; do
  has "$demo_fr/tests/$(basename "$test")"
done

# Lesson sources in editors: Vim finds its files in its system-wide folder.
has usr/share/vim/vimfiles/syntax/lesson.vim
has usr/share/vim/vimfiles/ftdetect/lesson.vim
has usr/share/lectern/editors/lesson.tmLanguage.json
# What lectern-kit web copies into a site beside the course, and the list it reads them from.
for file in site_files.txt $(awk '!/^#/ && $2 != "course" { print $1 }' "$SOURCE/web/site_files.txt"); do
  has "usr/share/lectern/web/$file"
done

bad=$(grep -v '^usr\(/\|$\)' "$BUILD/files.txt") && fail "outside /usr: $bad"
bad=$(grep -v '^[^ ]* root/root ' "$BUILD/contents.txt") && fail "not owned by root: $bad"
bad=$(grep -E '(^|/)(\.packed|CMakeFiles|CMakeCache\.txt|[^/]*\.cmake|[^/]*\.[oa])$' \
  "$BUILD/files.txt") && fail "build leftovers: $bad"
bad=$(grep '^usr/share/man/.*/.*\.[0-9]$' "$BUILD/files.txt") && fail "man pages not gzipped: $bad"
for program in lectern lectern-kit; do
  awk -v p="./usr/bin/$program" '$6 == p && $1 == "-rwxr-xr-x" { found = 1 } END { exit !found }' \
    "$BUILD/contents.txt" || fail "/usr/bin/$program is not an executable of mode 0755"
done

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = lectern ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version), expected $VERSION"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
# The player carries its C++ runtime; the kit links it, and both link the C library.
for library in libc6 libstdc++6; do
  echo "$depends" | grep -q "\(^\|, \)$library\( \|,\|$\)" || fail "Depends lacks $library"
done

# The changelog's entry is the package's version.
top=$(dpkg-deb --fsys-tarfile "$DEB" | tar -xO ./usr/share/doc/lectern/changelog.Debian.gz |
  gzip -dc | head -1)
case "$top" in
  "lectern ($VERSION) "*) ;;
  *) fail "the changelog begins '$top', not version $VERSION" ;;
esac
echo "package size: $(stat -c %s "$DEB") bytes, installed size $(field Installed-Size) KiB"
exit 0
