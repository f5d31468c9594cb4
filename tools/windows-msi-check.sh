#!/usr/bin/env bash
# Proves the installer of a Windows build (tools/windows-msi.sh) under wine, in a fresh prefix
# of its own: an older package of the same files installs quietly for the user into
# %LOCALAPPDATA%\Programs\Ostrevik with its Russian name and Start menu entry; "start кран.512"
# in a Cyrillic folder opens the key in the installed program, which keeps it in the user's
# archive under the system's form of its path; the build's package then replaces the older
# one in place (one product listed, of the new version, the archive untouched) and the
# installed program starts; "msiexec /x" removes the program's files and its entry and leaves
# the archive. Wine runs every installation elevated: that it needs no administrator rights
# shows only on Windows itself.
# Usage: tools/windows-msi-check.sh [BUILD-FOLDER]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
windows=${1:-build/windows}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEDEBUG=-all

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")
msi=$PWD/$windows/Ostrevik-$version-win64.msi
work=$PWD/$windows/msi-check
rm -rf "$work"
mkdir -p "$work"
older=$work/older.msi
tools/windows-msi.sh "$windows" "$version.0" "$older" >/dev/null
tools/windows-msi.sh "$windows" >/dev/null
failures=0
fail() {
  echo "MSI: $*" >&2
  failures=$((failures + 1))
}

export WINEPREFIX=$work/prefix
mkdir -p "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; "$wineserver" -k 2>/dev/null || true' EXIT
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

user=$WINEPREFIX/drive_c/users/$(id -un)
installed=$user/AppData/Local/Programs/Ostrevik
archive=$user/AppData/Local/Ostrevik/Ostrevik/archive.sqlite
shortcut=$user/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Остревик.lnk
# Wine keeps the products' entries in its registry files, other letters as \x escapes.
russian_name=$(python3 -c 'print("".join(c if ord(c) < 128 else "\\x%x" % ord(c) for c in "Остревик"))')
products() {
  name="\"DisplayName\"=\"$russian_name\"" awk '
    /^\[/ { uninstall = $0 ~ /CurrentVersion\\\\Uninstall\\\\/ }
    uninstall && $0 == ENVIRON["name"] { n++ }
    END { print n + 0 }' "$WINEPREFIX"/*.reg
}
msiexec() { # arguments...
  local status=0
  timeout 300 "$wine" msiexec "$@" /qn || status=$?
  "$wineserver" -w
  [ $status -eq 0 ] || fail "msiexec $* ended with $status"
}
windows_path() { echo "Z:${1//\//\\}"; }
dump() { timeout 60 "$wine" "$installed/ostrevik-dump.exe" "$@"; }

msiexec /i "$(windows_path "$older")"
[ -f "$installed/ostrevik.exe" ] && [ -f "$installed/fonts/LiberationMono-Regular.ttf" ] ||
  fail "the older package installed no program into $installed"
[ -f "$shortcut" ] || fail "no Start menu entry $shortcut"
[ "$(products)" = 1 ] || fail "$(products) products named Остревик after the first install"

# Explorer's way: the association, the path through the wide command line.
keys=$work/ключи
mkdir -p "$keys"
cp samples/crane-new.512 "$keys/кран.512"
hash=$(sha256sum "$keys/кран.512" | cut -c1-12)
(cd "$keys" && timeout 60 "$wine" cmd /c start кран.512) || fail "start кран.512 failed"
shown=
for _ in $(seq 60); do
  if shown=$(dump archive show "$hash" 2>/dev/null); then break; fi
  shown=
  sleep 1
done
"$wineserver" -k || true
"$wineserver" -w
# The tool's output doubles a backslash.
expected_source=$(windows_path "$keys/кран.512")
grep -qxF "from	file	${expected_source//\\/\\\\}" <<<"$shown" ||
  fail "start кран.512 left no readout from $expected_source in the archive: $shown"
[ -f "$archive" ] || fail "no archive at $archive"
archive_before=$(sha256sum "$archive" 2>/dev/null | cut -d' ' -f1)

msiexec /i "$(windows_path "$msi")"
[ "$(products)" = 1 ] || fail "$(products) products named Остревик after the upgrade"
product_version=$(sed -n 's/^ProductVersion\t//p' <(msiinfo export "$msi" Property) | tr -d '\r')
grep -qxF "\"DisplayVersion\"=\"$product_version\"" "$WINEPREFIX"/*.reg ||
  fail "the upgrade did not install version $product_version"
[ "$(sha256sum "$archive" 2>/dev/null | cut -d' ' -f1)" = "$archive_before" ] ||
  fail "the upgrade changed the archive"
status=0
timeout 20 "$wine" "$installed/ostrevik.exe" || status=$?
"$wineserver" -k || true
"$wineserver" -w
[ $status -eq 124 ] || fail "the installed ostrevik.exe ended by itself with $status"

msiexec /x "$(windows_path "$msi")"
[ -z "$(find "$installed" -type f 2>/dev/null)" ] || fail "msiexec /x left files in $installed"
[ ! -e "$shortcut" ] || fail "msiexec /x left $shortcut"
[ "$(products)" = 0 ] || fail "a product named Остревик is listed after msiexec /x"
[ "$(sha256sum "$archive" 2>/dev/null | cut -d' ' -f1)" = "$archive_before" ] ||
  fail "msiexec /x took the archive along"

if [ $failures -ne 0 ]; then
  echo "The installer failed $failures checks." >&2
  exit 1
fi
echo "The installer installs, opens a key by its association, upgrades and uninstalls;" \
  "$msi: $(stat -c %s "$msi") bytes."
