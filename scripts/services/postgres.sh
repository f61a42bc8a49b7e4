# Sourced by scripts/test.sh: starts a throwaway PostgreSQL on a loopback port with a private
# socket folder, loads the company schema and exports TELVAR_PG_ODBC, the ODBC connect string
# the database tests use. The server and its folder go away at the end of the test run.
telvar_pg_start() {
  local bin dir port run
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  if [ -z "$bin" ]; then
    echo "postgres.sh: PostgreSQL not installed (scripts/setup.sh installs it)" >&2
    return 1
  fi
  dir=$(mktemp -d /tmp/telvar-pg.XXXXXX)
  chmod 755 "$dir"
  # initdb refuses to run as root: the server runs as the postgres user.
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir"
    run=(runuser -u postgres --)
  else
    run=()
  fi
  (cd /tmp && "${run[@]}" "$bin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1) || {
    cat "$dir/initdb.log" >&2
    return 1
  }
  "${run[@]}" mkdir -p "$dir/sock"
  # A free port, taken at start: another server starting meanwhile may take it first, then the next.
  local tentativo partenza=55432 avviato=
  for tentativo in 1 2 3 4 5; do
    for port in $(seq "$partenza" 55532); do
      (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
    done
    if (cd /tmp && "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir/sock -c fsync=off -c full_page_writes=off" \
      start >/dev/null); then
      avviato=1
      break
    fi
    grep -q "Address already in use" "$dir/server.log" || break
    partenza=$((port + 1))
  done
  if [ -z "$avviato" ]; then
    cat "$dir/server.log" >&2
    return 1
  fi
  CLEANUPS+=("(cd /tmp && ${run[*]} $bin/pg_ctl -D $dir/data -m fast -w stop >/dev/null 2>&1); rm -rf $dir")
  local psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U postgres)
  "${psql[@]}" -d postgres -c "CREATE ROLE telvar LOGIN" -c "CREATE DATABASE telvar OWNER telvar" >/dev/null
  "${psql[@]/-U postgres/}" -U telvar -d telvar -f schema/company.postgres.sql >/dev/null
  export TELVAR_PG_PORT=$port
  export TELVAR_PG_ODBC="ODBC;DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=$port;DATABASE=telvar;UID=telvar"
  echo "PostgreSQL for the tests on 127.0.0.1:$port"
}
telvar_pg_start
