#!/usr/bin/env bash
# Proves the program on Windows: cross-builds everything with MinGW-w64 and the Qt of
# tools/windows-qt.sh, runs under wine every test suite that needs no Linux (ctest -LE
# linux-only), puts the Windows folder together and packs it as
# build/windows/Ostrevik-<version>-win64.zip. Then, unpacked into a fresh wine prefix with
# nothing else on its path, the folder must hold every DLL its programs import, ostrevik.exe
# must start, the main window must open a sample key, and ostrevik-dump.exe must write, byte
# for byte, what the Linux build writes for every sample key (output, errors, exit code).
# ostrevik-samplegen.exe must write the committed sample keys. Exits non-zero on any failure.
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
export WINEDEBUG=-all
# A prefix made from nothing; the first start takes longer than test discovery waits. Its
# server and wine's own services then stay up until the script ends: tests started together
# do not race to start them, and no service started by a test holds on to its output pipe.
prefixes=()
fresh_prefix() {
  rm -rf "$1"
  mkdir -p "$1"
  WINEPREFIX=$1 "$wine" wineboot --init >/dev/null 2>&1
  WINEPREFIX=$1 "$wineserver" -w
  WINEPREFIX=$1 "$wineserver" -p
  WINEPREFIX=$1 "$wine" cmd /c exit </dev/null >/dev/null 2>&1
  prefixes+=("$1")
}
end_servers() {
  for prefix in "${prefixes[@]}"; do WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true; done
}
trap end_servers EXIT

echo "=== $windows (MinGW-w64, Qt for Windows)"
start=$SECONDS
qt=$(JOBS=$jobs tools/windows-build.sh)
echo "Built in $((SECONDS - start)) s with the Qt in $qt"
build_prefix=$PWD/$windows/wineprefix
fresh_prefix "$build_prefix"
ctest --test-dir "$windows" --output-on-failure -j "$jobs" --timeout 300 -LE linux-only
# The build's programs find Qt's DLLs and MinGW's through the path.
in_build_prefix() {
  WINEPREFIX=$build_prefix WINEPATH="Z:${qt//\//\\}\\bin" "$wine" "$@"
}

echo "=== The Windows folder"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")
name=Ostrevik-$version-win64
folder=$windows/$name
rm -rf "$folder" "$windows/$name.zip"
# Everything the programs load, and nothing else: no deployment tool exists for a cross
# build, so the list is here and the checks below prove it complete.
files=(
  "$windows/app/ostrevik.exe" "$windows/tools/ostrevik-dump/ostrevik-dump.exe"
  "$qt"/bin/{Qt6Core,Qt6Gui,Qt6Widgets,Qt6SerialPort,Qt6Sql,Qt6PrintSupport}.dll
  "$qt"/bin/{libstdc++-6,libgcc_s_seh-1,libwinpthread-1,libpq}.dll
)
# Qt 6's Windows print support lives in Qt6PrintSupport.dll itself, with no plugin.
plugins=(platforms/qwindows styles/qwindowsvistastyle sqldrivers/qsqlite sqldrivers/qsqlpsql)
mkdir -p "$folder"/{translations,samples}
cp "${files[@]}" "$folder/"
for plugin in "${plugins[@]}"; do
  mkdir -p "$folder/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin.dll" "$folder/$plugin.dll"
done
# Qt's own texts (buttons of the boxes, the file dialogs) in Russian; start-up looks here first.
cp /usr/share/qt6/translations/qtbase_ru.qm "$folder/translations/"
cp "${samples[@]}" "$folder/samples/"
# Notepad of every Windows version reads UTF-8 with a byte order mark and CRLF line ends.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' packaging/windows/README.txt; } >"$folder/README.txt"
# The licence texts and notices that the shipped libraries ask to travel with them.
mkdir -p "$folder/licenses"
cp third_party/qtserialport-6.4.2/LICENSES/{LGPL-3.0-only,GPL-3.0-only}.txt "$folder/licenses/"
cp /usr/share/doc/libqt6core6/copyright "$folder/licenses/Qt.txt"
cp /usr/share/doc/libpq5/copyright "$folder/licenses/libpq.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$folder/licenses/MinGW-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$folder/licenses/GCC-runtime.txt"
(cd "$windows" && find "$name" -type f | LC_ALL=C sort)
(cd "$windows" && cmake -E tar cf "$name.zip" --format=zip "$name")

