#!/usr/bin/env bash
# Checks what a user gets from `cmake --install` and from the .deb: both programs, their
# compressed manual pages, copyright, changelog and bash completion in place, lintian
# content with the .deb (when lintian is installed), and the unpacked navstamp and
# vellumfix working on the sample set, and their --version naming the package's version.
#   check_deb.sh <build dir> <source dir> <scratch dir> [<build type>]
set -euo pipefail
build=$1
src=$2
. "$(dirname "$0")/check_lib.sh"
scratch=$(fresh_scratch "$3")

expect_files() {  # root, paths...
  local root=$1 f
  shift
  for f in "$@"; do
    [ -f "$root/$f" ] || fail "$f is missing under $root"
  done
}

# cmake --install
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" ||
  fail "cmake --install: $(cat "$scratch/install.log")"
docs=(share/man/man1/navstamp.1.gz share/man/man1/vellumfix.1.gz
      share/doc/helptools/copyright share/doc/helptools/changelog.Debian.gz
      share/bash-completion/completions/navstamp share/bash-completion/completions/vellumfix)
expect_files "$scratch/prefix" bin/navstamp bin/vellumfix "${docs[@]}"

# The .deb, packed and unpacked the way a user would get it.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
debs=("$scratch"/pkg/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
[ "$(dpkg-deb -f "${debs[0]}" Package)" = helptools ] || fail "the package is not named helptools"
dpkg -x "${debs[0]}" "$scratch/root"
root=$scratch/root/usr
expect_files "$root" "${docs[@]}"
[ -x "$root/bin/navstamp" ] && [ -x "$root/bin/vellumfix" ] || fail "the programs are not executable"
for page in navstamp vellumfix; do
  cmp -s <(gzip -dc "$root/share/man/man1/$page.1.gz") "$src/docs/$page.1" ||
    fail "$page.1.gz does not hold docs/$page.1"
  if command -v groff >/dev/null; then
    warnings=$(gzip -dc "$root/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  fi
done

# --version and the manual pages name the package's upstream version.
upstream=$(dpkg-deb -f "${debs[0]}" Version)
upstream=${upstream%-*}
for program in navstamp vellumfix; do
  "$root/bin/$program" --version </dev/null >"$scratch/$program.version" ||
    fail "$program --version failed"
  got=$(head -n 1 "$scratch/$program.version")
  [ "$got" = "$program (helptools) $upstream" ] ||
    fail "$program --version says \"$got\"; the package is $upstream"
  grep -q "^\.TH .* \"helptools $upstream\"" "$src/docs/$program.1" ||
    fail "docs/$program.1 is not the page of helptools $upstream"
done

# A release build (hardening flags, as packaging/package.sh builds it) must give lintian
# nothing to say down to its notes, but that a first upload closes no bug report and
# hardening-no-fortify-functions, a guess of lintian's that it makes when the compiler proved
# every call safe and left none to check at run time (the flags themselves are checked in
# the build's cache). Other builds fail on errors only: their flags are not a package's.
if command -v lintian >/dev/null; then
  if [ "${4:-}" = Release ]; then
    grep -q '^CMAKE_CXX_FLAGS:.*-D_FORTIFY_SOURCE=' "$build/CMakeCache.txt" ||
      fail "the release build lacks the hardening flags"
    lintian -I "${debs[0]}" 2>"$scratch/lintian.err" |
      grep -v -e ': initial-upload-closes-no-bugs' -e ': hardening-no-fortify-functions ' \
        >"$scratch/lintian.log" &&
      fail "lintian -I on the package: $(cat "$scratch/lintian.log")"
  else
    lintian --fail-on error "${debs[0]}" >"$scratch/lintian.log" 2>&1 ||
      fail "lintian on the package: $(cat "$scratch/lintian.log")"
  fi
else
  echo "lintian is not installed: the package is not checked with it"
fi

# navstamp on the sample set: every topic page but the missing one gets its table.
cp -R "$src/examples/helpset" "$scratch/help"
(cd "$scratch" && "$root/bin/navstamp" -path help -y </dev/null >navstamp.out) ||
  fail "navstamp exited with status $?"
printf '%s\n' "Navstamp v03 (09/16/2009)" "by Havrelin" "" \
  "Navstamp to the HTML files in \"$scratch/help/\"." "Loading toc.htm" \
  "$scratch/help/glossary.htm does not exist." >"$scratch/navstamp.expected"
diff -u "$scratch/navstamp.expected" "$scratch/navstamp.out" || fail "navstamp printed other lines"

table=$'<table cellpadding="0" cellspacing="0" border="0">\r'
for page in "$src"/examples/helpset/*.htm; do
  name=$(basename "$page")
  count=$(grep -cxF "$table" "$scratch/help/$name" || true)
  case $name in
    toc.htm | index.htm) want=0 ;;
    *) want=1 ;;
  esac
  [ "$count" = "$want" ] || fail "$name has $count navigation tables, expected $want"
done
grep -qF 'href="writing.htm" target="_self"><img src="574.png" alt="Previous Topic: Writing notes"' \
  "$scratch/help/formatting.htm" || fail "formatting.htm lacks its previous-topic button"
grep -qF 'href="shortcuts.htm" target="_self"><img src="573.png" alt="Next Topic: Keyboard shortcuts"' \
  "$scratch/help/formatting.htm" || fail "formatting.htm lacks its next-topic button"
cmp -s "$scratch/help/573.png" "$src/navstamp/573.png" &&
  cmp -s "$scratch/help/574.png" "$src/navstamp/574.png" || fail "the button images differ"
cmp -s "$scratch/help/bookshelf.html" "$src/examples/helpset/bookshelf.html" ||
  fail "navstamp changed bookshelf.html"

# vellumfix on the same copy: the bookshelf page gets its tables on lines of their own.
(cd "$scratch" && "$root/bin/vellumfix" -path help </dev/null >vellumfix.out) ||
  fail "vellumfix exited with status $?"
printf '%s\n' "Vellumfix v02  (11/24/08)" "by Havrelin" "" >"$scratch/vellumfix.expected"
diff -u "$scratch/vellumfix.expected" "$scratch/vellumfix.out" || fail "vellumfix printed other lines"
shelf=$scratch/help/bookshelf.html
grep -qF 'cellpadding="0"' "$shelf" || fail "bookshelf.html kept its cell padding"
! grep -qF -e 'cellpadding="2"' -e '><table' -e '</div><div' -e '***' "$shelf" ||
  fail "bookshelf.html was not rewritten in full"
cmp -s "$scratch/help/index.htm" "$src/examples/helpset/index.htm" ||
  fail "vellumfix changed index.htm"

echo "package.deb: $(basename "${debs[0]}") installs and runs"
