#!/usr/bin/env bash
# A throw-away PostgreSQL server for the archive tests: a cluster in FOLDER, listening only
# on a Unix socket in that folder, trust authentication on that socket only. The server
# refuses to run as root, so under root it runs as nobody.
# Usage: tools/pg-test-server.sh start|stop FOLDER
set -euo pipefail
action=$1
folder=$2
bin=${OSTREVIK_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  as_server=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi

case "$action" in
  start)
    if [ -f "$folder/data/postmaster.pid" ]; then
      "${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder"
    mkdir -p "$folder"
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$folder"
    chmod 700 "$folder"
    "${as_server[@]}" "$bin/initdb" -D "$folder/data" -A trust -U postgres -E UTF8 \
      --no-locale >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
    # Root reaches the socket of nobody's folder; nobody else may.
    "${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 \
      -o "-c listen_addresses='' -k $folder -c fsync=off" start >/dev/null ||
      { cat "$folder/server.log" >&2; exit 1; }
    ;;
  stop)
    if [ -f "$folder/data/postmaster.pid" ]; then
      "${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null
    fi
    rm -rf "$folder"
    ;;
  *)
    echo "usage: $0 start|stop FOLDER" >&2
    exit 2
    ;;
esac
