#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR to change it): every target, or only the targets
# given as arguments (scripts/demo.sh builds just the programs). TELVAR_WERROR=ON makes every
# compiler warning an error (CI does so; a developer's build only reports them).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=${TELVAR_WERROR:-OFF} ${CMAKE_ARGS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j"$(nproc)" "${targets[@]}"
