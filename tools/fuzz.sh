#!/usr/bin/env bash
# Builds the fuzzers (clang, AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) and
# runs each one for the given number of seconds (default 60), all at once, on a copy of
# its seed corpus in build/fuzz-run/ (or $FUZZ_RUN_DIR). Fails when a fuzzer finds a crash, a leak, a hang or
# a broken check; the input that did it is left in build/fuzz-run/artifacts/.
#   tools/fuzz.sh [seconds]          the short run of the checks: tools/fuzz.sh
#   tools/fuzz.sh 900                a long run, 15 minutes a fuzzer
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
fuzzers=(load_flow_fuzzer report_fuzzer reader_link_fuzzer)

host=build/fuzz-host
cmake -S . -B "$host" -G Ninja -DOSTREVIK_TESTS=OFF -DOSTREVIK_BENCH=OFF >/dev/null
CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-8}" cmake --build "$host" --target fuzz

run="${FUZZ_RUN_DIR:-build/fuzz-run}"
rm -rf "$run"
mkdir -p "$run/artifacts"
pids=()
for f in "${fuzzers[@]}"; do
  cp -r "fuzz/corpus/$f" "$run/$f"
  dict=()
  [[ -f "fuzz/$f.dict" ]] && dict=("-dict=fuzz/$f.dict")
  # Inputs up to a whole key with the report texts or a whole read's script; a single
  # input slower than 10 s counts as a hang.
  "$host/fuzz-build/fuzz/$f" "$run/$f" "${dict[@]}" -max_len=70000 -timeout=10 \
    -rss_limit_mb=2048 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$run/artifacts/$f-" >"$run/$f.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!fuzzers[@]}"; do
  f="${fuzzers[$i]}"
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  echo "=== $f: $status ($run/$f.log)"
  grep -E '^#[0-9]+\s+DONE|^stat::number_of_executed_units|^stat::peak_rss_mb' "$run/$f.log" || true
  [[ $status == ok ]] || tail -n 40 "$run/$f.log"
done
exit "$failed"
