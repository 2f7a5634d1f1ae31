# Shared by the package tests: sourced, never run.

# fresh_scratch <dir>: empties <dir> and prints its absolute path.
fresh_scratch() {
  rm -rf "$1"
  mkdir -p "$1"
  (cd "$1" && pwd)
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
