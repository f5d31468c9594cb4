#!/usr/bin/env bash
# Proves the decoder on Windows: cross-builds image/, ostrevik-dump and the library's tests
# with MinGW-w64, runs the tests under wine, and checks that ostrevik-dump.exe writes, byte
# for byte, what the Linux build writes for every sample key (output, errors, exit code),
# and that ostrevik-samplegen.exe writes the committed sample keys. Exits non-zero on any
# failure or difference.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh windows

jobs=${JOBS:-$(nproc)}
windows=build/windows
linux=build/windows-reference

shopt -s nullglob
samples=(samples/*.512)
if [ ${#samples[@]} -eq 0 ]; then
  echo "No sample keys in samples/ to compare." >&2
  exit 1
fi

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEDEBUG=-all WINEPREFIX="$PWD/$windows/wineprefix"

echo "=== $windows (MinGW-w64)"
cmake -S . -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_IMAGE_ONLY=ON -DOSTREVIK_BENCH=OFF >/dev/null
cmake --build "$windows" -j "$jobs"
# The first start of a fresh prefix takes longer than test discovery waits.
mkdir -p "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
ctest --test-dir "$windows" --output-on-failure -j "$jobs" --timeout 300

echo "=== $linux (reference)"
cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_IMAGE_ONLY=ON \
  -DOSTREVIK_TESTS=OFF -DOSTREVIK_BENCH=OFF >/dev/null
cmake --build "$linux" -j "$jobs" --target ostrevik-dump

echo "=== ostrevik-dump: Windows against Linux"
out="$windows/dump-compare"
rm -rf "$out"
mkdir -p "$out"
# A file that is no key shows that refusals match too.
head -c 100 /dev/zero >"$out/not-a-key.512"
# The same decimal separator on both sides, whatever the locales say.
commands=("summary --decimal-separator ." "blocks" "blocks --format csv" "calibration"
  "life --crane-group A5 --winch1-group M5 --winch2-classes T5/L1 --as-of 2026-12-22 --decimal-separator ."
  "life --crane-cycles 300 --winch1-hours 7 --as-of 2026-12-22 --decimal-separator . --format csv")
differences=0
run=0
for key in "${samples[@]}" "$out/not-a-key.512"; do
  for command in "${commands[@]}"; do
    run=$((run + 1))
    read -ra words <<<"$command"
    for side in linux windows; do
      if [ $side = linux ]; then
        program=("$linux/tools/ostrevik-dump/ostrevik-dump")
      else
        program=("$wine" "$windows/tools/ostrevik-dump/ostrevik-dump.exe")
      fi
      status=0
      "${program[@]}" "${words[0]}" "$key" "${words[@]:1}" \
        >"$out/$run.$side.out" 2>"$out/$run.$side.err" || status=$?
      echo "$status" >"$out/$run.$side.status"
    done
    for part in out err status; do
      if ! cmp -s "$out/$run.linux.$part" "$out/$run.windows.$part"; then
        echo "DIFFERENT $part: ostrevik-dump $command $key (see $out/$run.*.$part)" >&2
        differences=$((differences + 1))
      fi
    done
  done
done

echo "=== ostrevik-samplegen.exe: the sample keys from their seeds"
# samples/README.md gives the command of every sample; Windows must write the same bytes.
regenerated=0
while read -r -a words; do
  sample=${words[-1]}
  "$wine" "$windows/tools/samplegen/ostrevik-samplegen.exe" "${words[@]:1:${#words[@]}-2}" \
    "$out/$(basename "$sample")"
  if ! cmp -s "$sample" "$out/$(basename "$sample")"; then
    echo "DIFFERENT: ${words[*]} under wine" >&2
    differences=$((differences + 1))
  fi
  run=$((run + 1))
  regenerated=$((regenerated + 1))
done < <(grep -o 'ostrevik-samplegen --kind [^`]*' samples/README.md)
"$wineserver" -w
if [ $regenerated -ne ${#samples[@]} ]; then
  echo "samples/README.md gives the command of $regenerated of ${#samples[@]} sample keys." >&2
  differences=$((differences + 1))
fi

if [ $differences -ne 0 ]; then
  echo "$differences differences between the Windows and the Linux output." >&2
  exit 1
fi
echo "Windows build passed its tests; output identical to Linux on $run runs."
