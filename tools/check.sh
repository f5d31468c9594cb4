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
tools/setup-deps.sh windows

. tools/test-env.sh
jobs=$(nproc)

# The Windows build, Qt for Windows first when it is not cached, is the longest step and needs
# nothing but the processors: it runs beside the Linux suites, at the lowest priority, so that it
# takes only what they leave idle (their waits, their single-threaded steps) and their timings
# see none of it. A process group of its own (job control), so that a failed suite ends it with
# the script, but not a session: a session would have a scheduling group of its own, beside the
# suites', and its priority would count only inside it. tools/windows-check.sh then finds it built.
mkdir -p build
windows_log=build/windows-build.log
set -m
nice -n 19 tools/windows-build.sh >"$windows_log" 2>&1 </dev/null &
windows_job=$!
set +m
trap 'kill -- -$windows_job 2>/dev/null || true' EXIT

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

# The normal suite runs on the programs the Debian package is made of.
. tools/package-options.sh
run_suite check "${package_options[@]}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DOSTREVIK_SANITIZE=ON -DOSTREVIK_BENCH=OFF
run_suite image-only -DOSTREVIK_IMAGE_ONLY=ON -DOSTREVIK_BENCH=OFF
echo "=== fuzzing"
tools/fuzz.sh 60
OSTREVIK_PACKAGE_BUILD=build/check tools/package-check.sh
echo "=== build/windows, built beside the Linux suites"
status=0
wait "$windows_job" || status=$?
grep -E '^(---|Qt .* built in|Building Qt)' "$windows_log" || true
if [ $status -ne 0 ]; then
  tail -n 60 "$windows_log"
  exit 1
fi
OSTREVIK_REFERENCE_BUILD=build/check tools/windows-check.sh
echo "All suites passed."
