#!/usr/bin/env bash
# Times whole runs of navstamp and vellumfix beside their baselines: usage() below.
set -euo pipefail

usage() {
  cat <<'USAGE'
Builds Release binaries, measures peak memory with /usr/bin/time -v, and times whole runs of
navstamp and vellumfix round by round beside their baselines (bench/rounds.py), then one
bookshelf rewrite phase by phase and the micro-benchmarks. Writes the results table to
$OUT/results.md and prints it, and the phases and micro-benchmarks to $OUT/details.md.

  bench/run.sh            the full run (a few minutes; the first run also generates ~1 GB)
  bench/run.sh --disk     the same with the files on the disk instead of in memory
  bench/run.sh --quick    small inputs and few runs, to try the script itself

The files live in /dev/shm (tmpfs) by default, so that the timings show the programs and
not the disk: see BENCHMARKS.md for what the disk adds. Environment: BENCH_DATA (generated
inputs and work copies), BENCH_BUILD (default build-bench).
USAGE
}

cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${BENCH_BUILD:-$ROOT/build-bench}
GEN="python3 $ROOT/tests/gen_helpset.py"

SMALL=5000 LARGE=20000 KIB=16 PAGE1=64 PAGE2=256 RUNS=10 BIGRUNS=5
DATA=${BENCH_DATA:-/dev/shm/helptools-bench}
OUT=$BUILD/results
for arg in "$@"; do
  case $arg in
    --quick) SMALL=500 LARGE=2000 PAGE1=4 PAGE2=16 RUNS=3 BIGRUNS=3 ;;
    --disk) DATA=${BENCH_DATA:-$BUILD/data} OUT=$BUILD/results-disk ;;
    *) usage; exit 2 ;;
  esac
done

. "$ROOT/scripts/lib.sh"
"$ROOT/scripts/install-deps.sh" bench

echo "== Release build in $BUILD, with the .deb's hardening flags"
hardening_flags
build_logged "$ROOT" "$BUILD" -DCMAKE_BUILD_TYPE=Release -DHELPTOOLS_TESTS=OFF \
  -DHELPTOOLS_BENCH=ON "${HARDENING_FLAGS[@]}" || exit 1
NAVSTAMP=$BUILD/navstamp/navstamp
VELLUMFIX=$BUILD/vellumfix/vellumfix

# Inputs are generated once per size and kept; the generator's output is fixed for its
# arguments, so later runs time the same bytes.
generate() {  # generate <dir> <generator arguments...>
  local dir=$1
  shift
  if [ ! -f "$dir.done" ]; then
    echo "== generating $dir"
    rm -rf "$dir" "$dir.done"
    $GEN "$@"
    touch "$dir.done"
  fi
}
P=$DATA/pristine
W=$DATA/work
mkdir -p "$P" "$W" "$OUT"
generate "$P/hs$SMALL" helpset "$P/hs$SMALL" --pages $SMALL --kib $KIB
generate "$P/hs$LARGE" helpset "$P/hs$LARGE" --pages $LARGE --kib $KIB
generate "$P/bs$PAGE1" bookshelf "$P/bs$PAGE1/bookshelf.html" --mib $PAGE1
generate "$P/bs$PAGE2" bookshelf "$P/bs$PAGE2/bookshelf.html" --mib $PAGE2

# A fresh copy of an input, written out to disk so that no write-back of it runs during the
# timed command.
fresh() {  # fresh <name>: $W/<name> := $P/<name>
  echo "rm -rf $W/$1 && cp -r $P/$1 $W/$1 && sync"
}
navstamp_cmd() { echo "$NAVSTAMP -path $W/$1 -y"; }
vellumfix_cmd() { echo "$VELLUMFIX -path $W/$1"; }
# The large set's order once more as a contents page, the links inside a <div class="toc">
# among others outside it, for -toc and -select.
python3 - "$P/hs$LARGE" <<'PY'
import re, sys
toc = open(sys.argv[1] + "/toc.htm", encoding="utf-8", errors="surrogateescape").read()
links = ['<a href="%s">%s</a>' % m for m in re.findall(r'<a href="([^"]*)"[^>]*>([^<]*)</a>', toc)]
with open(sys.argv[1] + "/contents.html", "w", encoding="utf-8", errors="surrogateescape") as f:
    f.write('<!DOCTYPE html>\n<html><head><title>Contents</title></head><body>\n'
            '<div class="nav"><a href="index.html">Home</a></div>\n<div class="toc"><ul>\n')
    f.writelines("<li>%s</li>\n" % link for link in links)
    f.write("</ul></div>\n</body></html>\n")
