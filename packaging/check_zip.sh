#!/usr/bin/env bash
# Checks the Windows .zip as a user gets it: the programs with the manuals, README and the
# licences beside them, the programs marked for address space randomisation (high-entropy
# too) and for no execution from data pages, and text manuals that break no word across
# lines.
#   check_zip.sh <build dir> <objdump> <scratch dir>
set -euo pipefail
build=$1
objdump=$2
. "$(dirname "$0")/check_lib.sh"
scratch=$(fresh_scratch "$3")

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
zips=("$scratch"/pkg/*-win64.zip)
[ ${#zips[@]} = 1 ] && [ -f "${zips[0]}" ] || fail "cpack made no single .zip: ${zips[*]}"
listing=$(cmake -E tar tf "${zips[0]}")
for file in navstamp.exe vellumfix.exe README.txt LICENSE.txt LICENSE-lexbor.txt \
  NOTICE-lexbor.txt navstamp.txt vellumfix.txt; do
  grep -q "/$file\$" <<<"$listing" || fail "the .zip lacks $file"
done

# Older linkers did not set these marks by default.
for exe in "$build/navstamp/navstamp.exe" "$build/vellumfix/vellumfix.exe"; do
  header=$("$objdump" -p "$exe")
  for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    grep -qw "$flag" <<<"$header" || fail "$exe is not marked $flag"
  done
done

if grep -n '[[:alpha:]]-.$' "$build/navstamp.txt" "$build/vellumfix.txt"; then
  fail "a text manual breaks words across lines"
fi
echo "the .zip holds what a Windows user needs"
