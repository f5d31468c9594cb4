#!/usr/bin/env bash
# Proves the program on Windows: cross-builds everything with MinGW-w64 and the Qt of
# tools/windows-qt.sh and packs the Windows folder of the install rules
# (tools/windows-build.sh), runs under wine every test suite that needs no Linux (ctest -LE
# linux-only). Then, unpacked from build/windows/Ostrevik-<version>-win64.zip into a fresh wine
# prefix with nothing else on its path, the folder must be stripped, hold every DLL its
# programs import, ostrevik.exe must start, the main window must open a sample key, and every
# command of the folder's ostrevik-dump.exe, run on a virtual display where a box would stay
# open, must write what the Linux build writes (output, errors, exit code and the files it
# writes: byte for byte, PDF by their text, pages and fonts), leaving the folder as it was
# unpacked; its archive commands must reach a PostgreSQL server on this machine over TLS with
# verify-full only when the server's certificate is the one for its address from the
# authority named. ostrevik-samplegen.exe must write the committed sample keys. Every path of
# those commands is also given in Cyrillic; the prefix has no fonts but the folder's, and a
# document without them is refused. The installer Ostrevik-<version>-win64.msi must install,
# open a key by its association, upgrade and uninstall (tools/windows-msi-check.sh). Exits
# non-zero on any failure. The steps are the functions below, in the order the end of the
# script gives.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh windows

jobs=${JOBS:-$(nproc)}
windows=build/windows
# The Linux build the folder's ostrevik-dump.exe is compared with: a Release build of its own, or
# one already made of this tree (the test command gives the package's).
linux=${OSTREVIK_REFERENCE_BUILD:-build/windows-reference}
build_prefix=$PWD/$windows/wineprefix
clean_prefix=$PWD/$windows/wineprefix-clean
out=$windows/dump-compare
pg_tls=$PWD/$out/pg-tls
# The failures of the folder, the differences between its output and Linux's, and the command
# lines run on both sides.
failures=0
differences=0
run=0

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
# The build's programs find Qt's DLLs and MinGW's through the path.
in_build_prefix() {
  WINEPREFIX=$build_prefix WINEPATH="Z:${qt//\//\\}\\bin" "$wine" "$@"
}

# The cross build and its suites under wine, in the build's own prefix.
build_and_run_suites() {
  echo "=== $windows (MinGW-w64, Qt for Windows)"
  local start=$SECONDS
  qt=$(JOBS=$jobs tools/windows-build.sh)
  echo "Built in $((SECONDS - start)) s with the Qt in $qt"
  fresh_prefix "$build_prefix"
  ctest --test-dir "$windows" --output-on-failure -j "$jobs" --timeout 300 -LE linux-only
}

# The zip's listing; the unstripped zip for crash analysis holds the very same files.
check_zips() {
  echo "=== The Windows folder"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")
  name=Ostrevik-$version-win64
  zip=$windows/$name.zip
  debug_zip=$windows/$name-debug.zip
  listing() { cmake -E tar tf "$1" | sed 's|^[^/]*/||' | LC_ALL=C sort; }
  listing "$zip"
  echo "$zip: $(stat -c %s "$zip") bytes; unstripped, $debug_zip: $(stat -c %s "$debug_zip") bytes"
  if [ "$(listing "$zip")" != "$(listing "$debug_zip")" ]; then
    echo "$debug_zip holds other files than $zip." >&2
    failures=$((failures + 1))
  fi
}

# The zip unpacked, and a fresh prefix for it.
unpack_into_fresh_prefix() {
  echo "=== The unpacked folder in a fresh prefix"
  unpacked=$windows/unpacked
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "../$name.zip")
  unpacked=$unpacked/$name
  as_unpacked=$(cd "$unpacked" && find . | LC_ALL=C sort)
  fresh_prefix "$clean_prefix"
}

# The fresh prefix's fonts folder is empty: the folder's own fonts must give the windows, the
# PDF reports and the charts their faces.
check_prefix_without_fonts() {
  if [ -n "$(ls -A "$clean_prefix/drive_c/windows/Fonts")" ]; then
    echo "The fresh prefix's fonts folder is not empty." >&2
    failures=$((failures + 1))
  fi
}

