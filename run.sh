#!/usr/bin/env bash
# Installs what is missing, builds the program in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIA_TESTS=OFF >/dev/null
cmake --build build/release --parallel
exec build/release/bin/OrviaCutterJoiner
