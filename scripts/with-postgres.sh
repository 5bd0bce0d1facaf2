#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL: a cluster made with initdb in a temporary folder
# (as the postgres user when run as root), listening on 127.0.0.1 only on a free port, with a
# random password. The command finds it in KOBI_TEST_POSTGRES (the password in PGPASSWORD). The
# cluster is stopped and removed when the command ends, however it ends.
#   scripts/with-postgres.sh ctest --test-dir build -R server
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "with-postgres: PostgreSQL is not installed (scripts/packages.txt)" >&2; exit 1; }
as=()
if [ "$(id -u)" -eq 0 ]; then as=(runuser -u postgres --); fi
dir=$(mktemp -d /tmp/kobi-pg.XXXXXX)
chmod 700 "$dir"
[ ${#as[@]} -eq 0 ] || chown postgres "$dir"
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
printf '%s\n' "$password" > "$dir/pw"
[ ${#as[@]} -eq 0 ] || chown postgres "$dir/pw"
"${as[@]}" "$bin/initdb" -D "$dir/data" -U kobi --pwfile="$dir/pw" --auth=scram-sha-256 -E UTF8 --no-sync \
  > "$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
rm -f "$dir/pw"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$dir -c fsync=off -c max_connections=300" \
  start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
export PGPASSWORD=$password
export KOBI_TEST_POSTGRES="postgresql://kobi@127.0.0.1:$port/postgres"
echo "with-postgres: PostgreSQL on 127.0.0.1:$port" >&2
set +e
"$@"
status=$?
exit $status