# Every DLL a program or plugin imports is in the folder or one of the system's (the API
# sets, api-ms-win-*, are names the loader resolves); what ships carries no debug sections and
# no symbol table.
check_imports_and_stripping() {
  local system32=$clean_prefix/drive_c/windows/system32 module dll
  while read -r module; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\s*DLL Name: //p'); do
      [[ ${dll,,} == api-ms-win-* ]] && continue
      if [ -z "$(find "$unpacked" "$system32" -maxdepth 1 -iname "$dll" | head -n 1)" ]; then
        echo "MISSING: $dll, imported by ${module#"$unpacked"/}" >&2
        failures=$((failures + 1))
      fi
    done
    if x86_64-w64-mingw32-objdump -h "$module" | grep -q ' \.debug_' ||
      [ -n "$(x86_64-w64-mingw32-nm "$module" 2>/dev/null | head -n 1)" ]; then
      echo "NOT STRIPPED: ${module#"$unpacked"/}" >&2
      failures=$((failures + 1))
    fi
  done < <(find "$unpacked" -iname '*.exe' -o -iname '*.dll')
}

# The program carries its manifest (common controls 6) and Explorer's icon.
check_manifest_and_icon() {
  local resources
  resources=$(x86_64-w64-mingw32-windres -i "$unpacked/ostrevik.exe" -O rc)
  if ! grep -q 'Microsoft.Windows.Common-Controls' "$unpacked/ostrevik.exe" ||
    ! grep -q 'Type: group icon' <<<"$resources"; then
    echo "ostrevik.exe lacks its manifest or its icon." >&2
    failures=$((failures + 1))
  fi
}

# The program starts on the real Windows platform plugin and stays up until it is ended.
check_program_starts() {
  local status=0
  WINEPREFIX=$clean_prefix xvfb-run -a -s "-screen 0 1024x768x24" \
    timeout 20 "$wine" "$unpacked/ostrevik.exe" || status=$?
  WINEPREFIX=$clean_prefix "$wineserver" -k || true
  if [ $status -ne 124 ]; then
    echo "ostrevik.exe ended by itself, with status $status, in the fresh prefix." >&2
    failures=$((failures + 1))
  fi
}

# The Linux ostrevik-dump the folder's is compared with.
build_reference() {
  echo "=== $linux (reference)"
  if [ "$linux" = build/windows-reference ]; then
    cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_IMAGE_ONLY=OFF \
      -DOSTREVIK_TESTS=OFF -DOSTREVIK_BENCH=OFF >/dev/null
  fi
  cmake --build "$linux" -j "$jobs" --target ostrevik-dump
}

# The virtual display a box the program opened would wait on for a click until the time-out,
# and the comparison's folder, with the files the commands write in a folder named in
# Cyrillic.
start_display() {
  echo "=== Every command of ostrevik-dump.exe in the unpacked folder against Linux"
  . tools/test-env.sh
  rm -rf "$out"
  mkdir -p "$out/вывод"
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$out/display" 2>/dev/null &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; tools/pg-test-server.sh stop "$pg_tls"; end_servers' EXIT
  until [ -s "$out/display" ]; do sleep 0.1; done
  export DISPLAY=:$(cat "$out/display")
}

