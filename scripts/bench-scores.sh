#!/usr/bin/env bash
# The scores server's figures, on loopback only and bounded in count and time: verification
# speed of a busy five-minute run on one core and what the store keeps of it, the worst
# recordings the bounds allow (processor time against the verifier's budget), the honest corpus
# (1,000 bot runs that must all verify), board reads at 1,000 requests a second, a board of 10^6
# players (a page at a random offset and the page around a random player) with empty recordings
# and then with the busy run's on every entry, and submissions a second with 1, 2 and 4 verifier
# processes; on SQLite and on a throwaway PostgreSQL (scripts/with-postgres.sh).
# And the front end: board reads while 1,500 idle and 50 slow connections are open, and 64
# kept-alive clients at 4,000 reads a second against nginx serving a static file of the same
# size in the same run.
# Usage: scripts/bench-scores.sh [BUILD_DIR]   (default: build-bench)
#   KOBI_BENCH_BIG=0   skips the 10^6 board (filling it takes a few minutes and about 16 GB a
#                      database, for the recordings)
#   KOBI_BENCH_CORPUS=N   bot runs in the honest corpus (default 1000, about two minutes)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
./scripts/setup.sh
if [ $# -eq 0 ] || [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKOBI_BENCH=ON -DKOBI_TESTS=OFF >/dev/null
fi
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake --build "$build" -j "$jobs" --target bench_scores bench_front kobi-scores >/dev/null
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
bench="$build/bench/bench_scores"
work=$(mktemp -d /tmp/kobi-bench-scores.XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
ulimit -n "$(ulimit -Hn)"  # 1,500 connections and more

# The front end, on an SQLite board: kobi-scores as the players reach it (no read limit, since the
# load comes from a few addresses), and nginx beside it serving the same answer as a file.
front() {
  mkdir -p "$work/front" "$work/static"
  "$build/server/kobi-scores" --data "$work/front" --port 0 --verifiers 0 --reads-per-second 0 \
    2>"$work/front.log" &
  pids+=($!)
  local port=""
  for _ in $(seq 100); do
    port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/front.log")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$work/front.log"; return 1; }
  "$build/bench/bench_front" --mode idle --port "$port" --idle 1500 --slow 50 --requests 1000 --rate 100
  curl -s "http://127.0.0.1:$port/v1/boards/all?limit=20" >"$work/static/board.json"
  local nport
  nport=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat >"$work/nginx.conf" <<NGINX
user root;
worker_processes 4;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx-body;
  proxy_temp_path $work/nginx-proxy;
  fastcgi_temp_path $work/nginx-fastcgi;
  uwsgi_temp_path $work/nginx-uwsgi;
  scgi_temp_path $work/nginx-scgi;
  server {
    listen 127.0.0.1:$nport;
    root $work/static;
    default_type application/json;
  }
}
NGINX
  /usr/sbin/nginx -e "$work/nginx-error.log" -p "$work" -c "$work/nginx.conf"
  sleep 0.5
  # In turns, three rounds each, so that a burst of load from elsewhere on the machine does not
  # fall on one side only; the ratio is of the median p99s.
  local out static=() board=()
  for _ in 1 2 3; do
    out=$("$build/bench/bench_front" --mode keepalive --port "$nport" --path /board.json --clients 64 --rate 4000 \
      --seconds 5 --label "nginx, the same answer as a static file")
    echo "$out" | grep -v '^p99_ms='
    static+=("$(echo "$out" | sed -n 's/^p99_ms=//p')")
    out=$("$build/bench/bench_front" --mode keepalive --port "$port" --path "/v1/boards/all?limit=20" --clients 64 \
      --rate 4000 --seconds 5 --label "kobi-scores, a board page")
    echo "$out" | grep -v '^p99_ms='
    board+=("$(echo "$out" | sed -n 's/^p99_ms=//p')")
  done
  kill "$(cat "$work/nginx.pid")"
  kill "${pids[-1]}"
  wait "${pids[-1]}" 2>/dev/null || true
  local a b
  a=$(printf '%s\n' "${static[@]}" | sort -g | sed -n 2p)
  b=$(printf '%s\n' "${board[@]}" | sort -g | sed -n 2p)
  awk -v a="$a" -v b="$b" 'BEGIN { printf "  median p99: nginx %.2f ms, kobi-scores %.2f ms, ratio %.2f\n", a, b, (a > 0 ? b / a : 0) }'
}

echo "== Front end (SQLite) =="
front
echo
echo "== Verification =="
"$bench" --mode record --out "$work/busy" --runs 1 --seconds 300 --level 4 >/dev/null
"$bench" --mode verify --recording "$work/busy/run-0.txt" --reps 7
"$bench" --mode stored --recording "$work/busy/run-0.txt" --database "$work/stored.sqlite"
"$bench" --mode worst --recording "$work/busy/run-0.txt" 2>/dev/null
"$bench" --mode corpus --runs "${KOBI_BENCH_CORPUS:-1000}" --from 1000 2>/dev/null | tail -n 20
# A player's chain: menus and runs as segments, replayed one after another; a busy day's bytes.
"$bench" --mode chain --rounds 3 --seconds 180 --menu 30 2>/dev/null
# Whole runs to submit (each to its game over), short ones: the figure is runs a second.
"$bench" --mode record --out "$work/runs" --runs 24 --seconds 600 --level 1 >/dev/null

figures() {  # DATABASE
  "$bench" --mode reads --database "$1" --requests 5000 --rate 1000 --recording "$work/busy/run-0.txt"
  if [ "${KOBI_BENCH_BIG:-1}" != 0 ]; then
    "$bench" --mode big --database "$1" --entries 1000000 --requests 4000 --rate 400 --recording "$work/busy/run-0.txt"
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