echo "=== The unpacked folder in a fresh prefix"
unpacked=$windows/unpacked
clean_prefix=$PWD/$windows/wineprefix-clean
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "../$name.zip")
unpacked=$unpacked/$name
fresh_prefix "$clean_prefix"
in_clean_prefix() {
  WINEPREFIX=$clean_prefix WINEPATH= "$wine" "$@"
}
failures=0
# Every DLL a program or plugin imports is in the folder or one of the system's (the API
# sets, api-ms-win-*, are names the loader resolves).
system32=$clean_prefix/drive_c/windows/system32
while read -r module; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\s*DLL Name: //p'); do
    [[ ${dll,,} == api-ms-win-* ]] && continue
    if [ -z "$(find "$unpacked" "$system32" -maxdepth 1 -iname "$dll" | head -n 1)" ]; then
      echo "MISSING: $dll, imported by ${module#"$unpacked"/}" >&2
      failures=$((failures + 1))
    fi
  done
done < <(find "$unpacked" -iname '*.exe' -o -iname '*.dll')
# The program carries its manifest (common controls 6) and Explorer's icon.
resources=$(x86_64-w64-mingw32-windres -i "$unpacked/ostrevik.exe" -O rc)
if ! grep -q 'Microsoft.Windows.Common-Controls' "$unpacked/ostrevik.exe" ||
  ! grep -q 'Type: group icon' <<<"$resources"; then
  echo "ostrevik.exe lacks its manifest or its icon." >&2
  failures=$((failures + 1))
fi
# The program starts on the real Windows platform plugin and stays up until it is ended.
status=0
WINEPREFIX=$clean_prefix xvfb-run -a -s "-screen 0 1024x768x24" \
  timeout 20 "$wine" "$unpacked/ostrevik.exe" || status=$?
WINEPREFIX=$clean_prefix "$wineserver" -k || true
if [ $status -ne 124 ]; then
  echo "ostrevik.exe ended by itself, with status $status, in the fresh prefix." >&2
  failures=$((failures + 1))
fi
# The main window opens a sample key and shows what the command-line decoder shows: the
# window suite runs from the folder, with the folder's ostrevik-dump.exe.
cp "$windows/tests/viewer/SampleKeysTest.exe" "$qt/bin/Qt6Test.dll" "$unpacked/"
cp "$qt/plugins/platforms/qoffscreen.dll" "$unpacked/platforms/"
if ! WINEPREFIX=$clean_prefix WINEPATH= WINEQT_QPA_PLATFORM=offscreen \
  WINEQT_FORCE_STDERR_LOGGING=1 OSTREVIK_DUMP="$unpacked/ostrevik-dump.exe" \
  "$wine" "$unpacked/SampleKeysTest.exe"; then
  echo "The window suite failed in the unpacked folder." >&2
  failures=$((failures + 1))
fi
rm "$unpacked/SampleKeysTest.exe" "$unpacked/Qt6Test.dll" "$unpacked/platforms/qoffscreen.dll"

echo "=== $linux (reference)"
cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_IMAGE_ONLY=ON \
  -DOSTREVIK_TESTS=OFF -DOSTREVIK_BENCH=OFF >/dev/null
cmake --build "$linux" -j "$jobs" --target ostrevik-dump

echo "=== ostrevik-dump.exe of the unpacked folder against Linux"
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
        program=(in_clean_prefix "$unpacked/ostrevik-dump.exe")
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
  in_build_prefix "$windows/tools/samplegen/ostrevik-samplegen.exe" \
    "${words[@]:1:${#words[@]}-2}" "$out/$(basename "$sample")"
  if ! cmp -s "$sample" "$out/$(basename "$sample")"; then
    echo "DIFFERENT: ${words[*]} under wine" >&2
    differences=$((differences + 1))
  fi
  run=$((run + 1))
  regenerated=$((regenerated + 1))
done < <(grep -o 'ostrevik-samplegen --kind [^`]*' samples/README.md)
if [ $regenerated -ne ${#samples[@]} ]; then
  echo "samples/README.md gives the command of $regenerated of ${#samples[@]} sample keys." >&2
  differences=$((differences + 1))
fi

if [ $((differences + failures)) -ne 0 ]; then
  echo "$failures failures of the unpacked folder, $differences differences between the" \
    "Windows and the Linux output." >&2
  exit 1
fi
echo "Windows build passed its tests; the folder runs alone; output identical to Linux on" \
  "$run runs. The package: $windows/$name.zip"
