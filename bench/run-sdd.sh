#!/usr/bin/env bash
# The same large batch (demo-db --rows, default 10,000 receivables) written as the fixed-width RID
# file and as the SEPA Direct Debit XML, each from a fresh copy of the database (the run numbers
# the receivables), through telvar-cbi export; RUNS times each, alternating. The fixed-width run
# is the baseline: the SDD run should take at most 1.5 times as long.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${ROWS:-10000}
RUNS=${RUNS:-3}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi -j2 >/dev/null
cbi="$BUILD_DIR/tools/telvar-cbi/telvar-cbi"
# On a memory file system by default (BENCH_TMP=/tmp for the disk): the batch is numbered in one
# transaction, but on a disk the syncs of the file and of the database would hide the writers' cost.
BENCH_TMP=${BENCH_TMP:-/dev/shm}
[ -d "$BENCH_TMP" ] && [ -w "$BENCH_TMP" ] || BENCH_TMP=/tmp
out=$(mktemp -d "$BENCH_TMP/telvar-bench-sdd.XXXXXX")
trap 'rm -rf "$out"' EXIT
"$cbi" demo-db "$out/demo.db" --rows "$ROWS" >/dev/null 2>&1
printf '[Valori]\nidazienda=01\n' >"$out/valori.ini"
printf '[Parametri Generali]\nOrdIniDBase=\n' >"$out/telvar.ini"

# Milliseconds of one export of batch 100 from a fresh copy; extra arguments choose the file kind.
esporta() {
  local nome=$1
  shift
  cp "$out/demo.db" "$out/run.db"
  local t0 t1
  t0=$(date +%s%N)
  "$cbi" --db "$out/run.db" --values "$out/valori.ini" --ini "$out/telvar.ini" \
    export --batch 100 --created 31/05/2025 --out "$out/$nome" "$@" >/dev/null 2>"$out/err.txt" || {
    echo "export $* failed:" >&2
    cat "$out/err.txt" >&2
    exit 1
  }
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

fissi=()
sdd=()
for _ in $(seq "$RUNS"); do
  fissi+=("$(esporta rid.seq --rid)")
  sdd+=("$(esporta sdd.xml --sdd)")
done
mediana() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
mf=$(mediana "${fissi[@]}")
ms=$(mediana "${sdd[@]}")
echo "Batch 100 of $ROWS receivables, export with numbering, database in $BENCH_TMP (median of $RUNS):"
printf '  RID fixed-width file (baseline)  %6d ms   %s bytes   runs: %s\n' "$mf" "$(stat -c %s "$out/rid.seq")" "${fissi[*]}"
printf '  SEPA Direct Debit XML            %6d ms   %s bytes   runs: %s\n' "$ms" "$(stat -c %s "$out/sdd.xml")" "${sdd[*]}"
awk -v a="$ms" -v b="$mf" 'BEGIN { printf "  SDD / fixed-width: %.2f (goal: at most 1.50)\n", a / b }'
if command -v xmllint >/dev/null && [ -f ../shared/standards/cbi-sdd/CBIBdySDDReq.00.01.01.xsd ]; then
  t0=$(date +%s%N)
  xmllint --noout --schema ../shared/standards/cbi-sdd/CBIBdySDDReq.00.01.01.xsd "$out/sdd.xml" 2>/dev/null
  t1=$(date +%s%N)
  echo "  xmllint schema validation of the SDD file: $(((t1 - t0) / 1000000)) ms (valid)"
fi