# Runs a command line on both sides, each with its own OUT file of the run and ARCHIVE file;
# compares what they print and exit with.
both() { # words...
  local side status part
  run=$((run + 1))
  for side in linux windows; do
    local words=("${@//OUT/$out/вывод/$run.$side.written}")
    words=("${words[@]//ARCHIVE/$out/архив.$side.sqlite}")
    status=0
    if [ $side = linux ]; then
      "$linux/tools/ostrevik-dump/ostrevik-dump" "${words[@]}" \
        >"$out/$run.$side.out" 2>"$out/$run.$side.err" || status=$?
    else
      timeout 60 "$wine" "$unpacked/ostrevik-dump.exe" "${words[@]}" \
        >"$out/$run.$side.out" 2>"$out/$run.$side.err" || status=$?
    fi
    echo "$status" >"$out/$run.$side.status"
  done
  for part in out err status; do
    if ! cmp -s "$out/$run.linux.$part" "$out/$run.windows.$part"; then
      echo "DIFFERENT $part: ostrevik-dump $* (see $out/$run.*.$part)" >&2
      differences=$((differences + 1))
    fi
  done
}
# What a written file says: the bytes of an RTF, key or picture (the same fonts, unhinted);
# the words, pages and embedded fonts of a PDF (the glyphs are placed by another font engine
# there, and the words of a chart are read in another order).
written() { # file, command
  case $1 in
    *.pdf) if [[ $2 == chart* ]]; then pdftotext "$1" - | tr -s ' \t\n' '\n' | LC_ALL=C sort
      else pdftotext "$1" - | tr -s ' \t'; fi && pdfinfo "$1" | grep '^Pages\|^Page size' &&
      pdffonts "$1" | awk 'NR > 2 { name = $1; sub(/^[A-Z]{6}\+/, "", name)
        print name " embedded: " $(NF - 4) }' | sort -u ;;
    *) cat "$1" ;;
  esac
}
compare_written() { # suffix, command
  local linux_file=$out/вывод/$run.linux.written.$1 windows_file=$out/вывод/$run.windows.written.$1
  [ -e "$linux_file" ] || [ -e "$windows_file" ] || return 0
  if [ ! -e "$windows_file" ] ||
    ! cmp -s <(written "$linux_file" "$2") <(written "$windows_file" "$2"); then
    echo "DIFFERENT file: $windows_file against $linux_file" >&2
    differences=$((differences + 1))
  fi
}

# Every decoding, report and chart command on every sample key, on a key in a folder named in
# Cyrillic and on a file that is no key (refusals must match too), and the help.
compare_commands() {
  head -c 100 /dev/zero >"$out/not-a-key.512"
  mkdir -p "$out/ключи"
  cp "${samples[0]}" "$out/ключи/кран.512"
  # KEY is the key, OUT.x a file the command writes. The same decimal separator on both sides,
  # whatever the locales say.
  local commands=("summary KEY --decimal-separator ." "blocks KEY" "blocks KEY --format csv"
    "calibration KEY"
    "life KEY --crane-group A5 --winch1-group M5 --winch2-classes T5/L1 --as-of 2026-12-22 --decimal-separator ."
    "life KEY --crane-cycles 300 --winch1-hours 7 --as-of 2026-12-22 --decimal-separator . --format csv"
    "report1 KEY --out OUT.rtf --name KB-403 --signature Ivanov"
    "report2 KEY --from 10 --to 120 --out OUT.rtf"
    "report1 KEY --out OUT.pdf" "report2 KEY --from 0 --to 60 --out OUT.pdf"
    "chart spectrum KEY --out OUT.png" "chart records KEY --out OUT.pdf"
    "compare KEY ${samples[0]}")
  local key command words suffix
  for key in "${samples[@]}" "$out/ключи/кран.512" "$out/not-a-key.512"; do
    for command in "${commands[@]}"; do
      read -ra words <<<"${command//KEY/$key}"
      both "${words[@]}"
      for suffix in rtf pdf png; do compare_written $suffix "$command"; done
    done
  done
  both --help
}

