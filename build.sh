#!/usr/bin/env bash
# One entry point for building and testing: usage() below says what each command does.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

usage() {
  cat <<'USAGE'
One entry point for building and testing.
  ./build.sh demo      build both tools and run them on a fresh copy of the sample help set
  ./build.sh test      install what is missing, build Linux and Windows, run every test
                       (stamped sets walked in Chromium too), then the sanitizer build's
                       tests and a short fuzzing run
  ./build.sh build     build the native programs into build/
  ./build.sh package   build release programs and make the .deb and the Windows .zip
demo and build need only cmake and a C++ compiler (ninja when it is there).
USAGE
}

. scripts/lib.sh  # job_count, build_logged, build_programs, run_ctest

test_native() {
  echo "== native build and tests"
  build_logged "$ROOT" build -DHELPTOOLS_WERROR=ON -DHELPTOOLS_TESTS=ON
  run_ctest build -j "$(job_count)" --timeout 120
}

case "${1:-}" in
  test)
    scripts/install-deps.sh test
    test_native
    tests/browser/run.sh
    scripts/test-windows.sh
    tests/sanitize.sh
    fuzz/run_smoke.sh
    echo "== all tests passed"
    ;;
  build)
    scripts/install-deps.sh build
    build_programs build
    echo "== built build/navstamp/navstamp and build/vellumfix/vellumfix"
    ;;
  demo)
    scripts/install-deps.sh build
    examples/demo.sh
    ;;
  package)
    scripts/install-deps.sh package
    packaging/package.sh
    ;;
  *)
    usage
    exit 2
    ;;
esac
