#!/usr/bin/env bash
# Records the corpus of runs again (tests/corpus/runs.tar.xz) on the code checked out now: a
# Release build in build-corpus/, then 300 runs played headless by scripts/record-corpus.py.
# Deterministic: the same code gives the same file. Run it before a change that must keep the
# game's behaviour, or after a change of the game's rules, and commit the new file.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KOBI_JOBS:-6}
cmake -S . -B build-corpus -DCMAKE_BUILD_TYPE=Release -DKOBI_TESTS=OFF -DKOBI_BENCH=OFF -DKOBI_SERVER=OFF >/dev/null
cmake --build build-corpus -j "$jobs" --target kobi kobi-replay >/dev/null
python3 scripts/record-corpus.py --kobi build-corpus/kobi --replay build-corpus/kobi-replay \
  --out tests/corpus/runs.tar.xz --count "${KOBI_CORPUS_RUNS:-300}"
