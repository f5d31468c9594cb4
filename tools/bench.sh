#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release and runs every one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh test
. tools/test-env.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
# The benchmarks' archives (one of 7 GB) go in a folder of this run, removed however a
# benchmark ends: one that aborts or is killed leaves its temporary folders behind.
TMPDIR="$(mktemp -d "${TMPDIR:-/tmp}/ostrevik-bench.XXXXXX")"
export TMPDIR
# The archive's figures on PostgreSQL come from throw-away servers of their own; the office's
# delivery is measured on one that keeps its data as a real one does (fsync on).
servers=()
cleanup() {
  for s in "${servers[@]}"; do tools/pg-test-server.sh stop "$s"; done
  rm -rf "$TMPDIR"
}
trap cleanup EXIT
server_address() {
  echo "postgresql://postgres@$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$(readlink -f "$1")")/postgres"
}
if [ -z "${OSTREVIK_BENCH_PG:-}" ] && tools/pg-test-server.sh start "$PWD/build/bench/pgserver"; then
  servers+=("$PWD/build/bench/pgserver")
  export OSTREVIK_BENCH_PG="$(server_address build/bench/pgserver)"
fi
if [ -z "${OSTREVIK_BENCH_PG_FSYNC:-}" ] &&
  OSTREVIK_PG_FSYNC=on tools/pg-test-server.sh start "$PWD/build/bench/pgserver-fsync"; then
  servers+=("$PWD/build/bench/pgserver-fsync")
  export OSTREVIK_BENCH_PG_FSYNC="$(server_address build/bench/pgserver-fsync)"
fi
for b in $(find build/bench/bench -maxdepth 2 -type f -executable -name '*_bench' | sort); do
  echo "=== $b"
  "$b" "$@"
done
