#!/usr/bin/env bash
# Web benchmarks against the desktop, measured in the same run and reported as ratios: the
# busiest run scene's frame cost in headless chromium (software WebGL) against the desktop's
# software renderer, the engine's sprite benchmark in both, and the time from opening the page
# to the main page (served from 127.0.0.1). Usage: scripts/bench-web.sh [--reps N] [--json FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build-web.sh
./scripts/setup-browser.sh
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
NODE_PATH=${NODE_PATH:-/usr/share/nodejs} cmake --build build-web/cmake -j "$jobs" --target bench_sprites_web > /dev/null
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKOBI_BENCH=ON -DKOBI_TESTS=OFF > /dev/null
cmake --build build-bench -j "$jobs" --target kobi bench_render bench_run_scene > /dev/null
exec node scripts/web/bench.js --desktop-bench build-bench/bench --web build-web "$@"
