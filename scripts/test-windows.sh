#!/usr/bin/env bash
# The Windows build's tests: builds everything with MinGW-w64 into build-win/ and runs every
# test with ctest under Wine, in a private prefix created in full before the first test, with
# one Wine server for the whole run (a prefix made on the fly, or a server started by each
# test, makes tests fail or hang).
#   scripts/test-windows.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-win
. "$ROOT/scripts/lib.sh"

echo "== Windows build (MinGW-w64) and tests under Wine"
build_logged "$ROOT" "$BUILD" -DHELPTOOLS_WERROR=ON -DHELPTOOLS_TESTS=ON \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake"

export WINEPREFIX=$BUILD/wineprefix WINEDEBUG=-all
# An interrupted creation leaves a prefix without msvcrt.dll, in which every program fails.
if [ ! -f "$WINEPREFIX/drive_c/windows/system32/msvcrt.dll" ]; then
  rm -rf "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi
wineserver -p >/dev/null 2>&1 </dev/null &
status=0
run_ctest "$BUILD" -j "$(job_count)" --timeout 120 || status=$?
wineserver -k >/dev/null 2>&1 || true
exit $status
