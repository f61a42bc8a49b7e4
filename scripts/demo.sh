#!/usr/bin/env bash
# Installs, builds, creates the demo company database and runs the main job on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
echo "Build done."
