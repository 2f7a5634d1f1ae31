#!/usr/bin/env bash
# Builds release programs and packs them into out/packages/:
#   helptools_<version>_<arch>.deb    Linux: /usr/bin/navstamp, /usr/bin/vellumfix, manual pages,
#                                     /usr/share/doc/helptools/ (copyright, changelog)
#   helptools-<version>-win64.zip     Windows: navstamp.exe and vellumfix.exe (MinGW-w64 build),
#                                     README.txt, LICENSE.txt, the manual pages as text
# On macOS it makes helptools-<version>-Darwin.tar.gz instead of the .deb, and the .zip only
# when the MinGW-w64 compiler is there. Uses its own build directories, build-pkg/ and
# build-pkg-win/, built without the tests. Needs what `scripts/install-deps.sh package`
# installs (./build.sh package runs both).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=out/packages
MINGW=x86_64-w64-mingw32-g++-posix
. "$ROOT/scripts/lib.sh"

# pack <build dir> <cmake options...>: configure, build, run cpack, copy the package out.
pack() {
  local dir=$1
  shift
  build_logged "$ROOT" "$dir" -DCMAKE_BUILD_TYPE=Release -DHELPTOOLS_TESTS=OFF "$@" || exit 1
  rm -f "$dir"/*.deb "$dir"/*.zip "$dir"/*.tar.gz
  (cd "$dir" && cpack >cpack.log 2>&1) || {
    cat "$dir/cpack.log" >&2
    exit 1
  }
  find "$dir" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' -o -name '*.tar.gz' \) \
    -exec cp {} "$OUT/" \;
}

rm -rf "$OUT"
mkdir -p "$OUT"
echo "== native package"
# The .deb's programs with Debian's hardening flags.
hardening_flags
pack build-pkg "${HARDENING_FLAGS[@]}"
debs=("$OUT"/*.deb)
if [ -f "${debs[0]}" ] && command -v lintian >/dev/null; then
  # Anything lintian says, down to its notes, but that a first upload closes no bug report.
  lintian -I "${debs[0]}" | grep -v ': initial-upload-closes-no-bugs' >"build-pkg/lintian.log" && {
    cat build-pkg/lintian.log >&2
    exit 1
  }
  echo "== lintian -I: nothing but initial-upload-closes-no-bugs"
fi
if command -v "$MINGW" >/dev/null; then
  echo "== Windows package (MinGW-w64)"
  pack build-pkg-win -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake"
  # The linker marks the programs for address space randomisation (high-entropy too) and
  # for no execution from data pages; older linkers did not by default.
  for exe in build-pkg-win/navstamp/navstamp.exe build-pkg-win/vellumfix/vellumfix.exe; do
    header=$(x86_64-w64-mingw32-objdump -p "$exe")
    for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
      grep -qw "$flag" <<<"$header" || {
        echo "$exe is not marked $flag" >&2
        exit 1
      }
    done
  done
  # The text manuals break no word across lines.
  if grep -n '[[:alpha:]]-.$' build-pkg-win/navstamp.txt build-pkg-win/vellumfix.txt; then
    echo "a text manual breaks words across lines" >&2
    exit 1
  fi
  # Everything a Windows user reads comes in the .zip, beside the programs.
  zip=("$OUT"/*-win64.zip)
  listing=$(cmake -E tar tf "${zip[0]}")
  for file in navstamp.exe vellumfix.exe README.txt LICENSE.txt LICENSE-lexbor.txt \
    NOTICE-lexbor.txt navstamp.txt vellumfix.txt; do
    grep -q "/$file\$" <<<"$listing" || {
      echo "${zip[0]} lacks $file" >&2
      exit 1
    }
  done
else
  echo "== no $MINGW: the Windows .zip is not made"
fi
echo "== packages in $OUT/:"
ls -l "$OUT"
