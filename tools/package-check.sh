#!/usr/bin/env bash
# Builds the Debian package (Release), unpacks it into a scratch root and checks what a
# service engineer gets: the programs start from their installed place with the system's
# Qt, ostrevik-dump decodes an installed sample, the desktop entry validates and its icon
# and program are there; usi-sim answers a probe. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh test

jobs=${JOBS:-$(nproc)}
build=build/package
root="$build/root"

fail() { echo "FAIL: $*" >&2; exit 1; }

echo "=== $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_TESTS=OFF \
  -DOSTREVIK_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/ostrevik_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/ostrevik_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no package"
deb=${debs[0]}

echo "=== $deb"
dpkg-deb --info "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
for field in Maintainer Section Description; do
  [ -n "$(dpkg-deb --field "$deb" "$field")" ] || fail "the package has no $field"
done
rm -rf "$root"
dpkg -x "$deb" "$root"

# Every program the build made is installed, linked against the system only.
programs=()
for program in ostrevik ostrevik-dump usi-sim; do
  installed="$root/usr/bin/$program"
  [ -x "$installed" ] || fail "$program is not installed"
  dynamic=$(readelf -d "$installed")
  if grep -Eq 'RPATH|RUNPATH' <<<"$dynamic"; then
    fail "$program keeps a library search path into the build"
  fi
  libraries=$(env -u LD_LIBRARY_PATH ldd "$installed")
  if grep -q 'not found' <<<"$libraries"; then
    fail "$program misses libraries: $(grep 'not found' <<<"$libraries")"
  fi
  programs+=("$program")
done
[[ " ${programs[*]} " == *" ostrevik-dump "* ]] || fail "ostrevik-dump was not built"
if [[ " ${programs[*]} " == *" ostrevik "* ]]; then
  for package in libqt6widgets6 qt6-qpa-plugins qt6-translations-l10n; do
    [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
  done
fi

shopt -s nullglob
samples=(samples/*.512)
installed_samples=("$root"/usr/share/ostrevik/samples/*.512)
[ ${#samples[@]} -gt 0 ] || fail "no sample keys in samples/"
[ ${#installed_samples[@]} -eq ${#samples[@]} ] ||
  fail "${#samples[@]} sample keys, ${#installed_samples[@]} installed"
for sample in "${installed_samples[@]}"; do
  cmp -s "$sample" "samples/$(basename "$sample")" || fail "$sample differs from its source"
  summary=$(env -u LD_LIBRARY_PATH "$root/usr/bin/ostrevik-dump" summary "$sample") ||
    fail "installed ostrevik-dump summary failed on $sample"
  [ -n "$summary" ] || fail "installed ostrevik-dump summary wrote nothing for $sample"
done
echo "ostrevik-dump decoded ${#installed_samples[@]} installed sample keys"
# Without a display, with the system's Qt and fonts, the installed tool writes a PDF report.
pdf="$build/report2.pdf"
rm -f "$pdf"
env -u LD_LIBRARY_PATH -u QT_QPA_PLATFORM "$root/usr/bin/ostrevik-dump" report2 \
  "${installed_samples[0]}" --out "$pdf" || fail "installed ostrevik-dump wrote no PDF report"
[ "$(head -c 5 "$pdf")" = "%PDF-" ] || fail "$pdf is no PDF"
echo "ostrevik-dump wrote $pdf"

if [[ " ${programs[*]} " == *" usi-sim "* ]]; then
  # The installed simulator answers the reading device's probe (00) with 01.
  coproc SIM { exec env -u LD_LIBRARY_PATH "$root/usr/bin/usi-sim" \
                 --image "${installed_samples[0]}" --baud 0; }
  sim_pid=$SIM_PID
  read -r -t 5 pty <&"${SIM[0]}" || fail "installed usi-sim named no pseudo-terminal"
  stty -F "$pty" raw -echo
  exec 3<>"$pty"
  printf '\000' >&3
  reply=$(timeout 5 head -c 1 <&3 | od -An -tx1 | tr -d ' \n')
  exec 3>&-
  kill "$sim_pid"
  wait "$sim_pid" || true
  [ "$reply" = 01 ] || fail "installed usi-sim answered the probe with '$reply'"
  echo "usi-sim answered the probe on $pty"
fi

if [[ " ${programs[*]} " == *" ostrevik "* ]]; then
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Still running when the time is up (124) means it started and ran its event loop.
  status=0
  env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/ostrevik" ||
    status=$?
  [ $status -eq 124 ] || fail "installed ostrevik ended with status $status instead of running"
  echo "ostrevik started offscreen and ran until stopped"
fi

entry="$root/usr/share/applications/ostrevik.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
icon=$(sed -n 's/^Icon=//p' "$entry")
if [[ " ${programs[*]} " == *" ostrevik "* ]]; then
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/usr/bin/$exec_program" ] ||
    fail "the desktop entry starts $exec_program, which is not installed"
fi
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
for size in 16 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not $size x $size"
done
echo "Package check passed: $deb"
