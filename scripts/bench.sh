#!/usr/bin/env bash
# Builds and runs the benchmarks: engine frame cost against plain SDL, the bot's drawn run with
# per-phase percentiles, the headless speed, the replay speed of a busy recorded run (native and,
# when build-web/ is there, web), the balance figures (the simple and the careful bot at each
# upgrade level, and a new player's progression), optionally a
# real window, and the game's memory over 100 scene replacements. Every figure that has a
# baseline is given as a ratio to it, measured in the same run.
# Usage: scripts/bench.sh [BUILD_DIR]   (default: build-bench)
# The web build's benchmarks against the desktop are in scripts/bench-web.sh.
#   KOBI_BENCH_REPS, KOBI_BENCH_FRAMES  the render runs (default 7 runs of 20 frames)
#   KOBI_BENCH_RUNS                     bot runs per upgrade level and bot (default 200; 1000 for the closing figures)
#   KOBI_BENCH_PROGRESSION              runs of a new player's progression (default 100)
#   KOBI_BENCH_WINDOW=1                 also one played run in an Xvfb window (needs Xvfb and xdotool)
#   KOBI_BENCH_DRAWN=0                  skips the memory run that draws every frame (about a minute)
#   KOBI_BENCH_DISK_REPS                pairs of busy runs, disk against memory (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

if [ $# -eq 0 ] || [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKOBI_BENCH=ON -DKOBI_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs" --target kobi bench_render bench_memory bench_game bench_balance bench_replay >/dev/null

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
disk=${TMPDIR:-/tmp}
memory=/dev/shm
[ -d "$memory" ] || memory=$disk
echo "== Frame cost: engine against plain SDL (ms per frame) =="
"$build/bench/bench_render" --reps "${KOBI_BENCH_REPS:-7}" --frames "${KOBI_BENCH_FRAMES:-20}"
echo
"$build/bench/bench_render" --reps "${KOBI_BENCH_REPS:-7}" --frames "${KOBI_BENCH_FRAMES:-20}" --made 32 --spin no
echo
echo "== The bot's seeded run, drawn every frame (reference path and shortcuts in turn) =="
"$build/bench/bench_game" --mode drawn
echo
echo "== Headless speed =="
"$build/bench/bench_game" --mode headless --settings-dir "$memory"
# The player's files (settings written behind, the leaderboard and the recording a run ends
# with) are part of a headless run's cost: on disk against in memory, in the same process.
"$build/bench/bench_game" --mode disk --reps "${KOBI_BENCH_DISK_REPS:-9}" --settings-dir "$disk" --memory-dir "$memory"
echo
echo "== Replaying a recorded run =="
# The bot's busy five-minute run, recorded as it plays, then replayed with the settings in memory.
busy=$(mktemp "${disk}/kobi-busy-run-XXXXXX.txt")
"$build/bench/bench_replay" --keep "$busy"
echo "  recording: $(stat -c %s "$busy") bytes, $(gzip -9 -c "$busy" | wc -c) bytes gzipped"
if [ -f build-web/index.html ] && command -v node >/dev/null; then
  # The same recording on the web build (as left by scripts/build-web.sh), timed on the page.
  frames=$("$build/kobi" --replay "$busy" | sed -n 's/.*"frames":\([0-9]*\).*/\1/p')
  web_ms=$(for rep in 1 2 3; do
    KOBI_WEB_TIMING=1 scripts/kobi-web --replay "$busy" 2>&1 >/dev/null | sed -n 's/.*replayed in \([0-9.]*\) ms/\1/p'
  done | sort -n | sed -n 2p)
  if [ -n "$web_ms" ] && [ -n "$frames" ] && scripts/kobi-web --replay "$busy" | grep -q '"ok":true'; then
    awk -v f="$frames" -v ms="$web_ms" 'BEGIN { printf "  web build replay speed (median of 3): %8.0f x real time\n", (f / 60) / (ms / 1000) }'
  else
    echo "  web build: cannot replay this recording (build-web/ is of other sources? ./scripts/build-web.sh)"
  fi
else
  echo "  web build: not built (./scripts/build-web.sh), left out"
fi
rm -f "$busy"
echo
echo "== The game's balance, as the simple bot and a careful one play it =="
# Each level's runs by both bots, seed for seed; then a new player's first runs with each, the
# coins spent in the upgrade store between runs.
"$build/bench/bench_balance" --mode levels --runs "${KOBI_BENCH_RUNS:-200}" --settings-dir "$memory"
for bot in careful simple; do
  echo
  "$build/bench/bench_balance" --mode progression --bot "$bot" --runs "${KOBI_BENCH_PROGRESSION:-100}" --settings-dir "$memory"
done
if [ "${KOBI_BENCH_WINDOW:-0}" = 1 ]; then
  echo
  echo "== A real window, software renderer, one played run (--stats): reference path, then shortcuts =="
  KOBI_DRAW_REFERENCE=1 bench/window_run.sh "$build/kobi" 100
  bench/window_run.sh "$build/kobi" 100
fi
echo
echo "== Memory over scene replacements =="
"$build/bench/bench_memory"
if [ "${KOBI_BENCH_DRAWN:-1}" != 0 ]; then
  # Drawn frames too, every screen: through the reference path, then with the shortcuts (which
  # keep some pictures at the size they are drawn).
  echo
  "$build/bench/bench_memory" --draw yes --reference yes
  echo
  "$build/bench/bench_memory" --draw yes
fi
