#!/usr/bin/env bash
# Sanitizer run: builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs every unit, end-to-end and fault test with ctest. A sanitizer
# finding (leaks included) ends the process under test with status 86, so its test fails.
#   tests/sanitize.sh    (needs what `scripts/install-deps.sh test` installs)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-asan
. "$ROOT/scripts/lib.sh"

echo "== sanitizer build in $BUILD"
CC=clang CXX=clang++ build_logged "$ROOT" "$BUILD" -DHELPTOOLS_SANITIZE=ON -DHELPTOOLS_WERROR=ON ||
  exit 1

echo "== every test under the sanitizers"
export ASAN_OPTIONS=exitcode=86:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=exitcode=86:print_stacktrace=1:halt_on_error=1
run_ctest "$BUILD" -j "$(job_count)" --timeout 300
