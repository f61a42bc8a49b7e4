#!/usr/bin/env bash
# Installs, builds, creates the demo company database and runs the main job on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh telvar-effetti telvar-cbi telvar-menu
echo "Build done."
# The demo company: database, menu database, values of the stand-in menu and initialisation files.
BUILD_DIR=${BUILD_DIR:-build}
mkdir -p build/demo
"$BUILD_DIR/tools/telvar-cbi/telvar-cbi" demo-db build/demo/demo.db --menu build/demo/menu.db
cp demo/valori-demo.ini demo/telvar.ini demo/comune.ini build/demo/
# The demo's help file (F1 on the forms), compiled from demo/aiuto with chmcmd (package fp-utils).
rm -rf build/demo/aiuto && cp -r demo/aiuto build/demo/aiuto
if ! out=$(cd build/demo/aiuto && chmcmd telvar-effetti.hhp 2>&1) || [ ! -f build/demo/aiuto/telvar-effetti.chm ]; then
  echo "$out" >&2
  echo "The demo help file build/demo/aiuto/telvar-effetti.chm was not compiled." >&2
  exit 1
fi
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
# The RID batch (2) as the CBI SEPA Direct Debit XML the banks take today, created on the batch's
# date so that its collection dates lie ahead; checked against the CBI schemas when they are at hand.
sdd=$("${cbi[@]}" export --batch 2 --sdd --created 20/03/2025)
schemi=()
if [ -f ../shared/standards/cbi-sdd/CBIBdySDDReq.00.01.01.xsd ]; then
  schemi=(--schema ../shared/standards/cbi-sdd)
fi
"${cbi[@]}" check "${schemi[@]}" "$sdd"
echo "SEPA Direct Debit file of batch 2 written: $sdd"
# On a desktop, the clerk's way in: the stand-in menu launches the bank receipts form on the same
# demo company (type a date and batch 1, press "Elaborazione"). Headless, the export above is the job.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${TELVAR_DEMO_FORM:-1}" != 0 ]; then
  echo "Opening the bank receipts form through telvar-menu (close it to end the demo)."
  "$BUILD_DIR/tools/telvar-menu/telvar-menu" --id demo --values build/demo/valori-demo.ini \
    --ini build/demo/telvar.ini --param "/H:$PWD/build/demo/aiuto/telvar-effetti.chm" \
    --programma "$BUILD_DIR/src/app/telvar-effetti" --lancia FrmStaRiBa --chiave EFFETTI --key-sec RIBA
  # Then the bills list: "&Stampa a Video" shows the list of 2025 in the screen preview.
  echo "Opening the bills list form (\"&Stampa a Video\" opens the preview; close it to end the demo)."
  "$BUILD_DIR/tools/telvar-menu/telvar-menu" --id demo --values build/demo/valori-demo.ini \
    --ini build/demo/telvar.ini --param "/H:$PWD/build/demo/aiuto/telvar-effetti.chm" \
    --programma "$BUILD_DIR/src/app/telvar-effetti" --lancia FrmStaDeffet --chiave EFFETTI --key-sec DIST
fi
