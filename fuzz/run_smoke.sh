#!/usr/bin/env bash
# Fuzz smoke test: builds the libFuzzer targets into build-fuzz/ with clang and runs each one
# for a short while, starting from seed corpora made of the end-to-end fixtures and from the
# committed corpus in fuzz/corpus/ (which every test run replays too). Fails on any
# crash, hang, leak, sanitizer finding or broken property. FUZZING.md says how to run longer.
#   fuzz/run_smoke.sh [seconds per target]      (default 30)
# Needs clang with libFuzzer, which `scripts/install-deps.sh test` installs.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-fuzz
SECONDS_EACH=${1:-30}
TARGETS=(cmdline load_save toc bookshelf bookshelf_diff stamp)
. "$ROOT/scripts/lib.sh"

# Seeds from the end-to-end fixtures, made afresh each run: command lines as typed and as
# NUL-separated argument vectors, every fixture file for the load and save round trip,
# every toc.htm, every bookshelf page.
make_seeds() {
  local seeds=$BUILD/seeds f name
  rm -rf "$seeds"
  mkdir -p "$seeds"/{cmdline,load_save,toc,bookshelf,bookshelf_diff,stamp}
  for f in "$ROOT"/navstamp/e2e/*/cmd "$ROOT"/vellumfix/e2e/*/cmd; do
    name=$(basename "$(dirname "$(dirname "$f")")")-$(basename "$(dirname "$f")")
    { printf 'prog '; tr '\n' ' ' <"$f"; } >"$seeds/cmdline/$name"
    { printf 'prog\n'; cat "$f"; } | tr '\n' '\0' >"$seeds/cmdline/$name.argv"
  done
  find "$ROOT"/navstamp/e2e "$ROOT"/vellumfix/e2e -path '*/before/*' -type f -size -64k |
    while read -r f; do
      name=$(echo "${f#"$ROOT"/}" | tr '/' '_')
      # The first byte steers the target; "#" asks for nothing special.
      { printf '#'; cat "$f"; } >"$seeds/load_save/$name"
    done
  printf '\xf8a\r\nb\rc\n\x1a' >"$seeds/load_save/block-boundary"
  for f in "$ROOT"/navstamp/e2e/*/before/toc.htm; do
    [ -f "$f" ] && cp "$f" "$seeds/toc/$(basename "$(dirname "$(dirname "$f")")")"
  done
  for f in "$ROOT"/vellumfix/e2e/*/before/*.html; do
    [ -f "$f" ] && cp "$f" "$seeds/bookshelf/$(basename "$(dirname "$(dirname "$f")")")"
  done
  cp "$seeds"/bookshelf/* "$seeds/bookshelf_diff/"
}

echo "== building the fuzz targets in $BUILD"
CC=clang CXX=clang++ build_logged "$ROOT/fuzz" "$BUILD" || exit 1
make_seeds

passed=0
failed=0
mkdir -p "$BUILD/logs" "$BUILD/artifacts"
for t in "${TARGETS[@]}"; do
  mkdir -p "$BUILD/corpus/$t"
  dict=()  # bookshelf_diff uses bookshelf's
  [ -f "$ROOT/fuzz/${t%_diff}.dict" ] && dict=(-dict="$ROOT/fuzz/${t%_diff}.dict")
  echo "== fuzz_$t for ${SECONDS_EACH}s"
  # -timeout: one input running longer than that is a hang. The outer timeout catches a
  # target that never gets back to libFuzzer at all.
  if timeout $((SECONDS_EACH + 120)) "$BUILD/fuzz_$t" -max_total_time="$SECONDS_EACH" \
      -timeout=10 -rss_limit_mb=2048 "${dict[@]}" \
      -artifact_prefix="$BUILD/artifacts/$t-" "$BUILD/corpus/$t" "$BUILD/seeds/$t" \
      "$ROOT/fuzz/corpus/$t" \
      >"$BUILD/logs/$t.log" 2>&1; then
    echo "pass fuzz_$t ($(grep -o 'Done [0-9]* runs' "$BUILD/logs/$t.log" || echo '?'))"
    passed=$((passed + 1))
  else
    echo "FAIL fuzz_$t: see $BUILD/logs/$t.log and $BUILD/artifacts/"
    grep -E 'property broken|ERROR:|SUMMARY:|Test unit written' "$BUILD/logs/$t.log" | head -n 8
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
