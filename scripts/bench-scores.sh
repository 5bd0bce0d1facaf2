#!/usr/bin/env bash
# The scores server's figures, on loopback only and bounded in count and time: verification
# speed of a busy five-minute run on one core, board reads at 1,000 requests a second, a board
# of 10^6 players (a page at a random offset and the page around a random player), and
# submissions a second with 1, 2 and 4 verifier processes; on SQLite and on a throwaway
# PostgreSQL (scripts/with-postgres.sh).
# Usage: scripts/bench-scores.sh [BUILD_DIR]   (default: build-bench)
#   KOBI_BENCH_BIG=0   skips the 10^6 board (filling it takes a minute or two a database)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
./scripts/setup.sh
if [ $# -eq 0 ] || [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKOBI_BENCH=ON -DKOBI_TESTS=OFF >/dev/null
fi
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake --build "$build" -j "$jobs" --target bench_scores kobi-scores >/dev/null
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
bench="$build/bench/bench_scores"
work=$(mktemp -d /tmp/kobi-bench-scores.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== Verification =="
"$bench" --mode record --out "$work/busy" --runs 1 --seconds 300 --level 4 >/dev/null
"$bench" --mode verify --recording "$work/busy/run-0.txt" --reps 7
# Whole runs to submit (each to its game over), short ones: the figure is runs a second.
"$bench" --mode record --out "$work/runs" --runs 24 --seconds 600 --level 1 >/dev/null

figures() {  # DATABASE
  "$bench" --mode reads --database "$1" --requests 5000 --rate 1000
  if [ "${KOBI_BENCH_BIG:-1}" != 0 ]; then
    "$bench" --mode big --database "$1" --entries 1000000 --requests 2000 --rate 200
  fi
  for v in 1 2 4; do
    "$bench" --mode submit --database "$1" --dir "$work/runs" --verifiers "$v" --scores "$build/server/kobi-scores"
  done
}
echo
echo "== SQLite =="
figures "$work/scores.sqlite"
echo
echo "== PostgreSQL =="
export -f figures
export bench work build
./scripts/with-postgres.sh bash -c 'figures "$KOBI_TEST_POSTGRES"'

# What a verification costs against where this branch left main (KOBI_BENCH_BASELINE=0 skips it).
if [ "${KOBI_BENCH_BASELINE:-1}" != 0 ]; then
  echo
  echo "== Verification against the baseline =="
  ./scripts/bench-verify-cost.sh
fi