PY
# A stamped copy of the small set for -restamp and -check, made anew by this build.
rm -rf "$P/st$SMALL" && cp -r "$P/hs$SMALL" "$P/st$SMALL"
$NAVSTAMP -path "$P/st$SMALL" -y </dev/null >/dev/null

# Peak memory of one run, and a check that the run did all its work.
peak_kib() {  # peak_kib <name> <command>
  eval "$(fresh "$1")"
  /usr/bin/time -v -o "$OUT/time-$1.txt" bash -c "$2 </dev/null >/dev/null"
  sed -n 's/.*Maximum resident set size (kbytes): //p' "$OUT/time-$1.txt" >"$OUT/peak-$1.txt"
}
echo "== peak memory, and a check of the work done"
for n in $SMALL $LARGE; do
  peak_kib "hs$n" "$(navstamp_cmd "hs$n")"
  $GEN check-helpset "$W/hs$n" --pages "$n"
done
for m in $PAGE1 $PAGE2; do
  peak_kib "bs$m" "$(vellumfix_cmd "bs$m")"
  $GEN check-bookshelf "$W/bs$m/bookshelf.html"
done

# rounds <json> <rounds> (<name> <prepare> <command>)...: times the commands in turn.
rounds() {
  local json=$1 count=$2 cases=()
  shift 2
  while [ $# -gt 0 ]; do
    cases+=(--case "$1" "$2" "$3")
    shift 3
  done
  python3 "$ROOT/bench/rounds.py" --rounds "$count" --out "$OUT/$json" "${cases[@]}"
}

echo "== navstamp beside cp -r and the floor of an in-place rewrite"
rounds navstamp.json $RUNS \
  "cp -r $SMALL" "rm -rf $W/cp$SMALL && sync" "cp -r $P/hs$SMALL $W/cp$SMALL" \
  "floor $SMALL" "$(fresh "hs$SMALL")" "$BUILD/bench/floor $W/hs$SMALL" \
  "navstamp $SMALL" "$(fresh "hs$SMALL")" "$(navstamp_cmd "hs$SMALL")" \
  "navstamp $LARGE" "$(fresh "hs$LARGE")" "$(navstamp_cmd "hs$LARGE")" \
  "rm -rf $SMALL" "$(fresh "hs$SMALL")" "rm -rf $W/hs$SMALL"

echo "== navstamp -restamp and -check on a current set, beside a plain run"
rounds restamp.json $RUNS \
  "navstamp $SMALL" "$(fresh "hs$SMALL")" "$(navstamp_cmd "hs$SMALL")" \
  "navstamp -restamp $SMALL" "$(fresh "st$SMALL")" "$(navstamp_cmd "st$SMALL") -restamp" \
  "navstamp -check $SMALL" "$(fresh "st$SMALL")" "$NAVSTAMP -path $W/st$SMALL -check"

echo "== navstamp with its order from a contents page, beside the same order in toc.htm"
rounds contents.json $RUNS \
  "navstamp $LARGE" "$(fresh "hs$LARGE")" "$(navstamp_cmd "hs$LARGE")" \
  "navstamp -toc $LARGE" "$(fresh "hs$LARGE")" \
  "$(navstamp_cmd "hs$LARGE") -toc contents.html -select div.toc"

echo "== vellumfix beside cp"
mkdir -p "$W/cp$PAGE1"
rounds vellumfix.json $BIGRUNS \
  "cp $PAGE1 MiB" "rm -f $W/cp$PAGE1/bookshelf.html && sync" \
  "cp $P/bs$PAGE1/bookshelf.html $W/cp$PAGE1/bookshelf.html" \
  "vellumfix $PAGE1 MiB" "$(fresh "bs$PAGE1")" "$(vellumfix_cmd "bs$PAGE1")" \
  "vellumfix $PAGE2 MiB" "$(fresh "bs$PAGE2")" "$(vellumfix_cmd "bs$PAGE2")"
rm -rf "${W:?}"

echo "== one bookshelf rewrite, phase by phase"
for m in $PAGE1 $PAGE2; do
  "$BUILD/bench/phases" "$P/bs$m/bookshelf.html" "$DATA/phases.html" >"$OUT/phases-bs$m.md"
  rm -f "$DATA/phases.html"
done

echo "== micro-benchmarks"
HELPTOOLS_TEST_TMP=$DATA/micro "$BUILD/bench/micro" --benchmark_out="$OUT/micro.json" --benchmark_out_format=json \
  --benchmark_min_time=0.3

python3 "$ROOT/bench/report.py" "$OUT" --small $SMALL --large $LARGE --page1 $PAGE1 \
  --page2 $PAGE2 --kib $KIB --rounds $RUNS --pristine "$P" --data "$DATA" --root "$ROOT" |
  tee "$OUT/results.md"
echo "== the micro-benchmarks and the rewrite's phases: $OUT/details.md"
