#!/usr/bin/env bash
# The fault cases alone: builds the native programs into build-faults/ (or the build tree
# given) and runs the fault cases with ctest. Cases that need root skip without it. They
# also run with every native ctest run, and under the sanitizers in tests/sanitize.sh.
#   tests/faults/run.sh [build-dir]    (needs what `scripts/install-deps.sh faults` installs)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build-faults}
. "$ROOT/scripts/lib.sh"

echo "== native programs in $BUILD"
build_logged "$ROOT" "$BUILD" -- --target navstamp vellumfix || exit 1

echo "== fault cases"
run_ctest "$BUILD" -L '^faults$' -j "$(job_count)" --timeout 120
