#!/usr/bin/env bash
# Builds release programs and packs them into out/packages/:
#   helptools_<version>_<arch>.deb    Linux: /usr/bin/navstamp, /usr/bin/vellumfix, manual pages,
#                                     /usr/share/doc/helptools/ (copyright, changelog)
#   helptools-<version>-win64.zip     Windows: navstamp.exe and vellumfix.exe (MinGW-w64 build),
#                                     README.txt, LICENSE.txt, the manual pages as text
# On macOS it makes helptools-<version>-Darwin.tar.gz instead of the .deb, and the .zip only
# when the MinGW-w64 compiler is there. Uses its own build directories, build-pkg/ and
# build-pkg-win/, built without the unit tests but with the package tests. Needs what
# `scripts/install-deps.sh package` installs (./build.sh package runs both).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=out/packages
MINGW=x86_64-w64-mingw32-g++-posix
. "$ROOT/scripts/lib.sh"

# pack <build dir> <cmake options...>: configure, build, run the package tests (what a user
# gets from the package: packaging/check_deb.sh, check_zip.sh), run cpack, copy it out.
pack() {
  local dir=$1
  shift
  build_logged "$ROOT" "$dir" -DCMAKE_BUILD_TYPE=Release -DHELPTOOLS_TESTS=OFF \
    -DHELPTOOLS_PACKAGE_TESTS=ON "$@" || exit 1
  run_ctest "$dir" --timeout 300 || exit 1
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
if command -v "$MINGW" >/dev/null; then
  echo "== Windows package (MinGW-w64)"
  pack build-pkg-win -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake"
else
  echo "== no $MINGW: the Windows .zip is not made"
fi
echo "== packages in $OUT/:"
ls -l "$OUT"
