#!/usr/bin/env bash
# Start-up benchmark: launch of telvar-effetti to its form shown, beside a minimal Qt program
# showing an empty window. Usage: bench/run-startup.sh [runs]   (BUILD_DIR, QT_QPA_PLATFORM honoured)
# TELVAR_CALLGRIND=<file>: one more start-up under valgrind's callgrind, profile dumped to <file>.1 when
# the form shows, and the instructions executed up to then printed (repeatable on a loaded machine).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target bench_avvio -j2 >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/telvar-bench.XXXXXX)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
echo "Avvio (QT_QPA_PLATFORM=$QT_QPA_PLATFORM):"
"$BUILD_DIR/bench/startup/bench_avvio" "${1:-10}" 2> >(grep -v 'does not support' >&2)
