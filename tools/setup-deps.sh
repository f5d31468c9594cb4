#!/usr/bin/env bash
# Installs the Debian packages Ostrevik needs to build and test, when they are missing.
# Usage: tools/setup-deps.sh [build|test|windows]; windows also adds the deb-src entries of the
# configured archives.
set -euo pipefail

# libpoppler-cpp-dev: ostrevik-dump's report check reads a PDF report's text back with it.
build_packages=(g++ cmake ninja-build qt6-base-dev qt6-serialport-dev libgl-dev
                qt6-gtk-platformtheme fonts-liberation2 fonts-dejavu-core
                qt6-translations-l10n libpoppler-cpp-dev)
test_packages=(libgtest-dev googletest libgmock-dev libbenchmark-dev socat xvfb xauth
               libreoffice-writer-nogui unzip python3 clang libclang-rt-14-dev
               desktop-file-utils librsvg2-bin dpkg-dev fakeroot poppler-utils
               postgresql libqt6sql6-sqlite libqt6sql6-psql lintian appstream
               shared-mime-info libglib2.0-bin man-db openssl)
# The Windows cross-build, run under wine (tools/windows-check.sh): Qt, SQLite, OpenSSL and
# libpq built from Debian's sources (dpkg-dev unpacks them, tcl and make generate SQLite's
# amalgamation, perl configures OpenSSL), wine's own fonts for the windows, Qt's Russian
# translation for the Windows folder, libpq5 for the licence notice of the libpq it ships; the
# Linux ostrevik-dump that the folder's is compared with reads the archive through Qt's SQLite
# and PostgreSQL drivers, the latter on a test server over TLS (postgresql, and openssl for its
# certificates), poppler and file read back the PDF files and pictures; wixl and msitools
# (msibuild, msiinfo) make and read the installer; fonts-liberation2 gives the fonts that the
# Windows folder carries.
windows_packages=(g++-mingw-w64-x86-64 wine64 googletest fonts-wine dpkg-dev tcl make xz-utils
                  perl qt6-translations-l10n xvfb xauth libpq5 libqt6sql6-sqlite
                  libqt6sql6-psql postgresql openssl poppler-utils file wixl msitools
                  fonts-liberation2)

packages=("${build_packages[@]}")
case "${1:-build}" in
  test) packages+=("${test_packages[@]}") ;;
  windows) packages+=("${windows_packages[@]}") ;;
esac

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
# tools/windows-qt.sh takes Qt, SQLite, libpq and OpenSSL with apt-get source, which needs deb-src
# entries for the archives the binary packages come from.
if [ "${1:-build}" = windows ] &&
  ! grep -rqs '^\(Types:.*\<deb-src\>\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding deb-src entries for the configured archives"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo[@]}" tee /etc/apt/sources.list.d/ostrevik-deb-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      "${sudo[@]}" tee /etc/apt/sources.list.d/ostrevik-deb-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
