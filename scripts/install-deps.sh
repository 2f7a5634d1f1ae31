#!/usr/bin/env bash
# Installs what a job needs, on Debian and as root, and only what is missing. Without root it
# names the missing packages and fails; outside Debian it names them and leaves the rest to
# the build. ./build.sh and .ci/run call it; CMake never installs anything.
#   scripts/install-deps.sh JOB...
# Jobs:
#   build        the programs alone (cmake, a C++ compiler, ninja or make): ./build.sh build, demo
#   test         everything ./build.sh test runs: native and Windows builds and tests under
#                Wine, the package test, the browser walk, the sanitizer build and the fuzz
#                smoke run
#   faults       tests/faults/run.sh
#   package      packaging/package.sh: the .deb, checked with lintian, and the Windows .zip
#   bench        bench/run.sh
#   screenshot   examples/screenshot.sh
set -euo pipefail

# Debian packages per job (build is checked by command instead: any compiler will do).
TEST=(cmake ninja-build g++ clang python3 googletest libgtest-dev g++-mingw-w64-x86-64-posix
      wine64 dpkg-dev lintian groff-base bash-completion locales nodejs chromium)
FAULTS=(cmake ninja-build g++ python3 googletest libgtest-dev util-linux mount)
PACKAGE=(cmake ninja-build g++ dpkg-dev g++-mingw-w64-x86-64-posix groff-base lintian)
BENCH=(cmake ninja-build g++ python3 time libbenchmark-dev)
SCREENSHOT=(cmake g++ chromium)

# install PKG...: installs the packages that are missing.
install() {
  local missing=() p
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "install-deps: not a Debian system; the job needs: $*" >&2
    return 0
  fi
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages; run as root or install: ${missing[*]}" >&2
    return 1
  fi
  echo "== installing ${missing[*]}"
  # Waits for another apt or dpkg run to end rather than failing at once.
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    "${missing[@]}" >/dev/null
}

# The programs' build: cmake, a C++ compiler and ninja or make, whichever are there.
install_build_tools() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v c++ >/dev/null || command -v g++ >/dev/null || command -v clang++ >/dev/null ||
    missing+=(g++)
  command -v ninja >/dev/null || command -v make >/dev/null || missing+=(make)
  [ ${#missing[@]} -eq 0 ] || install "${missing[@]}"
}

# libFuzzer comes with clang's runtime libraries; Debian ships them in libclang-rt-NN-dev.
install_libfuzzer() {
  local dir
  command -v clang >/dev/null || return 0
  dir=$(clang -print-runtime-dir 2>/dev/null || true)
  [ -f "$dir/libclang_rt.fuzzer-x86_64.a" ] && return 0
  install "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
}

# The Japanese locales in which the tests of names in a double-byte code page run: UTF-8 for
# Wine (whose ANSI code page then is 932, Shift-JIS) and Shift-JIS for the POSIX build.
install_japanese_locales() {
  local have
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-')
  if [ "$(id -u)" != 0 ]; then
    grep -qx 'ja_jp.utf8' <<<"$have" && grep -qx 'ja_jp.sjis' <<<"$have" ||
      echo "install-deps: the Japanese locales are missing; their tests skip" >&2
    return 0
  fi
  grep -qx 'ja_jp.utf8' <<<"$have" || localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  # Shift-JIS is not ASCII-compatible by the C standard's letter: localedef warns and says so
  # in its status, and makes the locale all the same.
  grep -qx 'ja_jp.sjis' <<<"$have" || localedef -i ja_JP -f SHIFT_JIS ja_JP.SJIS 2>/dev/null || true
}

[ $# -gt 0 ] || {
  sed -n '2,13s/^# \{0,1\}//p' "$0" >&2
  exit 2
}
for job in "$@"; do
  case $job in
    build) install_build_tools ;;
    test) install "${TEST[@]}" && install_libfuzzer && install_japanese_locales ;;
    faults) install "${FAULTS[@]}" ;;
    package) install "${PACKAGE[@]}" ;;
    bench) install "${BENCH[@]}" ;;
    screenshot) install "${SCREENSHOT[@]}" ;;
    *)
      echo "install-deps: no job named $job" >&2
      exit 2
      ;;
  esac
done
