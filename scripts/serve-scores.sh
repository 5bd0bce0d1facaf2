#!/usr/bin/env bash
# One command for a shared board on this machine, played by the browser version served here and
# by desktop games: sets everything up, builds the scores server and the web version, and serves
# both from one address on 127.0.0.1 (port 8090, or PORT) with the scores in an SQLite file under
# DATA (default $XDG_DATA_HOME/kobi-scores). Extra arguments go to kobi-scores. Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build-web.sh
./scripts/configure-build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBI_TESTS=OFF -DKOBI_BENCH=OFF
# The game too: the server verifies only runs of its own game version, so build/kobi must match.
cmake --build build -j "$(nproc)" --target kobi-scores kobi_assets kobi
port=${PORT:-8090}
data=${DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/kobi-scores}
echo "Kobi and its shared board are served at http://127.0.0.1:$port/ (the page plays on the board)"
echo "Desktop games join the board with: scores_url = http://127.0.0.1:$port/ in their kobi.conf (build/kobi is this version)"
exec ./build/server/kobi-scores --data "$data" --port "$port" --site "$PWD/build-web" \
  --resources "$PWD/build/Resources" "$@"
