#!/usr/bin/env bash
# Installs what is missing, builds Ostrevik and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREVIK_TESTS=OFF -DOSTREVIK_BENCH=OFF
cmake --build build/release
exec build/release/app/ostrevik "$@"
