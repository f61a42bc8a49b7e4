#!/usr/bin/env bash
# Installs, builds, starts the throwaway servers the tests need, and runs every test through CTest
# (the arguments go to ctest). TELVAR_TARGETS: build only these targets (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh ${TELVAR_TARGETS:-}
BUILD_DIR=${BUILD_DIR:-build}
export TELVAR_RUN_DIR=${TELVAR_RUN_DIR:-$(mktemp -d /tmp/telvar-test.XXXXXX)}
chmod 755 "$TELVAR_RUN_DIR"
CLEANUPS=()
cleanup() { for c in "${CLEANUPS[@]}"; do eval "$c" || true; done; }
trap cleanup EXIT
# Each service script starts one server and exports what the tests read to reach it.
for s in scripts/services/*.sh; do
  [ -e "$s" ] || continue
  source "$s"
done
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@"
# The Debian package, unpacked and tried (whole runs only: arguments choose CTest tests).
if (($# == 0)); then
  scripts/test-package.sh
fi
