#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release and runs every one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh test
. tools/test-env.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
# The archive's figures on PostgreSQL come from a throw-away server of their own.
if [ -z "${OSTREVIK_BENCH_PG:-}" ] && tools/pg-test-server.sh start "$PWD/build/bench/pgserver"; then
  trap 'tools/pg-test-server.sh stop "$PWD/build/bench/pgserver"' EXIT
  export OSTREVIK_BENCH_PG="postgresql://postgres@$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$(readlink -f build/bench/pgserver)")/postgres"
fi
for b in $(find build/bench/bench -maxdepth 2 -type f -executable -name '*_bench' | sort); do
  echo "=== $b"
  "$b" "$@"
done
