#!/usr/bin/env bash
# The bills list of a large batch (demo-db --rows, batch 100) to PDF through the worker and the
# print component, and the same lines drawn directly with QPdfWriter; time, pages, peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${ROWS:-10000}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi bench_distinta -j2 >/dev/null
out=$(mktemp -d /tmp/telvar-bench-distinta.XXXXXX)
trap 'rm -rf "$out"' EXIT
"$BUILD_DIR/tools/telvar-cbi/telvar-cbi" demo-db "$out/demo.db" --rows "$ROWS" >/dev/null 2>&1
echo "Bills list of batch 100 ($ROWS bills), to PDF:"
"$BUILD_DIR/bench/distinta/bench_distinta" report "$out/demo.db" 100 2025 "$out/report.pdf" 2>/dev/null
"$BUILD_DIR/bench/distinta/bench_distinta" diretto "$out/demo.db" 100 2025 "$out/diretto.pdf" 2>/dev/null
