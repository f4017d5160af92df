#!/usr/bin/env bash
# Runs a command against a throwaway PostgreSQL cluster: made by initdb in a
# temporary folder, listening on a socket in that folder only (no TCP), and
# removed afterwards. The command finds it in ZARNOCK_SCORES_TEST_DB.
# PostgreSQL does not run as root: as root the cluster belongs to the
# postgres user. Exits 77 (skipped) when PostgreSQL is not installed,
# outside CI.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "with-postgres: PostgreSQL is not installed (scripts/setup.sh installs it)" >&2
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/zarnock-pg.XXXXXX")
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$dir"
  as_owner=(runuser -u postgres --)
fi
stop() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
"${as_owner[@]}" "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
# Only the test's own server uses it: no fsync, no TCP.
"${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $dir -c fsync=off -c max_connections=200" start >/dev/null ||
  { cat "$dir/server.log" >&2; exit 1; }
export ZARNOCK_SCORES_TEST_DB="postgresql:///postgres?host=$dir&user=postgres"
"$@"
