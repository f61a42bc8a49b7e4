#!/usr/bin/env bash
# Cost of the soundness checks before a bank file (quick check at the first run, and at a later run when
# the file changed, count cross-check of the batch) beside the bare open and read of the batch;
# at ROWS/10 and ROWS receivables (default 100000).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${ROWS:-100000}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi bench_integrita -j2 >/dev/null
out=$(mktemp -d /tmp/telvar-bench-integrita.XXXXXX)
trap 'rm -rf "$out"' EXIT
for n in $((ROWS / 10)) "$ROWS"; do
  "$BUILD_DIR/tools/telvar-cbi/telvar-cbi" demo-db "$out/demo-$n.db" --rows "$n" >/dev/null 2>&1
  echo "Batch 100 of $n receivables ($(du -k "$out/demo-$n.db" | cut -f1) KiB file):"
  "$BUILD_DIR/bench/integrita/bench_integrita" "$out/demo-$n.db" 100 2025
done
