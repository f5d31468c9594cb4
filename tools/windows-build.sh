#!/usr/bin/env bash
# Cross-builds the whole program for 64-bit Windows into build/windows with the Qt that
# tools/windows-qt.sh makes (built first when the cache lacks it), and prints that Qt's folder.
# A build of everything also packs the Windows folder of the install rules
# (cmake/WindowsInstall.cmake): build/windows/Ostrevik-<version>-win64.zip, stripped, and
# Ostrevik-<version>-win64-debug.zip, the same files unstripped, for the analysis of a crash,
# and the installer Ostrevik-<version>-win64.msi of the zip's files (tools/windows-msi.sh).
# Usage: tools/windows-build.sh [TARGET...]   (default: everything)
set -euo pipefail
cd "$(dirname "$0")/.."
qt=$(tools/windows-qt.sh)
targets=()
for target in "$@"; do targets+=(--target "$target"); done
# The toolchain file counts only when the folder is first configured; a later run (the test
# command builds beside its suites, then checks) would be warned that it went unused.
cmake --no-warn-unused-cli -S . -B build/windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_BENCH=OFF -DOSTREVIK_WINDOWS_QT="$qt" >/dev/null
cmake --build build/windows -j "${JOBS:-$(nproc)}" "${targets[@]}" >&2
if [ $# -eq 0 ]; then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
  name=Ostrevik-$version-win64
  rm -f "build/windows/$name.zip" "build/windows/$name-debug.zip"
  (cd build/windows && cpack -G ZIP >&2 &&
    cpack -G ZIP -D CPACK_STRIP_FILES=OFF -D CPACK_PACKAGE_FILE_NAME="$name-debug" >&2)
  # The installer of the same files beside the zip.
  tools/windows-msi.sh build/windows >&2
fi
echo "$qt"
