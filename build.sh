#!/usr/bin/env bash
# One entry point for building and testing.
#   ./build.sh demo      build both tools and run them on a fresh copy of the sample help set
#   ./build.sh test      install what is missing, build Linux and Windows, run every test,
#                        then the sanitizer build's tests and a short fuzzing run
#   ./build.sh build     build the native programs into build/
#   ./build.sh package   build release programs and make the .deb and the Windows .zip
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=$(nproc 2>/dev/null || echo 2)

# Debian packages the builds and tests need; installed only when something is missing.
PACKAGES=(cmake ninja-build g++ clang python3 googletest libgtest-dev
          g++-mingw-w64-x86-64-posix wine64 dpkg-dev)

. tests/ci_lib.sh  # ensure_packages

install_deps() {
  ensure_packages "${PACKAGES[@]}"
}

build_native() {
  cmake -S . -B build -G Ninja -DHELPTOOLS_WERROR=ON >/dev/null
  cmake --build build -j "$JOBS"
}

test_native() {
  echo "== native build and tests"
  build_native
  ctest --test-dir build -j "$JOBS" --output-on-failure --timeout 120
}

test_windows() {
  echo "== Windows build (MinGW-w64) and tests under Wine"
  cmake -S . -B build-win -G Ninja -DHELPTOOLS_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
  cmake --build build-win -j "$JOBS"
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
    install_deps
    test_native
    test_windows
    tests/sanitize.sh
    fuzz/run_smoke.sh
    echo "== all tests passed"
    ;;
  build)
    install_deps
    build_native
    ;;
  demo)
    install_deps
    examples/demo.sh
    ;;
  package)
    install_deps
    packaging/package.sh
    ;;
  *)
    sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
