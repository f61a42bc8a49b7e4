#!/usr/bin/env bash
# Exports the large batch of the demo database (demo-db --rows) with numbering, beside the file
# alone and the selection alone measured in the same run; ROWS/10, ROWS (10,000) and BIG (100,000)
# receivables on SQLite, then ROWS and BIG on a private PostgreSQL read through psqlODBC with
# UseDeclareFetch=1 (PG=0 to leave it out). On PostgreSQL the floor is the same work done with the
# server's own tools in one transaction: psql reads the selection with COPY, loads the numbers with
# COPY into a temporary table and writes them with one UPDATE. Ends with the growth from ROWS to BIG.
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
bench="$BUILD_DIR/bench/riba/bench_riba"
declare -A esporta
# The export's time from bench_riba's report.
tempo() { awk '/export with numbering/ { print $5 }' <<<"$1"; }
for n in $((ROWS / 10)) "$ROWS" "$BIG"; do
  "$cbi" demo-db "$out/demo-$n.db" --rows "$n" >/dev/null 2>&1
  echo "SQLite, batch 100 of $n receivables, RiBa file with numbering:"
  r=$("$bench" "$out/demo-$n.db" 100 2025 "$out/riba-$n.seq")
  echo "$r"
  esporta[sqlite-$n]=$(tempo "$r")
done
if [ "$PG" = 1 ]; then
  export TELVAR_RUN_DIR=$out
  source scripts/services/postgres.sh >/dev/null
  psql=("$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1
    -p "$TELVAR_PG_PORT" -U telvar -d telvar)
  for n in "$ROWS" "$BIG"; do
    # The same demo company copied into the server, table by table.
    for t in TabRiba Banche Pagamenti PagTipi Monete PianoConti IndSped Scadenze; do
      "${psql[@]}" -c "TRUNCATE $t" >/dev/null
      cols=$(sqlite3 "$out/demo-$n.db" "SELECT group_concat(name, ',') FROM pragma_table_info('$t')")
      sqlite3 -csv "$out/demo-$n.db" "SELECT $cols FROM $t" >"$out/$t.csv"
      "${psql[@]}" -c "\\copy $t($cols) FROM '$out/$t.csv' CSV" -c "ANALYZE $t" >/dev/null
    done
    dsn="$TELVAR_PG_ODBC;UseDeclareFetch=1;Fetch=1000"
    echo "PostgreSQL (UseDeclareFetch=1), batch 100 of $n receivables, RiBa file with numbering:"
    r=$("$bench" "$dsn" 100 2025 "$out/riba-pg-$n.seq")
    echo "$r"
    esporta[postgres-$n]=$(tempo "$r")
    # The floor: the numbers to write prepared beforehand (not timed), then one transaction.
    sqlite3 -csv "$out/demo-$n.db" "SELECT Anno, NumProg, row_number() OVER (ORDER BY DataScad, Anno, NumProg)
      FROM Scadenze WHERE NumDist = 100 AND BanPresEffetti IS NOT NULL" >"$out/numeri.csv"
    sel=$("$bench" --sql "$dsn" 100 2025)
    inizio=$(date +%s%N)
    "${psql[@]}" >/dev/null <<SQL
BEGIN;
SELECT ProgrEffetti FROM PagTipi FOR UPDATE;
COPY ($sel) TO STDOUT;
CREATE TEMP TABLE numeri (a integer, p integer, n integer) ON COMMIT DROP;
\\copy numeri FROM '$out/numeri.csv' CSV
UPDATE Scadenze SET NumEffetto = numeri.n, DataEffetto = DATE '2025-06-01' FROM numeri
  WHERE Scadenze.Anno = numeri.a AND Scadenze.NumProg = numeri.p;
UPDATE PagTipi SET ProgrEffetti = ProgrEffetti + $n;
COMMIT;
SQL
    fine=$(date +%s%N)
    awk -v t="$(((fine - inizio) / 1000000))" -v e="${esporta[postgres-$n]}" 'BEGIN {
      printf "  floor: psql COPY out + COPY in + one UPDATE   %6.3f s   (export / floor = %.2f)\n", t / 1000, e / (t / 1000) }'
  done
  # A run refused because another holds the numbering: a psql session holds the counters and has
  # numbered part of the batch, as a run half-way does. The whole telvar-cbi process, beside the
  # same process on a batch that does not exist (start, connection, an empty selection).
  echo "PostgreSQL, a run refused while another holds the numbering (documented wait 5 s):"
  processo() {
    local inizio fine
    inizio=$(date +%s%N)
    "$cbi" --db "$dsn" --work-date 01/06/2025 export --batch "$1" --created 01/06/2025 \
      --out "$out/rifiutata.seq" >/dev/null 2>"$out/processo.err" || true
    fine=$(date +%s%N)
    echo $(((fine - inizio) / 1000000))
  }
  vuota=$(processo 999)
  "${psql[@]}" >/dev/null <<SQL &
BEGIN;
SELECT ProgrEffetti FROM PagTipi FOR UPDATE;
UPDATE Scadenze SET NumEffetto = 0 WHERE NumDist = 100 AND NumProg % 2 = 0;
SELECT pg_sleep(12);
ROLLBACK;
SQL
  tiene=$!
  sleep 1
  rifiutata=$(processo 100)
  wait "$tiene"
  grep -q "numerazione in uso" "$out/processo.err" || echo "  (the run was not refused: $(head -c 300 "$out/processo.err"))"
  awk -v r="$rifiutata" -v v="$vuota" 'BEGIN {
    printf "  refused run %6.3f s, empty batch %6.3f s: wait %.2f s\n", r / 1000, v / 1000, (r - v) / 1000 }'
fi
echo "Growth from $ROWS to $BIG receivables (export time, $BIG against $ROWS):"
for m in sqlite postgres; do
  [ -n "${esporta[$m-$BIG]:-}" ] || continue
  awk -v m="$m" -v a="${esporta[$m-$ROWS]}" -v b="${esporta[$m-$BIG]}" 'BEGIN {
    printf "  %-9s %6.3f s -> %6.3f s   (%.1fx for %dx the receivables)\n", m, a, b, b / a, '"$BIG"' / '"$ROWS"' }'
done
