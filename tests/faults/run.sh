#!/usr/bin/env bash
# The fault cases alone: builds the native programs into build-faults/ (or the build tree
# given) and runs the fault cases with ctest. Cases that need root skip without it. They
# also run with every native ctest run, and under the sanitizers in tests/sanitize.sh.
#   tests/faults/run.sh [build-dir]
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build-faults}
. "$ROOT/tests/ci_lib.sh"

ensure_packages cmake ninja-build g++ python3 googletest libgtest-dev util-linux mount || exit 1

echo "== native programs in $BUILD"
mkdir -p "$BUILD"
if ! { cmake -S "$ROOT" -B "$BUILD" -G Ninja &&
       cmake --build "$BUILD" --target navstamp vellumfix; } >"$BUILD/build.log" 2>&1; then
  tail -n 40 "$BUILD/build.log"
  echo "0 passed, 1 failed"
  exit 1
fi

echo "== fault cases"
run_ctest "$BUILD" -L '^faults$' -j "$(nproc 2>/dev/null || echo 2)" --timeout 120
