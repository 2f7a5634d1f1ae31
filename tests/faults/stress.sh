#!/usr/bin/env bash
# Runs that meet and runs told to stop, many times over; not part of a test run. Each case of
# two runs started together on one help set (or on a set and its folder that is a help set of
# its own), 50 rounds; navstamp on 5,000 pages stopped 20
# times by SIGINT, SIGTERM or SIGHUP (plain and -restamp runs) and killed 20 times by SIGKILL,
# and vellumfix stopped 20 times. Uses the programs of a native build.
#   tests/faults/stress.sh [build-dir]
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build}
for program in navstamp vellumfix; do
  if [ ! -x "$BUILD/$program/$program" ]; then
    echo "no $BUILD/$program/$program: build the native programs first" >&2
    exit 1
  fi
done

failed=0
stress() {  # case rounds pages
  echo "== $1: $2 rounds on $3 pages"
  timeout 1800 python3 "$ROOT/tests/faults/faults.py" \
    --navstamp "$BUILD/navstamp/navstamp" --vellumfix "$BUILD/vellumfix/vellumfix" \
    --work "$BUILD/stress-work" --case "$1" --rounds "$2" --pages "$3" || failed=1
}
for name in plain restamp check check-beside-restamp navstamp-beside-vellumfix nested; do
  stress "runs-meet-$name" 50 600
done
for name in navstamp-stopped navstamp-restamp-stopped navstamp-killed-then-restamped \
            vellumfix-stopped; do
  stress "$name" 20 5000
done
[ "$failed" = 0 ] && echo "== every stress case passed" || echo "== some stress case FAILED"
exit "$failed"
