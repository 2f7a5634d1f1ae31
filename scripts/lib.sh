# Shell helpers for the build and test scripts (sourced): the number of jobs, configuring and
# building into a log, and running ctest with a closing "N passed, N failed" line. Installing
# packages is scripts/install-deps.sh's job.
HELPTOOLS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# job_count: parallel jobs for builds and test runs, one per processor.
job_count() {
  nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2
}

# build_logged SOURCE_DIR BUILD_DIR [cmake options...] [-- build options...]: configures and
# builds into BUILD_DIR/build.log, with ninja when a new directory is made and ninja is
# there (an existing directory keeps its generator). On failure prints the log's tail and
# "0 passed, 1 failed", and fails.
build_logged() {
  local src=$1 build=$2 configure=() generator=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    configure+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
  fi
  mkdir -p "$build"
  if ! { cmake -S "$src" -B "$build" "${generator[@]}" "${configure[@]}" &&
         cmake --build "$build" -j "$(job_count)" "$@"; } >"$build/build.log" 2>&1; then
    tail -n 40 "$build/build.log"
    echo "0 passed, 1 failed"
    return 1
  fi
}

# build_programs BUILD_DIR: builds navstamp and vellumfix only, with warnings as errors. A new
# directory is configured without the tests, which need GoogleTest and Python as well; an
# existing one keeps its settings. `./build.sh build` and the demo both build through here,
# so that one after the other rebuilds nothing.
build_programs() {
  local build=$1 tests=()
  [ -f "$build/CMakeCache.txt" ] || tests=(-DHELPTOOLS_TESTS=OFF)
  build_logged "$HELPTOOLS_ROOT" "$build" "${tests[@]}" -DHELPTOOLS_WERROR=ON \
    -- --target navstamp vellumfix
}

# hardening_flags: sets HARDENING_FLAGS to the cmake options that build with Debian's
# hardening flags (fortify, stack protector, relro, bind now) under the release build's own,
# whose -O3 comes after their -O2 and wins: the .deb's programs, and the benchmark's, which
# time them. Empty where dpkg-buildflags is missing.
hardening_flags() {
  local cppflags
  HARDENING_FLAGS=()
  command -v dpkg-buildflags >/dev/null || return 0
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cppflags=$(dpkg-buildflags --get CPPFLAGS)
  HARDENING_FLAGS=(-DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags"
                   -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
                   -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)")
}

# run_ctest BUILD_DIR [ctest options...]: runs the tests, then prints "N passed, N failed"
# (skipped tests, with their reasons in the log, count in neither). Fails when any failed.
run_ctest() {
  local build=$1 log status total failed skipped
  shift
  log=$build/ctest-summary.log
  ctest --test-dir "$build" --output-on-failure "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed.*/\1/p' "$log" | tail -n 1)
  skipped=$(grep -c '(Skipped)$' "$log")
  if [ -z "$total" ]; then
    echo "0 passed, 1 failed"
    return 1
  fi
  [ "$skipped" -gt 0 ] && echo "($skipped skipped)"
  echo "$((total - failed - skipped)) passed, $failed failed"
  [ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
}
