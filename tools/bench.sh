#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release and runs every one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh test
. tools/test-env.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in $(find build/bench/bench -maxdepth 2 -type f -executable -name '*_bench' | sort); do
  echo "=== $b"
  "$b" "$@"
done
