#!/usr/bin/env bash
# Builds a demo database with a large batch and reads it through the database component and
# through plain QSqlQuery. ROWS (default 100000) sets the batch size; a run with a tenth of the
# rows shows that memory does not grow with the rows read.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${ROWS:-100000}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi bench_db -j2 >/dev/null
out=$(mktemp -d /tmp/telvar-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
for n in $((ROWS / 10)) "$ROWS"; do
  "$BUILD_DIR/tools/telvar-cbi/telvar-cbi" demo-db "$out/demo-$n.db" --rows "$n" >/dev/null
  echo "Batch of $n receivables (bank-file selection, 7 tables joined):"
  "$BUILD_DIR/bench/db/bench_db" "$out/demo-$n.db" 100 2025
done
