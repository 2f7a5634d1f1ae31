#!/usr/bin/env bash
# Runs navstamp and vellumfix on a fresh copy of the sample help set and says where to look.
#   examples/demo.sh    builds the two programs into build/ when needed, then fills out/demo/
# BUILD_DIR=<dir> picks another native build directory. Needs cmake and a C++ compiler
# (./build.sh demo installs them when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
DEMO=out/demo

. scripts/lib.sh
# Every run only brings the two programs up to date; a new build directory gets no tests.
build_programs "$BUILD"

rm -rf "$DEMO"
mkdir -p "$(dirname "$DEMO")"
cp -R examples/helpset "$DEMO"

# Nothing to answer: -y skips navstamp's question, and no input is waiting.
echo "== navstamp -path $DEMO -y"
"$BUILD/navstamp/navstamp" -path "$DEMO" -y </dev/null
echo "== vellumfix -path $DEMO"
"$BUILD/vellumfix/vellumfix" -path "$DEMO" </dev/null

cat <<DONE
== Done. The sample set is in examples/helpset/, the stamped copy in $DEMO/.
Open these in a browser:
   $PWD/$DEMO/index.htm         the contents beside the topics
   $PWD/$DEMO/formatting.htm    a topic page with both browse buttons
   $PWD/$DEMO/bookshelf.html    the bookshelf page after vellumfix
The message about glossary.htm is expected: the contents list a page the set lacks.
DONE
