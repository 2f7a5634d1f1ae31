#!/usr/bin/env bash
# Walks the stamped help sets of the end-to-end cases (those with a check-links file) in
# headless Chromium: next to the last page, previous back to the first. Installs the
# DevTools client (puppeteer-core, from package-lock.json) into tests/browser/node_modules
# when it is missing; Chromium and Node.js come from scripts/install-deps.sh test.
#   tests/browser/run.sh
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
CHROMIUM=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$CHROMIUM" ] || ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "browser test: needs chromium, node and npm (scripts/install-deps.sh test)" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
echo "== the stamped sets walked in Chromium"
if [ ! -d "$HERE/node_modules/puppeteer-core" ]; then
  (cd "$HERE" && npm ci --no-audit --no-fund --loglevel=error)
fi
sets=$(mktemp)
trap 'rm -f "$sets"' EXIT
python3 "$HERE/sets.py" "$ROOT/navstamp/e2e" >"$sets"
node "$HERE/walk_sets.mjs" "$sets" "$CHROMIUM"
