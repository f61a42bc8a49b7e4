#!/usr/bin/env bash
# Exports the large batch of the demo database (demo-db --rows) with numbering, beside the bare
# one-transaction database work and the file alone; 1,000 and 10,000 receivables (ROWS sets the
# larger) on SQLite, then BIG (100,000) once for memory, on SQLite and, with PG=1, on a private
# PostgreSQL read through psqlODBC with UseDeclareFetch=1.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${ROWS:-10000}
BIG=${BIG:-100000}
PG=${PG:-1}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi bench_riba -j2 >/dev/null
out=$(mktemp -d /tmp/telvar-bench-riba.XXXXXX)
CLEANUPS=()
trap 'for c in "${CLEANUPS[@]}"; do eval "$c"; done; rm -rf "$out"' EXIT
cbi="$BUILD_DIR/tools/telvar-cbi/telvar-cbi"
for n in $((ROWS / 10)) "$ROWS" "$BIG"; do
  "$cbi" demo-db "$out/demo-$n.db" --rows "$n" >/dev/null 2>&1
  echo "SQLite, batch 100 of $n receivables, RiBa file with numbering:"
  "$BUILD_DIR/bench/riba/bench_riba" "$out/demo-$n.db" 100 2025 "$out/riba-$n.seq"
done
[ "$PG" = 1 ] || exit 0
export TELVAR_RUN_DIR=$out
source scripts/services/postgres.sh >/dev/null
psql=("$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1
  -p "$TELVAR_PG_PORT" -U telvar -d telvar)
for n in $((ROWS / 10)) "$BIG"; do
  # The same demo company copied into the server, table by table.
  for t in TabRiba Banche Pagamenti PagTipi Monete PianoConti IndSped Scadenze; do
    "${psql[@]}" -c "TRUNCATE $t" >/dev/null
    cols=$(sqlite3 "$out/demo-$n.db" "SELECT group_concat(name, ',') FROM pragma_table_info('$t')")
    sqlite3 -csv "$out/demo-$n.db" "SELECT $cols FROM $t" >"$out/$t.csv"
    "${psql[@]}" -c "\\copy $t($cols) FROM '$out/$t.csv' CSV" >/dev/null
  done
  echo "PostgreSQL (UseDeclareFetch=1), batch 100 of $n receivables, RiBa file with numbering:"
  "$BUILD_DIR/bench/riba/bench_riba" "$TELVAR_PG_ODBC;UseDeclareFetch=1;Fetch=1000" 100 2025 "$out/riba-pg-$n.seq"
done
