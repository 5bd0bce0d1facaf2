#!/usr/bin/env bash
# Sets everything up, builds the game and starts it in a window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/configure-build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBI_TESTS=OFF -DKOBI_BENCH=OFF
cmake --build build -j "$(nproc)" --target kobi
exec ./build/kobi "$@"
