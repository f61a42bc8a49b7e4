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
# The main job: the RiBa file of batch 1 of the demo company, named and placed as the bank receipts
# form would (folder "DirRiBa" of the initialisation files). Status 1 = written, with records the run
# reported as invalid (the demo has some on purpose).
cbi=("$BUILD_DIR/tools/telvar-cbi/telvar-cbi" --values build/demo/valori-demo.ini --ini build/demo/telvar.ini)
stato=0
file=$("${cbi[@]}" export --batch 1) || stato=$?
if [ "$stato" -gt 1 ]; then
  echo "Export of batch 1 failed (status $stato)." >&2
  exit "$stato"
fi
"${cbi[@]}" check "$file"
echo "RiBa file of batch 1 written: $file"
# On a desktop, the clerk's way in: the stand-in menu launches the bank receipts form on the same
# demo company (type a date and batch 1, press "Elaborazione"). Headless, the export above is the job.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${TELVAR_DEMO_FORM:-1}" != 0 ]; then
  echo "Opening the bank receipts form through telvar-menu (close it to end the demo)."
  "$BUILD_DIR/tools/telvar-menu/telvar-menu" --id demo --values build/demo/valori-demo.ini \
    --ini build/demo/telvar.ini --programma "$BUILD_DIR/src/app/telvar-effetti" --lancia FrmStaRiBa
  # Then the bills list: "&Stampa a Video" shows the list of 2025 in the screen preview.
  echo "Opening the bills list form (\"&Stampa a Video\" opens the preview; close it to end the demo)."
  "$BUILD_DIR/tools/telvar-menu/telvar-menu" --id demo --values build/demo/valori-demo.ini \
    --ini build/demo/telvar.ini --programma "$BUILD_DIR/src/app/telvar-effetti" --lancia FrmStaDeffet
fi
