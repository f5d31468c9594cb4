#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal build,
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, the decoding
# library built alone with nothing but the standard library, a short run of every
# fuzzer, the Debian package
# installed into a scratch root, and the whole program cross-built for Windows: its suites
# under wine and the Windows zip checked in a fresh wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh test

. tools/test-env.sh
jobs=$(nproc)

run_suite() { # name, cmake options...
  local dir="build/$1"; shift
  echo "=== $dir"
  # Only its owner may enter the build folder, as a checkout in a home of mode 0700: the
  # suites that run as nobody must need nothing inside the tree.
  mkdir -p "$dir"
  chmod 700 "$dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

run_suite check -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DOSTREVIK_SANITIZE=ON -DOSTREVIK_BENCH=OFF
run_suite image-only -DOSTREVIK_IMAGE_ONLY=ON -DOSTREVIK_BENCH=OFF
echo "=== fuzzing"
tools/fuzz.sh 60
tools/package-check.sh
tools/windows-check.sh
echo "All suites passed."
