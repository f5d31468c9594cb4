#!/usr/bin/env bash
# A throw-away PostgreSQL server for the archive tests: a cluster listening only on a Unix
# socket in its own folder, trust authentication on that socket only. The server refuses to
# run as root, so under root it runs as nobody. Its folder is made in /tmp, which every user
# may pass through, and FOLDER becomes a link to it: a checkout in a folder that only its owner
# may enter (a home of mode 0700) holds FOLDER but could not hold nobody's cluster, and the
# short path keeps the socket's name within the 107 bytes a Unix socket may have.
# Usage: tools/pg-test-server.sh start|stop FOLDER
set -euo pipefail
action=$1
folder=$2
bin=${OSTREVIK_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  as_server=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi

# Stops the server FOLDER leads to (with the given shutdown mode) and removes both.
remove() {
  local server
  if server=$(readlink "$folder"); then
    if [ -f "$server/data/postmaster.pid" ]; then
      (cd "$server" && "${as_server[@]}" "$bin/pg_ctl" -D "$server/data" -m "$1" -w stop \
        >/dev/null)
    fi
    rm -rf "$server"
  fi
  rm -rf "$folder"
}

case "$action" in
  start)
    remove immediate 2>/dev/null || true
    server=$(mktemp -d /tmp/ostrevik-pg.XXXXXX)
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$server"
    mkdir -p "$(dirname "$folder")"
    ln -s "$server" "$folder"
    # The server's programs return to the folder they started in, which must be theirs.
    cd "$server"
    "${as_server[@]}" "$bin/initdb" -D "$server/data" -A trust -U postgres -E UTF8 \
      --no-locale >"$server/initdb.log" 2>&1 || { cat "$server/initdb.log" >&2; exit 1; }
    # Root reaches the socket of nobody's folder; nobody else may.
    "${as_server[@]}" "$bin/pg_ctl" -D "$server/data" -l "$server/server.log" -w -t 30 \
      -o "-c listen_addresses='' -k $server -c fsync=off" start >/dev/null ||
      { cat "$server/server.log" >&2; exit 1; }
    ;;
  stop)
    remove fast
    ;;
  *)
    echo "usage: $0 start|stop FOLDER" >&2
    exit 2
    ;;
esac
