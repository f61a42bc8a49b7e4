#!/usr/bin/env bash
# The bills list of a large batch (demo-db --rows, batch 100) to CSV and to xlsx through the worker
# and the print component, beside the same bills written by a bare loop (QFile; libxlsxwriter
# alone); time, file size, peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${ROWS:-10000}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi bench_files -j2 >/dev/null
out=$(mktemp -d /tmp/telvar-bench-files.XXXXXX)
trap 'rm -rf "$out"' EXIT
"$BUILD_DIR/tools/telvar-cbi/telvar-cbi" demo-db "$out/demo.db" --rows "$ROWS" >/dev/null 2>&1
echo "Bills list of batch 100 ($ROWS bills), to files (three rounds: the machine may be shared):"
for f in csv xlsx csv xlsx csv xlsx; do
  "$BUILD_DIR/bench/files/bench_files" report "$f" "$out/demo.db" 100 2025 "$out/report.$f" 2>/dev/null
  "$BUILD_DIR/bench/files/bench_files" diretto "$f" "$out/demo.db" 100 2025 "$out/diretto.$f" 2>/dev/null
done
