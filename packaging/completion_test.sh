#!/usr/bin/env bash
# Completes command lines with packaging/completion.bash as bash-completion would and
# compares the offers with what each case expects. Exit status 77 (skipped) without
# bash-completion.
#   completion_test.sh <completion.bash> <scratch dir>
set -uo pipefail
BASH_COMPLETION=/usr/share/bash-completion/bash_completion
[ -f "$BASH_COMPLETION" ] || {
  echo "bash-completion is not installed"
  exit 77
}
# shellcheck disable=SC1090
. "$BASH_COMPLETION"
. "$1"
rm -rf "$2"
mkdir -p "$2/help set/sub" "$2/helpdir"
touch "$2/help.htm"
cd "$2" || exit 1

failed=0
# check "<command line up to the cursor>" "<offers, sorted, one space apart>"
check() {
  local line=$1 want=$2 got
  read -r -a COMP_WORDS <<<"$line"
  [ "${line: -1}" = " " ] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _helptools "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " ")
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line' offers '$got', expected '$want'"
    failed=1
  fi
}

check "navstamp -" "--help --version -check -dir -lang -path -restamp -select -strict -toc -y"
check "navstamp -r" "-restamp"
check "vellumfix -" "--help --version -date -dir -once -path -strict -y -year"
check "navstamp --" "--help --version"
check "vellumfix --v" "--version"
check "navstamp -y -" "-check -dir -lang -path -restamp -select -strict -toc -y"
check "vellumfix -path x --" ""
check "navstamp -lang " "DEU ENU ESN FRA ITA JPN KOR PTB"
check "navstamp -LANG fr" "FRA"
check "vellumfix -lang " ""
check "navstamp -path " "help set helpdir"
check "vellumfix -DIR hel" "help set helpdir"
check "vellumfix -date " ""
check "navstamp -select " ""
exit $failed
