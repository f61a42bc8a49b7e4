#!/usr/bin/env bash
# Renders the record layout listing of a batch of 1,000 receipts (demo-db --rows) to PDF
# through the worker and the print component, and the same lines drawn directly with
# QPdfWriter and QPainter; prints both times and the page count. ROWS changes the size.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${ROWS:-1000}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi bench_print -j2 >/dev/null
out=$(mktemp -d /tmp/telvar-bench-print.XXXXXX)
trap 'rm -rf "$out"' EXIT
"$BUILD_DIR/tools/telvar-cbi/telvar-cbi" demo-db "$out/demo.db" --rows "$ROWS" >/dev/null 2>&1
echo "Tracciato della distinta 100, $ROWS ricevute:"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$BUILD_DIR/bench/print/bench_print" "$out/demo.db" 100 2025 "$out"
