#!/usr/bin/env bash
# The soak run (not part of the checks): the windows offscreen open a sample key, show
# every block, make both reports and save the image, ROUNDS times (default 1000) in one
# process; resident memory must not grow by more than 512 KiB once every key has been used
# twice (from there on the process is in its steady state). Then the same under
# AddressSanitizer's leak checker, ASAN_ROUNDS times (default 100).
#   tools/soak.sh [ROUNDS [ASAN_ROUNDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-1000}"
asan_rounds="${2:-100}"
tools/setup-deps.sh test
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-8}"

echo "=== soak: $rounds rounds"
cmake -S . -B build/soak -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREVIK_TESTS=OFF \
  -DOSTREVIK_BENCH=OFF >/dev/null
cmake --build build/soak -j "$jobs" --target ostrevik-soak
build/soak/tools/soak/ostrevik-soak --rounds "$rounds" samples/*.512

echo "=== soak under the leak checker: $asan_rounds rounds"
cmake -S . -B build/soak-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTREVIK_SANITIZE=ON \
  -DOSTREVIK_TESTS=OFF -DOSTREVIK_BENCH=OFF >/dev/null
cmake --build build/soak-asan -j "$jobs" --target ostrevik-soak
# The sanitizer holds freed memory back on purpose, so here only leaks count.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build/soak-asan/tools/soak/ostrevik-soak --rounds "$asan_rounds" --allowance-kib 10000000 \
  samples/*.512
echo "Soak passed."
