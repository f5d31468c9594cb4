#!/usr/bin/env bash
# Cross-builds the whole program for 64-bit Windows into build/windows with the Qt that
# tools/windows-qt.sh makes (built first when the cache lacks it), and prints that Qt's folder.
# Usage: tools/windows-build.sh [TARGET...]   (default: everything)
set -euo pipefail
cd "$(dirname "$0")/.."
qt=$(tools/windows-qt.sh)
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_BENCH=OFF -DOSTREVIK_WINDOWS_QT="$qt" >/dev/null
cmake --build build/windows -j "${JOBS:-$(nproc)}" "${targets[@]}" >&2
echo "$qt"