# The archive, a SQLite file of each side's own named in Cyrillic: the same counts and cranes,
# also of a Cyrillic folder and file imported; each readout is shown, and comes back byte for
# byte.
compare_sqlite_archive() {
  both archive import samples "$out/not-a-key.512" --archive sqlite:ARCHIVE
  both archive import "$out/ключи" --archive sqlite:ARCHIVE
  both archive import "$out/ключи/кран.512" --archive sqlite:ARCHIVE
  both archive list --archive sqlite:ARCHIVE
  sqlite_list=$out/$run.linux.out
  local sample hash verb status
  for sample in "${samples[@]}"; do
    hash=$(sha256sum "$sample" | cut -c1-12)
    for verb in show export; do
      status=0
      timeout 60 "$wine" "$unpacked/ostrevik-dump.exe" archive "$verb" "$hash" \
        --archive "sqlite:$out/архив.windows.sqlite" --out "$out/вывод/$hash.512" \
        >"$out/$hash.$verb" 2>&1 || status=$?
      if [ $status -ne 0 ] || { [ $verb = export ] && ! cmp -s "$sample" "$out/вывод/$hash.512"; }; then
        echo "archive $verb $hash of $sample failed with $status (see $out/$hash.$verb)" >&2
        differences=$((differences + 1))
      fi
    done
  done
}

