#!/usr/bin/env bash
# The Debian package, as installed: builds it, unpacks it into a scratch folder and runs the
# programs from there (version, demo database, export of the demo batch, the desktop entry's
# start with and without a configured company), reads the man pages, validates the desktop entry
# and the AppStream data, and asks lintian for errors. Called by scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
deb=$(scripts/package.sh)
scratch=$(mktemp -d "${TELVAR_RUN_DIR:-/tmp}/pacchetto.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fallito() { echo "test-package: $*" >&2; exit 1; }

# lintian runs while the unpacked programs are tried.
lintian --fail-on error --no-tag-display-limit "$deb" >"$scratch/lintian.txt" 2>&1 &
lintian_pid=$!

root=$scratch/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin
share=$root/usr/share
for f in "$bin/telvar-effetti" "$bin/telvar-cbi" "$bin/telvar-menu" \
  "$share/applications/it.telvar.effetti.desktop" "$share/icons/hicolor/scalable/apps/telvar-effetti.svg" \
  "$share/metainfo/it.telvar.effetti.metainfo.xml" "$share/bash-completion/completions/telvar-cbi" \
  "$share/telvar-effetti/schema/company.sqlite.sql" "$share/telvar-effetti/schema/company.postgres.sql" \
  "$share/telvar-effetti/demo/valori-demo.ini" "$share/telvar-effetti/aiuto/telvar-effetti.chm" \
  "$share/doc/telvar-effetti/copyright" "$share/doc/telvar-effetti/changelog.gz"; do
  [ -f "$f" ] || fallito "missing from the package: ${f#"$root"}"
done

# The version of every program is the project's.
versione=$(sed -n 's/^project(TelvarEffetti VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ $(basename "$deb") == telvar-effetti_${versione}_amd64.deb ]] || fallito "package name $(basename "$deb")"
for p in telvar-effetti telvar-cbi telvar-menu; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$p" --version)
  [ "$out" = "$p $versione" ] || fallito "$p --version printed \"$out\""
done

# The demo company and the export of its RiBa batch, from the unpacked programs, in a folder of
# their own (nothing may be written into the current folder).
lavoro=$scratch/lavoro
mkdir "$lavoro"
(cd "$lavoro" && "$bin/telvar-cbi" demo-db "$scratch/demo.db" >/dev/null)
stato=0
(cd "$lavoro" && "$bin/telvar-cbi" --db "$scratch/demo.db" export --batch 1 --out "$scratch/riba.txt" \
  >"$scratch/export.out" 2>"$scratch/export.err") || stato=$?
[ "$stato" -le 1 ] || { cat "$scratch/export.err" >&2; fallito "export of the demo batch: status $stato"; }
[ "$(cat "$scratch/export.out")" = "$scratch/riba.txt" ] || fallito "export printed $(cat "$scratch/export.out")"
head -c 2 "$scratch/riba.txt" | grep -q '^ I' || fallito "the exported file has no IB header"
[ -z "$(ls -A "$lavoro")" ] || fallito "written into the current folder: $(ls -A "$lavoro")"

# The man pages read as man pages, with their options and exit statuses.
for p in telvar-effetti telvar-cbi telvar-menu; do
  pagina=$share/man/man1/$p.1.gz
  [ -f "$pagina" ] || fallito "no man page for $p"
  testo=$(MANWIDTH=120 man -l "$pagina" 2>"$scratch/man.err")
  [ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err" >&2; fallito "man -l $p: warnings"; }
  for atteso in -- --help --version; do
    grep -qe "$atteso" <<<"$testo" || fallito "man page of $p lacks $atteso"
  done
  grep -qi 'stato di uscita\|exit status' <<<"$testo" || fallito "man page of $p lacks the exit status"
done

# bash completion of telvar-cbi: commands, global options, the options of each command.
completa() {
  bash -c 'source /usr/share/bash-completion/bash_completion && source "$0" &&
    COMP_WORDS=("$@") && COMP_CWORD=$(($# - 1)) && COMP_LINE="$*" && COMP_POINT=${#COMP_LINE} && _telvar_cbi telvar-cbi "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}" &&
    echo "${COMPREPLY[*]}"' "$share/bash-completion/completions/telvar-cbi" telvar-cbi "$@"
}
while IFS='|' read -r parole attese; do
  read -ra parole <<<"$parole"
  [ "$(completa "${parole[@]}")" = "$attese" ] || fallito "completion of \"${parole[*]}\": \"$(completa "${parole[@]}")\""
done <<'TABELLA'
e|export
--db x.db ch|check
--w|--work-date
export --s|--sepa --sdd
distinta --tot|--totals-only
listing --for|--format
demo-db --r|--rows
TABELLA

desktop-file-validate "$share/applications/it.telvar.effetti.desktop"
appstreamcli validate --no-net "$share/metainfo/it.telvar.effetti.metainfo.xml" >"$scratch/appstream.txt" ||
  { cat "$scratch/appstream.txt" >&2; fallito "appstreamcli validate"; }

# The desktop entry's start: without a company, the first-run message; with one, the menu
# launches telvar-effetti on the bank receipts form.
comando=$(sed -n 's/^Exec=//p' "$share/applications/it.telvar.effetti.desktop" | head -1)
read -ra comando <<<"$comando"
comando[0]=$bin/${comando[0]}
id=pacchetto-$$
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$scratch/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
stato=0
XDG_CONFIG_HOME=$scratch/vuota "${comando[@]}" --id "$id" --headless 2>"$scratch/primo.err" || stato=$?
[ "$stato" -eq 1 ] && grep -q 'Nessuna ditta configurata' "$scratch/primo.err" ||
  fallito "desktop entry without a company: status $stato, $(cat "$scratch/primo.err")"
mkdir -p "$scratch/config/telvar-effetti"
printf '[Valori]\nNomeDBAzie=%s\nDescAzie=Demo\n' "$scratch/demo.db" >"$scratch/config/telvar-effetti/valori.ini"
# Without the terminal's file (of the user's or of the system) the entry still gives the first-run message.
if [ ! -e /etc/telvar/telvar.ini ] && [ ! -e /etc/telvar/TelvarInst.ini ]; then
  stato=0
  XDG_CONFIG_HOME=$scratch/config "${comando[@]}" --id "$id" --headless 2>"$scratch/primo.err" || stato=$?
  [ "$stato" -eq 1 ] && grep -q 'Nessuna ditta configurata' "$scratch/primo.err" ||
    fallito "desktop entry without the terminal's file: status $stato, $(cat "$scratch/primo.err")"
fi
printf '[Parametri Generali]\nOrdIniDBase=\n' >"$scratch/config/telvar-effetti/telvar.ini"
XDG_CONFIG_HOME=$scratch/config "${comando[@]}" --id "$id" --opzione-satellite --non-interattivo \
  >"$scratch/menu.out" 2>&1 &
menu_pid=$!
for _ in $(seq 100); do
  [ "$("$bin/telvar-menu" send --id "$id" esiste 2>/dev/null)" = true ] && break
  sleep 0.2
done
[ "$("$bin/telvar-menu" send --id "$id" esiste 2>/dev/null)" = true ] ||
  { kill "$menu_pid" 2>/dev/null || true; cat "$scratch/menu.out" >&2; fallito "the desktop entry did not open the form"; }
"$bin/telvar-menu" send --id "$id" fine >/dev/null
stato=0
wait "$menu_pid" || stato=$?
[ "$stato" -eq 0 ] || { cat "$scratch/menu.out" >&2; fallito "the menu of the desktop entry ended with $stato"; }

wait "$lintian_pid" || { cat "$scratch/lintian.txt" >&2; fallito "lintian reports errors"; }
grep '^W:' "$scratch/lintian.txt" >&2 || true
echo "Package $(basename "$deb"): unpacked programs, man pages, desktop entry and AppStream data checked."
