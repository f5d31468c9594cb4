#!/usr/bin/env bash
# Builds the program and takes pictures of its windows on a virtual X display:
# the main window before and after loading a key, the calibration, key and report windows,
# the service-life window, the charts, the boxes, the open and save dialogs, and the first
# and last pages of report 2 saved as PDF; then the pictures of the Windows build under wine
# (its windows platform and style, and the stand-in for Windows' "MS Sans Serif").
# Usage: tools/screenshots.sh [KEY.512]   (default: the first samples/*.512, else a crafted key)
# The pictures land in build/screenshots/, the Windows ones in build/screenshots/windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh test

build=build/screenshots-build
out=build/screenshots
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREVIK_BENCH=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-8}" --target ostrevik-screenshots

key=${1:-$(ls samples/*.512 2>/dev/null | head -n 1 || true)}
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
rm -rf "$out"
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
  "$build/tools/screenshots/ostrevik-screenshots" "$out" ${key:+"$key"}
# The PDF as a reader shows it, at the screen's 96 dpi.
pages=$(pdfinfo "$out/report2.pdf" | awk '/^Pages:/ {print $2}')
for page in 1 "$pages"; do
  pdftoppm -png -r 96 -f "$page" -l "$page" -singlefile "$out/report2.pdf" "$out/report2-page$page"
  echo "wrote $out/report2-page$page.png"
done

tools/setup-deps.sh windows
qt=$(tools/windows-build.sh ostrevik-screenshots)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# A prefix of the pictures' own. Debian's wine loads none of the fonts of fonts-wine
# (/usr/share/wine/fonts) by itself; linked into the prefix's font folder, its Tahoma is there.
# Its bitmap MS Sans Serif is left out: that runs wider than Windows' own and would cut labels
# that fit on Windows, so the pictures show the program's stand-in, Tahoma at 10 pixels.
export WINEDEBUG=-all WINEPREFIX=$PWD/build/windows/wineprefix-pictures
rm -rf "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
"$(command -v wineserver || echo /usr/lib/wine/wineserver)" -w
ln -s /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" env WINEPATH="Z:${qt//\//\\}\\bin" \
  "$wine" build/windows/tools/screenshots/ostrevik-screenshots.exe "$out/windows" ${key:+"$key"}
