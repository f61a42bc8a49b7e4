#!/usr/bin/env bash
# Exports the large batch of the demo database (demo-db --rows) with numbering, and times the
# bare database work of the same run; at 1,000 and 10,000 receivables (ROWS sets the larger).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${ROWS:-10000}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi bench_riba -j2 >/dev/null
out=$(mktemp -d /tmp/telvar-bench-riba.XXXXXX)
trap 'rm -rf "$out"' EXIT
for n in $((ROWS / 10)) "$ROWS"; do
  "$BUILD_DIR/tools/telvar-cbi/telvar-cbi" demo-db "$out/demo-$n.db" --rows "$n" >/dev/null 2>&1
  echo "Batch 100 of $n receivables, RiBa file with numbering:"
  "$BUILD_DIR/bench/riba/bench_riba" "$out/demo-$n.db" 100 2025 "$out/riba-$n.seq"
done
