#!/usr/bin/env bash
# Sets everything up, builds the web version into build-web/ and serves it on 127.0.0.1
# (port 8080, or PORT). Open the printed address in a browser; Ctrl-C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build-web.sh
port=${PORT:-8080}
site=${KOBI_WEB_BUILD:-$PWD/build-web}
echo "Kobi is served at http://127.0.0.1:$port/"
echo "(sandbox coin store: http://127.0.0.1:$port/?store=sandbox)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
