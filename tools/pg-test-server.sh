#!/usr/bin/env bash
# A throw-away PostgreSQL server for the archive tests: a cluster listening only on a Unix
# socket in its own folder, trust authentication on that socket only. The server refuses to
# run as root, so under root it runs as nobody. Its folder is made in /tmp, which every user
# may pass through, and FOLDER becomes a link to it: a checkout in a folder that only its owner
# may enter (a home of mode 0700) holds FOLDER but could not hold nobody's cluster, and the
# short path keeps the socket's name within the 107 bytes a Unix socket may have.
# start-tls also listens on 127.0.0.1 and 127.0.0.2, at the port written to FOLDER/port, for
# TLS connections only (trust authentication there too), with a certificate for 127.0.0.1 and
# localhost made at the start by a test certificate authority: FOLDER/tls/ca.crt. A client
# that trusts it finds the certificate wrong for 127.0.0.2, and one that trusts
# FOLDER/tls/other-ca.crt, another authority of the same name, finds it signed by a stranger.
# halt stops the server and keeps its cluster, restart starts it again as it was: a test of
# its own server that goes away and comes back.
# OSTREVIK_PG_FSYNC=on starts a server that keeps its data as a real one does (fsync on).
# Usage: tools/pg-test-server.sh start|start-tls|stop|halt|restart FOLDER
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

# A self-signed certificate authority: NAME.crt and NAME.key in the current folder.
authority() { # name
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=Ostrevik test CA" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign -keyout "$1.key" -out "$1.crt" 2>/dev/null
}
# The test authorities and the server's certificate, in the server's folder tls/.
certificates() { # server folder
  mkdir "$1/tls"
  (cd "$1/tls"
   authority ca
   authority other-ca
   openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
     -subj "/CN=127.0.0.1" -keyout server.key -out server.csr 2>/dev/null
   printf '%s\n' "subjectAltName=IP:127.0.0.1,DNS:localhost" "basicConstraints=CA:FALSE" \
     "keyUsage=critical,digitalSignature" "extendedKeyUsage=serverAuth" >server.ext
   openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -set_serial 1 -days 2 \
     -extfile server.ext -out server.crt 2>/dev/null
   chmod 600 server.key
   rm ca.key other-ca.key server.csr server.ext)
  [ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$1/tls"
  return 0
}

case "$action" in
  start|start-tls)
    remove immediate 2>/dev/null || true
    server=$(mktemp -d /tmp/ostrevik-pg.XXXXXX)
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$server"
    mkdir -p "$(dirname "$folder")"
    ln -s "$server" "$folder"
    # The server's programs return to the folder they started in, which must be theirs.
    cd "$server"
    "${as_server[@]}" "$bin/initdb" -D "$server/data" -A trust -U postgres -E UTF8 \
      --no-locale >"$server/initdb.log" 2>&1 || { cat "$server/initdb.log" >&2; exit 1; }
    options="-k $server -c fsync=${OSTREVIK_PG_FSYNC:-off}"
    if [ "$action" = start ]; then
      options+=" -c listen_addresses=''"
      ports=("")
    else
      certificates "$server"
      printf '%s\n' "local all all trust" "hostssl all all 127.0.0.1/32 trust" \
        "hostssl all all 127.0.0.2/32 trust" >"$server/data/pg_hba.conf"
      options+=" -c listen_addresses='127.0.0.1,127.0.0.2' -c ssl=on"
      options+=" -c ssl_cert_file=$server/tls/server.crt -c ssl_key_file=$server/tls/server.key"
      # A port another program holds makes the start fail: the next is tried.
      ports=($(shuf -i 20000-60000 -n 5))
    fi
    # Root reaches the socket of nobody's folder; nobody else may.
    for port in "${ports[@]}"; do
      [ -n "$port" ] && echo "$port" >"$server/port"
      echo "$options${port:+ -p $port}" >"$server/options"
      if "${as_server[@]}" "$bin/pg_ctl" -D "$server/data" -l "$server/server.log" -w -t 30 \
        -o "$options${port:+ -p $port}" start >/dev/null; then
        exit 0
      fi
    done
    cat "$server/server.log" >&2
    exit 1
    ;;
  stop)
    remove fast
    ;;
  halt)
    server=$(readlink "$folder")
    (cd "$server" && "${as_server[@]}" "$bin/pg_ctl" -D "$server/data" -m fast -w stop >/dev/null)
    ;;
  restart)
    server=$(readlink "$folder")
    cd "$server"
    "${as_server[@]}" "$bin/pg_ctl" -D "$server/data" -l "$server/server.log" -w -t 30 \
      -o "$(cat "$server/options")" start >/dev/null
    ;;
  *)
    echo "usage: $0 start|start-tls|stop|halt|restart FOLDER" >&2
    exit 2
    ;;
esac
