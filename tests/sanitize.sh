#!/usr/bin/env bash
# Sanitizer run: builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs every unit, end-to-end and fault test with ctest. A sanitizer
# finding (leaks included) ends the process under test with status 86, so its test fails.
#   tests/sanitize.sh
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-asan
JOBS=$(nproc 2>/dev/null || echo 2)
. "$ROOT/tests/ci_lib.sh"

ensure_packages clang cmake ninja-build python3 googletest libgtest-dev || exit 1

echo "== sanitizer build in $BUILD"
mkdir -p "$BUILD"
if ! { CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DHELPTOOLS_SANITIZE=ON \
         -DHELPTOOLS_WERROR=ON && cmake --build "$BUILD" -j "$JOBS"; } >"$BUILD/build.log" 2>&1
then
  tail -n 40 "$BUILD/build.log"
  echo "0 passed, 1 failed"
  exit 1
fi

echo "== every test under the sanitizers"
export ASAN_OPTIONS=exitcode=86:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=exitcode=86:print_stacktrace=1:halt_on_error=1
run_ctest "$BUILD" -j "$JOBS" --timeout 300
