#!/usr/bin/env bash
# Builds and runs the benchmarks: engine frame cost against plain SDL, and the game's memory over
# 100 scene replacements. Usage: scripts/bench.sh [BUILD_DIR]   (default: build-bench)
# The web build's benchmarks against the desktop are in scripts/bench-web.sh.
# KOBI_BENCH_REPS and KOBI_BENCH_FRAMES tune the render runs; KOBI_BENCH_DRAWN=0 skips the
# memory run that draws every frame (it takes about a minute).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

if [ $# -eq 0 ] || [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKOBI_BENCH=ON -DKOBI_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs" --target bench_render bench_memory >/dev/null

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
echo "== Frame cost: engine against plain SDL (ms per frame) =="
"$build/bench/bench_render" --reps "${KOBI_BENCH_REPS:-7}" --frames "${KOBI_BENCH_FRAMES:-20}"
echo
echo "== Memory over scene replacements =="
"$build/bench/bench_memory"
if [ "${KOBI_BENCH_DRAWN:-1}" != 0 ]; then
  # Drawn frames too, every screen.
  echo
  "$build/bench/bench_memory" --draw yes
fi
