#!/usr/bin/env bash
# One entry point for building and testing: usage() below says what each command does.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

usage() {
  cat <<'USAGE'
One entry point for building and testing.
  ./build.sh demo      build both tools and run them on a fresh copy of the sample help set
  ./build.sh test      install what is missing, build Linux and Windows, run every test,
                       then the sanitizer build's tests and a short fuzzing run
  ./build.sh build     build the native programs into build/
  ./build.sh package   build release programs and make the .deb and the Windows .zip
demo and build need only cmake and a C++ compiler (ninja when it is there).
USAGE
}

. tests/ci_lib.sh  # ensure_build_tools, ensure_packages, job_count, build_logged, build_programs
JOBS=$(job_count)

# Debian packages the whole test run needs beyond a native build; installed only when
# something is missing. tests/sanitize.sh and fuzz/run_smoke.sh add their own.
TEST_PACKAGES=(cmake ninja-build g++ clang python3 googletest libgtest-dev
               g++-mingw-w64-x86-64-posix wine64 dpkg-dev)

test_native() {
  echo "== native build and tests"
  build_logged "$ROOT" build -DHELPTOOLS_WERROR=ON -DHELPTOOLS_TESTS=ON
  ctest --test-dir build -j "$JOBS" --output-on-failure --timeout 120
}

test_windows() {
  echo "== Windows build (MinGW-w64) and tests under Wine"
  build_logged "$ROOT" build-win -DHELPTOOLS_WERROR=ON -DHELPTOOLS_TESTS=ON \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
  # A private prefix, created in full before any test runs, and one server for the run.
  export WINEPREFIX=$ROOT/build-win/wineprefix WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/drive_c/windows/system32/msvcrt.dll" ]; then
    rm -rf "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w
  fi
  wineserver -p >/dev/null 2>&1 </dev/null &
  local status=0
  ctest --test-dir build-win -j "$JOBS" --output-on-failure --timeout 120 || status=$?
  wineserver -k >/dev/null 2>&1 || true
  return $status
}

case "${1:-}" in
  test)
    ensure_packages "${TEST_PACKAGES[@]}"
    test_native
    test_windows
    tests/sanitize.sh
    fuzz/run_smoke.sh
    echo "== all tests passed"
    ;;
  build)
    ensure_build_tools
    build_programs build -DHELPTOOLS_WERROR=ON
    echo "== built build/navstamp/navstamp and build/vellumfix/vellumfix"
    ;;
  demo)
    examples/demo.sh
    ;;
  package)
    packaging/package.sh
    ;;
  *)
    usage
    exit 2
    ;;
esac
