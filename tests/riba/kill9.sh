#!/usr/bin/env bash
# Kills "telvar-cbi export" with SIGKILL at random moments of a 3,000-receivable run, 20 times.
# After each kill: no file under the final name unless complete; the batch either as before the
# run or fully numbered; then a full run succeeds and numbers the whole batch.
# Usage: tests/riba/kill9.sh [TELVAR-CBI] [ROUNDS]
set -euo pipefail
CBI=${1:-build/tools/telvar-cbi/telvar-cbi}
ROUNDS=${2:-20}
ROWS=${ROWS:-3000}
dir=$(mktemp -d /tmp/telvar-kill9.XXXXXX)
trap 'rm -rf "$dir"' EXIT
"$CBI" demo-db "$dir/demo.db" --rows "$ROWS" >/dev/null 2>&1
printf '[Valori]\nidazienda=01\nditta.PartIva=76543210157\n' >"$dir/valori.ini"
printf '[Parametri Generali]\nOrdIniDBase=\n[Riba]\nRottDopo10=N\n' >"$dir/telvar.ini"
mkdir "$dir/out"
out="$dir/out/R0100.SEQ"
export_args() {
  args=(--db "$dir/demo.db" --values "$dir/valori.ini" --ini "$dir/telvar.ini" --work-date 30/06/2025
    export --batch 100 --created "$1" --out "$out")
}
export_run() {
  export_args "$1"
  "$CBI" "${args[@]}"
}
# State of the batch: counter, receivables numbered on the given date, distinct numbers, lowest, highest.
state() {
  sqlite3 -cmd ".timeout 5000" "$dir/demo.db" "SELECT (SELECT ProgrEffetti FROM PagTipi WHERE PagTipo = (SELECT PagTipo FROM Scadenze
    WHERE NumDist = 100 LIMIT 1)), count(*), count(DISTINCT NumEffetto), min(NumEffetto), max(NumEffetto),
    sum(DataEffetto = '$1') FROM Scadenze WHERE NumDist = 100"
}
file_complete() { # every record 120 characters + CR LF, the last one the trailer
  [ -f "$out" ] || return 0
  local size last
  size=$(stat -c %s "$out")
  [ $((size % 122)) -eq 0 ] || { echo "file of $size bytes"; return 1; }
  last=$(tail -c 122 "$out" | cut -c2-3)
  [ "$last" = "EF" ] || { echo "last record $last"; return 1; }
}

# A full run first, to know its length and have a file under the final name.
t0=$(date +%s%N)
export_run 01/06/2025 >/dev/null 2>&1 || [ $? -eq 1 ]
full_ms=$((($(date +%s%N) - t0) / 1000000))
file_complete
killed=0
for round in $(seq 1 "$ROUNDS"); do
  created=$(printf '%02d/07/2025' "$round")
  iso=$(printf '2025-07-%02d' "$round")
  before=$(state "$iso")
  IFS='|' read -r p0 _ _ _ _ _ <<<"$before"
  export_args "$created"
  "$CBI" "${args[@]}" >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v m="$full_ms" -v r="$RANDOM" 'BEGIN { printf "%.3f", (r / 32767) * m * 1.1 / 1000 }')"
  if kill -9 "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2>/dev/null || true
  file_complete || { echo "round $round: incomplete file under the final name"; exit 1; }
  IFS='|' read -r p1 n distinti minimo massimo datati <<<"$(state "$iso")"
  if [ "$p1|$n|$distinti|$minimo|$massimo|$datati" != "$before" ] && [ "$p1" != "$p0" ]; then
    # Numbered: every receivable carries this run's date and a number after the old counter.
    [ "$datati" -eq "$n" ] && [ "$minimo" -gt "$p0" ] && [ "$massimo" -eq "$p1" ] || {
      echo "round $round: half-numbered batch (before $before, after $p1|$n|$distinti|$minimo|$massimo|$datati)"
      exit 1
    }
  elif [ "$(state "$iso")" != "$before" ]; then
    echo "round $round: batch changed without numbering (before $before, after $(state "$iso"))"
    exit 1
  fi
  # The next full run finishes or clears what the kill left, then numbers the whole batch.
  rc=0
  export_run "$created" >/dev/null 2>"$dir/err" || rc=$?
  [ "$rc" -le 1 ] || { echo "round $round: full run failed ($rc)"; cat "$dir/err"; exit 1; }
  file_complete || { echo "round $round: full run left an incomplete file"; exit 1; }
  IFS='|' read -r p2 n distinti minimo massimo datati <<<"$(state "$iso")"
  [ "$datati" -eq "$n" ] && [ "$massimo" -eq "$p2" ] && [ "$minimo" -gt "$p1" ] || {
    echo "round $round: full run did not number the batch ($p2|$n|$distinti|$minimo|$massimo|$datati)"
    exit 1
  }
  if ls -A "$dir/out" | grep -q '^\.'; then
    echo "round $round: leftovers: $(ls -A "$dir/out")"
    exit 1
  fi
done
echo "kill9: $ROUNDS rounds, $killed runs killed mid-way ($ROWS receivables, full run ${full_ms} ms): consistent"
