# Shell helpers for the test scripts (sourced): installing what is missing, and running
# ctest with a closing "N passed, N failed" line.

# ensure_packages PKG...: installs the Debian packages that are missing (as root), or says
# which are needed and fails.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages; run as root or install: ${missing[*]}" >&2
    return 1
  fi
  echo "== installing ${missing[*]}"
  apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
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