# A PostgreSQL archive over TLS, verify-full: the server's certificate for 127.0.0.1 from the
# test authority is taken, the Windows side imports the samples through it and both list the
# cranes of the SQLite archive above; another authority's trust, or the address 127.0.0.2 the
# certificate does not name, is refused with libpq's reason, alike on both sides.
check_tls_archive() {
  tools/pg-test-server.sh start-tls "$pg_tls"
  pg_port=$(cat "$pg_tls/port")
  psql -h "$(readlink "$pg_tls")" -p "$pg_port" -U postgres -d postgres -Atqc \
    'CREATE DATABASE archive' >/dev/null
  tls_address() { # host, root certificate
    echo "postgresql://postgres@$1:$pg_port/archive?sslmode=verify-full&sslrootcert=$2"
  }
  # Windows itself writes the authority's path with backslashes.
  local windows_root status=0 tls_case host root expected
  windows_root="Z:$(readlink "$pg_tls")/tls/ca.crt"
  timeout 60 "$wine" "$unpacked/ostrevik-dump.exe" archive import samples \
    --archive "$(tls_address 127.0.0.1 "${windows_root//\//\\}")" >/dev/null \
    2>"$out/tls-import.err" || status=$?
  if [ $status -ne 0 ]; then
    echo "archive import over TLS with the authority at $windows_root failed ($status," \
      "see $out/tls-import.err)" >&2
    failures=$((failures + 1))
  fi
  for tls_case in "127.0.0.1 ca.crt 0" "127.0.0.1 other-ca.crt 1" "127.0.0.2 ca.crt 1"; do
    read -r host root expected <<<"$tls_case"
    both archive list --archive "$(tls_address "$host" "$(readlink "$pg_tls")/tls/$root")"
    if [ "$(cat "$out/$run.windows.status")" != "$expected" ] ||
      { [ "$expected" = 0 ] && ! cmp -s "$sqlite_list" "$out/$run.windows.out"; }; then
      echo "archive list over TLS to $host trusting $root ended with" \
        "$(cat "$out/$run.windows.status"), not $expected, or listed other cranes than" \
        "$sqlite_list (see $out/$run.windows.*)" >&2
      failures=$((failures + 1))
    fi
  done
  tools/pg-test-server.sh stop "$pg_tls"
}

# Without --archive: the user's own file, in the local application data.
check_own_archive() {
  local status=0
  timeout 60 "$wine" "$unpacked/ostrevik-dump.exe" archive import samples >/dev/null || status=$?
  if [ $status -ne 0 ] ||
    [ -z "$(find "$clean_prefix/drive_c/users" -path '*/AppData/Local/Ostrevik/Ostrevik/archive.sqlite')" ]; then
    echo "archive import into the user's own archive failed ($status) or wrote elsewhere" \
      "than %LOCALAPPDATA%\\Ostrevik\\Ostrevik\\archive.sqlite." >&2
    failures=$((failures + 1))
  fi
}

# None of the commands changed the unpacked folder.
check_folder_unchanged() {
  if [ "$(cd "$unpacked" && find . | LC_ALL=C sort)" != "$as_unpacked" ]; then
    echo "The commands changed the unpacked folder." >&2
    failures=$((failures + 1))
  fi
}

# Without the offscreen platform a command that draws ends with its message, no box.
check_without_offscreen() {
  local bare=$windows/unpacked/without-offscreen status=0
  rm -rf "$bare"
  cp -r "$unpacked" "$bare"
  rm "$bare/platforms/qoffscreen.dll"
  timeout 60 "$wine" "$bare/ostrevik-dump.exe" chart spectrum "${samples[0]}" --out "$out/bare.png" \
    2>"$out/bare.err" || status=$?
  if [ $status -ne 1 ] || ! grep -q 'offscreen' "$out/bare.err"; then
    echo "Without qoffscreen.dll, chart ended with $status (see $out/bare.err)." >&2
    failures=$((failures + 1))
  fi
  rm -rf "$bare"
}

# Without the fonts beside it in a prefix with none, a PDF report or a chart is refused with
# its message, never written as bars or boxes.
check_without_fonts() {
  local bare=$windows/unpacked/without-fonts document words status
  rm -rf "$bare"
  cp -r "$unpacked" "$bare"
  rm -r "$bare/fonts"
  for document in "report1 ${samples[0]} --out $out/bare.pdf" "chart spectrum ${samples[0]} --out $out/bare.png"; do
    read -ra words <<<"$document"
    status=0
    timeout 60 "$wine" "$bare/ostrevik-dump.exe" "${words[@]}" 2>"$out/bare.err" || status=$?
    if [ $status -ne 1 ] || ! grep -q 'Нет шрифта' "$out/bare.err" || [ -e "${words[-1]}" ]; then
      echo "Without fonts, ${words[0]} ended with $status or wrote ${words[-1]} (see $out/bare.err)." >&2
      failures=$((failures + 1))
    fi
  done
  rm -rf "$bare"
}

# The main window opens a sample key and shows what the command-line decoder shows: the
# window suite runs from a copy of the folder with the test beside the program, with the
# unpacked folder's ostrevik-dump.exe.
check_window_suite() {
  local suite=$windows/unpacked/with-suite
  rm -rf "$suite"
  cp -r "$unpacked" "$suite"
  cp "$windows/tests/viewer/SampleKeysTest.exe" "$qt/bin/Qt6Test.dll" "$suite/"
  if ! WINEPREFIX=$clean_prefix WINEPATH= WINEQT_QPA_PLATFORM=offscreen \
    WINEQT_FORCE_STDERR_LOGGING=1 OSTREVIK_DUMP="$unpacked/ostrevik-dump.exe" \
    "$wine" "$suite/SampleKeysTest.exe"; then
    echo "The window suite failed in the unpacked folder." >&2
    failures=$((failures + 1))
  fi
  rm -rf "$suite"
}

# ostrevik-samplegen.exe writes the same bytes as every sample's command in samples/README.md.
check_samplegen() {
  echo "=== ostrevik-samplegen.exe: the sample keys from their seeds"
  local regenerated=0 words sample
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
}

# The installer of the same files, in a fresh prefix of its own.
installer_step() {
  echo "=== The installer (tools/windows-msi-check.sh)"
  tools/windows-msi-check.sh "$windows" || failures=$((failures + 1))
}

# Every failure and difference counted above fails the check.
report() {
  if [ $((differences + failures)) -ne 0 ]; then
    echo "$failures failures of the unpacked folder, $differences differences between the" \
      "Windows and the Linux output." >&2
    exit 1
  fi
  echo "Windows build passed its tests; the folder runs alone; output identical to Linux on" \
    "$run runs. The package: $zip"
}

build_and_run_suites
check_zips
unpack_into_fresh_prefix
check_prefix_without_fonts
check_imports_and_stripping
check_manifest_and_icon
check_program_starts
build_reference
start_display
# The folder's commands run in the fresh prefix, with nothing else on their path.
WINEPREFIX=$clean_prefix "$wineserver" -p
export WINEPREFIX=$clean_prefix WINEPATH=
compare_commands
compare_sqlite_archive
check_tls_archive
check_own_archive
check_folder_unchanged
check_without_offscreen
check_without_fonts
unset WINEPREFIX WINEPATH
check_window_suite
check_samplegen
installer_step
report
