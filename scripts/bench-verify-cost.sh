#!/usr/bin/env bash
# What one verification costs, this tree against a baseline built from git in the same run: the
# bot plays the same busy five-minute run on each build (a recording replays only on the build
# that made it), each build verifies its recording in turns on one core, and the medians are
# reported with their ratio. With valgrind installed, the instructions of one verification are
# counted too (repeatable on a busy machine).
# Usage: scripts/bench-verify-cost.sh [BASE_REF]   (default: where this branch left main)
#   KOBI_BENCH_REPS=N   verifications per build and round (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
ref=${1:-$(git merge-base HEAD main)}
reps=${KOBI_BENCH_REPS:-9}
./scripts/setup.sh
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
base=build-verify-base
commit=$(git rev-parse "$ref^{commit}")
if [ "$(cat "$base/commit" 2>/dev/null)" != "$commit" ]; then  # unpacked again only for another base
  rm -rf "$base"
  mkdir -p "$base/src"
  git archive "$commit" | tar -x -C "$base/src"
  echo "$commit" >"$base/commit"
fi
for pair in "$base/src:$base/build" ".:build-bench"; do
  src=${pair%%:*} out=${pair#*:}
  [ -f "$out/CMakeCache.txt" ] ||
    cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release -DKOBI_BENCH=ON -DKOBI_TESTS=OFF >/dev/null
  cmake --build "$out" -j "$jobs" --target bench_scores >/dev/null
done
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d /tmp/kobi-bench-verify.XXXXXX)
trap 'rm -rf "$work"' EXIT
one_core=()
command -v taskset >/dev/null && one_core=(taskset -c "$(( $(nproc) - 1 ))")
declare -A bin=([base]="$base/build/bench/bench_scores" [this]="build-bench/bench/bench_scores")
for b in base this; do
  "${bin[$b]}" --mode record --out "$work/$b" --runs 1 --seconds 300 --level 4 >/dev/null
done
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
: >"$work/base.ms"
: >"$work/this.ms"
for round in 1 2 3; do  # in turns, so that a busy moment of the machine falls on both
  for b in base this; do
    "${one_core[@]}" "${bin[$b]}" --mode verify --recording "$work/$b/run-0.txt" --reps "$reps" |
      sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' >>"$work/$b.ms"
  done
done
mb=$(median <"$work/base.ms")
mt=$(median <"$work/this.ms")
echo "Verification of a busy five-minute run, one core: baseline ($ref) ${mb} ms, this tree ${mt} ms:" \
  "$(awk -v a="$mt" -v b="$mb" 'BEGIN {printf "%.2f", a / b}') of the baseline"
if command -v valgrind >/dev/null; then
  for b in base this; do
    valgrind --tool=callgrind --callgrind-out-file="$work/$b.cg" "${bin[$b]}" --mode verify \
      --recording "$work/$b/run-0.txt" --reps 2 2>&1 | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' >"$work/$b.ir"
  done
  echo "Instructions of two verifications (and the process around them): baseline $(cat "$work/base.ir")," \
    "this tree $(cat "$work/this.ir"):" \
    "$(awk -v a="$(cat "$work/this.ir")" -v b="$(cat "$work/base.ir")" 'BEGIN {printf "%.2f", a / b}') of the baseline"
fi
