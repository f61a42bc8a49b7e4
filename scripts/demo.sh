#!/usr/bin/env bash
# Installs, builds, creates the demo company database and runs the main job on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
echo "Build done."
# The demo company: database, menu database, values of the stand-in menu and initialisation files.
BUILD_DIR=${BUILD_DIR:-build}
mkdir -p build/demo
"$BUILD_DIR/tools/telvar-cbi/telvar-cbi" demo-db build/demo/demo.db --menu build/demo/menu.db
cp demo/valori-demo.ini demo/telvar.ini demo/comune.ini build/demo/
