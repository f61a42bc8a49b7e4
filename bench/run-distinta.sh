#!/usr/bin/env bash
# The bills list of a large batch (demo-db --rows, batch 100) to PDF through the worker and the
# print component, and the same lines drawn directly with QPdfWriter; time, pages, peak memory.
# Then the whole telvar-cbi process to PDF and to CSV at ROWS and BIG bills: time and peak
# memory (maximum resident set), which should grow with the work and stay flat.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${ROWS:-10000}
BIG=${BIG:-100000}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi bench_distinta -j2 >/dev/null
out=$(mktemp -d /tmp/telvar-bench-distinta.XXXXXX)
trap 'rm -rf "$out"' EXIT
cbi="$BUILD_DIR/tools/telvar-cbi/telvar-cbi"
"$cbi" demo-db "$out/demo.db" --rows "$ROWS" >/dev/null 2>&1
echo "Bills list of batch 100 ($ROWS bills), to PDF:"
"$BUILD_DIR/bench/distinta/bench_distinta" report "$out/demo.db" 100 2025 "$out/report.pdf" 2>/dev/null
"$BUILD_DIR/bench/distinta/bench_distinta" diretto "$out/demo.db" 100 2025 "$out/diretto.pdf" 2>/dev/null
declare -A tempo
for n in "$ROWS" "$BIG"; do
  [ -f "$out/demo-$n.db" ] || "$cbi" demo-db "$out/demo-$n.db" --rows "$n" >/dev/null 2>&1
  echo "telvar-cbi distinta, batch 100 of $n bills (whole process):"
  for f in pdf csv; do
    if [ "$f" = pdf ]; then dove=(--pdf "$out/lista-$n.pdf"); else dove=(--out "$out/lista-$n.csv" --format csv); fi
    /usr/bin/time -o "$out/tempo" -f "%e %M" "$cbi" --db "$out/demo-$n.db" --work-date 01/06/2025 distinta \
      --year 2025 --batch-from 100 --batch-to 100 "${dove[@]}" >/dev/null 2>&1
    read -r s kb <"$out/tempo"
    tempo[$f-$n]=$s
    awk -v f="$f" -v s="$s" -v kb="$kb" -v b="$(stat -c %s "$out/lista-$n.$f")" 'BEGIN {
      printf "  to %s: %6.2f s, peak memory %6.1f MB, file %6.1f MB\n", toupper(f), s, kb / 1024, b / 1048576 }'
  done
done
echo "Growth from $ROWS to $BIG bills (whole process, $BIG against $ROWS):"
for f in pdf csv; do
  awk -v f="$f" -v a="${tempo[$f-$ROWS]}" -v b="${tempo[$f-$BIG]}" 'BEGIN {
    printf "  %s  %6.2f s -> %6.2f s   (%.1fx for %dx the bills)\n", toupper(f), a, b, b / a, '"$BIG"' / '"$ROWS"' }'
done
