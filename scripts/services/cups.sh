# Sourced by scripts/test.sh: starts a private CUPS server with three capture queues.
# Each job a queue receives is saved by the "capture" backend as job-N.opts (its
# arguments and options) and job-N.data (the document), in $TELVAR_CUPS_CAPTURE.
# Exports CUPS_SERVER (libcups, lpadmin, lp and Qt follow it) and TELVAR_CUPS_* for the tests.
# Can also be sourced on its own: CLEANUPS is created when missing.
telvar_cups_start() {
  local base=${TELVAR_RUN_DIR:-$(mktemp -d /tmp/telvar-cups.XXXXXX)}
  local dir=$base/cups
  # cupsd and lpadmin live in /usr/sbin, which a user's PATH on Debian does not hold.
  case ":$PATH:" in *:/usr/sbin:*) ;; *) PATH=$PATH:/usr/sbin ;; esac
  if ! command -v cupsd >/dev/null; then
    echo "cups.sh: cupsd non installato (pacchetto cups): i test di stampa su stampante verranno saltati" >&2
    return 0
  fi
  rm -rf "$dir"
  mkdir -p "$dir"/{spool/tmp,cache,state,log,ppd,lib/backend,capture}
  chmod 755 "$dir" "$dir/lib" "$dir/lib/backend"
  chmod 1777 "$dir/spool/tmp" "$dir/capture"
  local d
  for d in filter cgi-bin daemon notifier monitor driver; do
    if [ -e /usr/lib/cups/$d ]; then ln -s /usr/lib/cups/$d "$dir/lib/$d"; fi
  done
  cat >"$dir/lib/backend/capture" <<'SH'
#!/bin/sh
# capture backend: saves the job's arguments, options and data into the folder of its URI.
umask 022
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Telvar capture"'
  exit 0
fi
out=${DEVICE_URI#capture:}
out=${out#//}
tmp="$out/.job-$1.tmp"
{
  echo "job=$1"
  echo "user=$2"
  echo "title=$3"
  echo "copies=$4"
  echo "options=$5"
} >"$tmp.opts"
if [ -n "$6" ]; then cat "$6" >"$tmp.data"; else cat >"$tmp.data"; fi
# The data file last: the tests take its appearance as the job complete, options included.
mv "$tmp.opts" "$out/job-$1.opts"
mv "$tmp.data" "$out/job-$1.data"
exit 0
SH
  chmod 700 "$dir/lib/backend/capture"
  cat >"$dir/cupsd.conf" <<CONF
LogLevel warn
Listen $dir/cups.sock
Browsing Off
WebInterface No
DefaultAuthType None
MaxJobs 0
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin $dir/lib
DataDir /usr/share/cups
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
SystemGroup root
CONF
  # A PostScript-style queue description with trays and papers; PDF goes straight to the backend.
  cat >"$dir/ppd/cattura.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CATTURA.PPD"
*Manufacturer: "Telvar"
*Product: "(Cattura)"
*ModelName: "Telvar Cattura"
*ShortNickName: "Telvar Cattura"
*NickName: "Telvar Cattura"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize A3/A3: "<</PageSize[842 1191]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion A3/A3: "<</PageSize[842 1191]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 12 583 830"
*ImageableArea A3/A3: "12 12 830 1179"
*ImageableArea Letter/US Letter: "12 12 600 780"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A3/A3: "842 1191"
*PaperDimension Letter/US Letter: "612 792"
*OpenUI *InputSlot/Cassetto: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Tray1
*InputSlot Tray1/Cassetto 1: "<</MediaPosition 0>>setpagedevice"
*InputSlot Tray2/Cassetto 2: "<</MediaPosition 1>>setpagedevice"
*InputSlot Manual/Alimentazione manuale: "<</MediaPosition 2>>setpagedevice"
*CloseUI: *InputSlot
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
PPD
  # A second model with more trays and papers: the dialog's lists change with the queue.
  sed -e 's/Telvar Cattura/Telvar Cattura Plus/' -e 's/(Cattura)/(Cattura Plus)/' \
      -e '/^\*PageSize Letter/a *PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"\n*PageSize Legal/US Legal: "<</PageSize[612 1008]>>setpagedevice"' \
      -e '/^\*PageRegion Letter/a *PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"\n*PageRegion Legal/US Legal: "<</PageSize[612 1008]>>setpagedevice"' \
      -e '/^\*ImageableArea Letter/a *ImageableArea A5/A5: "12 12 408 583"\n*ImageableArea Legal/US Legal: "12 12 600 996"' \
      -e '/^\*PaperDimension Letter/a *PaperDimension A5/A5: "420 595"\n*PaperDimension Legal/US Legal: "612 1008"' \
      -e '/^\*InputSlot Manual/a *InputSlot Tray3/Cassetto 3: "<</MediaPosition 3>>setpagedevice"\n*InputSlot Envelope/Alimentatore buste: "<</MediaPosition 4>>setpagedevice"' \
      "$dir/ppd/cattura.ppd" >"$dir/ppd/cattura-plus.ppd"
  local log=$dir/log/cupsd.out
  cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$log" 2>&1 &
  local pid=$!
  CLEANUPS=("${CLEANUPS[@]}" "kill $pid; wait $pid 2>/dev/null")
  export CUPS_SERVER=$dir/cups.sock
  local i
  for i in $(seq 1 50); do
    [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1 && break
    sleep 0.2
  done
  if ! lpstat -r >/dev/null 2>&1; then
    echo "cups.sh: il server CUPS privato non risponde; vedi $log e $dir/log/error_log" >&2
    cat "$log" "$dir/log/error_log" >&2 2>/dev/null || true
    unset CUPS_SERVER
    return 0
  fi
  # (lpadmin warns that printer descriptions are deprecated: the queues work all the same.)
  if ! { lpadmin -p cattura -E -v "capture:$dir/capture" -P "$dir/ppd/cattura.ppd" -D "Coda di prova" 2>/dev/null &&
         lpadmin -p cattura2 -E -v "capture:$dir/capture" -P "$dir/ppd/cattura.ppd" -D "Seconda coda" 2>/dev/null &&
         lpadmin -p cattura3 -E -v "capture:$dir/capture" -P "$dir/ppd/cattura-plus.ppd" -D "Terza coda" 2>/dev/null &&
         lpadmin -d cattura; }; then
    echo "cups.sh: impossibile creare le code di prova; vedi $dir/log/error_log" >&2
    unset CUPS_SERVER
    return 0
  fi
  export TELVAR_CUPS_CAPTURE=$dir/capture
  export TELVAR_CUPS_DIR=$dir
  echo "cups.sh: server CUPS privato su $CUPS_SERVER (code: cattura, cattura2, cattura3)" >&2
}
declare -p CLEANUPS >/dev/null 2>&1 || CLEANUPS=()
telvar_cups_start
