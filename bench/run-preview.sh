#!/usr/bin/env bash
# The screen preview (1,000 pages, PAGES changes it) beside the raw figures of the same
# pages, and the bills list to PDF at 10,000 and 100,000 bills (peak memory must not grow
# with the report). BILLS="10000 100000" changes the sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
PAGES=${PAGES:-1000}
BILLS=${BILLS:-"10000 100000"}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi bench_preview -j2 >/dev/null
out=$(mktemp -d /tmp/telvar-bench-preview.XXXXXX)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "Anteprima a video, $PAGES pagine:"
"$BUILD_DIR/bench/preview/bench_preview" "$PAGES"
cbi="$BUILD_DIR/tools/telvar-cbi/telvar-cbi"
sed "s#^NomeDBAzie=.*#NomeDBAzie=$out/demo.db#" demo/valori-demo.ini >"$out/valori.ini"
cp demo/telvar.ini demo/comune.ini "$out/"
echo "Distinta effetti in PDF (picco di memoria, secondi):"
for n in $BILLS; do
  "$cbi" demo-db "$out/demo.db" --rows "$n" >/dev/null 2>&1
  /usr/bin/time -f "%M %e" -o "$out/t" "$cbi" --values "$out/valori.ini" --ini "$out/telvar.ini" \
    distinta --year 2025 --batch-from 100 --batch-to 100 --pdf "$out/d.pdf" >/dev/null
  read -r kib sec < <(tail -n 1 "$out/t")
  pag=$(pdfinfo "$out/d.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  # Raw: the same program and database doing nothing but start and stop.
  /usr/bin/time -f "%M" -o "$out/b" "$cbi" --values "$out/valori.ini" --ini "$out/telvar.ini" check /dev/null >/dev/null 2>&1 || true
  printf '  %7d effetti %6s pagine  picco %7d KiB  %6.1f s   (programma senza stampa: %d KiB)\n' \
    "$n" "${pag:-?}" "$kib" "$sec" "$(tail -n 1 "$out/b")"
  rm -f "$out/d.pdf"
done
