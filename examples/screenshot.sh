#!/usr/bin/env bash
# Takes the README's pictures as headless Chromium shows them. Installs what it needs when
# missing (as root).
#   examples/screenshot.sh [page]    docs/stamped-page.png: a topic page of the sample set
#                                    after navstamp (default formatting.htm)
#   examples/screenshot.sh --gallery [page]
#                                    docs/gallery-page.png: a page of the end-to-end gallery
#                                    of other generators' shapes after navstamp (default
#                                    pg/sql-select.html: head, body tag and content on one line)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --gallery ]; then
  PAGE=${2:-pg/sql-select.html}
  PNG=docs/gallery-page.png
  SET=out/gallery
else
  PAGE=${1:-formatting.htm}
  PNG=docs/stamped-page.png
  SET=out/demo
fi

scripts/install-deps.sh screenshot

examples/demo.sh >/dev/null  # builds the programs, fills out/demo
if [ "$SET" = out/gallery ]; then
  rm -rf "$SET"
  cp -R navstamp/e2e/other-generators/before "$SET"
  build/navstamp/navstamp -path "$SET" -y </dev/null >/dev/null
fi

# A new, empty profile each time, and nothing that reaches out to the network.
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
mkdir -p docs
timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --hide-scrollbars --force-device-scale-factor=2 --user-data-dir="$profile" \
  --screenshot="$PWD/$PNG" --window-size=820,500 "file://$PWD/$SET/$PAGE" \
  >/dev/null 2>&1
echo "screenshot: $PNG shows $SET/$PAGE"
