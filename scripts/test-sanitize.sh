#!/usr/bin/env bash
# The workers' and engines' tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (TELVAR_SANITIZE) in their own build folder (build-sanitize/), run as scripts/test.sh runs them:
# a memory fault or undefined behaviour stops the test with the sanitizer's report.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=(
  # print engine, database, common functions
  tst_stampa tst_uscitefile tst_senzaserver tst_database tst_traduttorejet tst_demodb
  tst_gen tst_denaro tst_errore tst_valoresql tst_windows1252 tst_ripara tst_messaggiconsole tst_cartellalavoro
  tst_ini tst_ini_ricerca tst_canalemenu
  # bank receipts and bills list workers, directly and through telvar-cbi
  tst_tracciato tst_controllo tst_scarico tst_sdd tst_guastiriba tst_datiformriba tst_stdistinta
  tst_cbi tst_cbiguasti tst_cbidistinta tst_cbiuscite tst_stampedemo
)
export BUILD_DIR=${BUILD_DIR:-build-sanitize}
export CMAKE_ARGS="${CMAKE_ARGS:-} -DTELVAR_SANITIZE=ON"
export TELVAR_TARGETS="${tests[*]} telvar-cbi"
# Qt and the font libraries keep caches until exit: leaks are not reported, faults are.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
exec scripts/test.sh -R "$regex" "$@"
