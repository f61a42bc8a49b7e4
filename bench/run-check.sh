#!/usr/bin/env bash
# telvar-cbi check on large files, time and peak memory (max RSS): damaged SEPA Direct Debit
# messages (millions of findings; one huge text), a clean message of many transactions (the ids kept
# for repeats), against a damaged fixed-width CBI file of the same size (the
# baseline, read as a stream) and xmllint's bare streaming parse of the same XML.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
MB=${MB:-98}
TXS=${TXS:-300000}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-cbi -j2 >/dev/null
cbi=$(realpath "$BUILD_DIR/tools/telvar-cbi/telvar-cbi")
out=$(mktemp -d /tmp/telvar-bench-check.XXXXXX)
trap 'rm -rf "$out"' EXIT
/usr/bin/python3 - "$out" "$MB" "$TXS" <<'PY'
import sys
out, mb, txs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
riga = b"<IBAN>x</IBAN>\n"
n = mb * 1000000 // len(riga)
with open(f"{out}/iban.xml", "wb") as f:
    f.write(b"<CBISDDReqLogMsg>\n")
    for _ in range(n // 1000):
        f.write(riga * 1000)
    f.write(b"</CBISDDReqLogMsg>\n")
with open(f"{out}/guasto.seq", "wb") as f:
    f.write((b"x" * 120 + b"\n") * (mb * 1000000 // 121))
with open(f"{out}/lungo.xml", "wb") as f:
    f.write(b"<CBISDDReqLogMsg><IBAN>" + b"x" * (mb * 1000000) + b"</IBAN></CBISDDReqLogMsg>")
with open(f"{out}/pulito.xml", "w") as f:
    f.write(f"<CBISDDReqLogMsg><NbOfTxs>{txs}</NbOfTxs><PmtInf>\n")
    for i in range(txs):
        f.write(f"<DrctDbtTxInf><EndToEndId>D7-2026-R{i:09d}</EndToEndId><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></DrctDbtTxInf>\n")
    f.write("</PmtInf></CBISDDReqLogMsg>\n")
PY

# Seconds, peak memory and lines written of one command.
misura() {
  local nome=$1 file=$2
  shift 2
  /usr/bin/time -f '%e %M' -o "$out/tempo" "$@" >"$out/righe" 2>/dev/null || true
  read -r s kb < <(tail -n 1 "$out/tempo")
  printf '  %-44s %6s MB  %7.2f s  %8d MB max RSS  %8d lines\n' "$nome" "$(($(stat -c %s "$file") / 1000000))" \
    "$s" "$((kb / 1024))" "$(wc -l <"$out/righe")"
}
echo "telvar-cbi check on large files (the 1000 findings shown and the count of the rest):"
misura "fixed-width, records of x, no CR (baseline)" "$out/guasto.seq" "$cbi" check "$out/guasto.seq"
misura "xmllint --stream, bare parse (baseline)" "$out/iban.xml" xmllint --stream --noout "$out/iban.xml"
misura "SDD, repeated invalid <IBAN>" "$out/iban.xml" "$cbi" check "$out/iban.xml"
misura "SDD, one huge <IBAN> text" "$out/lungo.xml" "$cbi" check "$out/lungo.xml"
misura "SDD, clean, $TXS transactions" "$out/pulito.xml" "$cbi" check "$out/pulito.xml"
