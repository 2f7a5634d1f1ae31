#!/usr/bin/env bash
# Takes the README's picture, docs/stamped-page.png: a topic page of the sample help set after
# navstamp, as headless Chromium shows it. Installs what it needs when missing (as root).
#   examples/screenshot.sh [page]    page: a file of the sample set (default formatting.htm)
set -euo pipefail
cd "$(dirname "$0")/.."
PAGE=${1:-formatting.htm}
PNG=docs/stamped-page.png

scripts/install-deps.sh screenshot

examples/demo.sh >/dev/null

# A new, empty profile each time, and nothing that reaches out to the network.
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
mkdir -p docs
timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --hide-scrollbars --force-device-scale-factor=2 --user-data-dir="$profile" \
  --screenshot="$PWD/$PNG" --window-size=820,500 "file://$PWD/out/demo/$PAGE" \
  >/dev/null 2>&1
echo "screenshot: $PNG shows out/demo/$PAGE"
