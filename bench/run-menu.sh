#!/usr/bin/env bash
# Menu link under a flooding peer: peak memory of "telvar-menu --headless" beside the same menu
# serving one ordinary request, and whether the menu still answers afterwards.
# Usage: bench/run-menu.sh [seconds per flood]   (BUILD_DIR honoured)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
SECONDI=${1:-8}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target telvar-menu -j2 >/dev/null
MENU="$BUILD_DIR/tools/telvar-menu/telvar-menu"
XDG_RUNTIME_DIR=$(mktemp -d /tmp/telvar-bench.XXXXXX)
export XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen
PID=
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$XDG_RUNTIME_DIR"' EXIT
SOCK="$XDG_RUNTIME_DIR/telvar/menu-bench"

picco() { awk '/VmHWM/ {printf "%.1f MB", $2 / 1024}' "/proc/$PID/status"; }
avvia() {
  "$MENU" --headless --id bench >/dev/null 2>"$XDG_RUNTIME_DIR/menu.log" &
  PID=$!
  for _ in $(seq 100); do [ -S "$SOCK" ] && return; sleep 0.05; done
  echo "menu non avviato" >&2; exit 1
}
richiesta() { "$MENU" send --id bench comandononesistente >/dev/null 2>&1 || true; }
ferma() { kill "$PID"; wait "$PID" 2>/dev/null || true; PID=; }

avvia; richiesta
echo "base (una richiesta):        picco $(picco)"
ferma
for modo in non-legge legge; do
  avvia
  esito=$(/usr/bin/python3 - "$SOCK" "$SECONDI" "$modo" <<'PY'
"""A same-user peer flooding the menu link with small valid requests for a while.

Usage: inonda.py SOCKET SECONDS legge|non-legge
Reconnects whenever the menu drops it; prints the connections dropped and the requests sent.
"""
import json
import socket
import struct
import sys
import threading
import time


def frame(obj):
    corpo = json.dumps(obj, separators=(",", ":")).encode()
    return struct.pack(">I", len(corpo)) + corpo


def main():
    percorso, secondi, modo = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    blocco = b"".join(frame({"t": "req", "id": i + 1, "op": "Terminale", "args": []}) for i in range(64))
    fine = time.monotonic() + secondi
    cadute = inviate = 0
    while time.monotonic() < fine:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.connect(percorso)
        if modo == "legge":
            def leggi(c=s):
                try:
                    while c.recv(1 << 16):
                        pass
                except OSError:
                    pass
            threading.Thread(target=leggi, daemon=True).start()
        s.settimeout(max(0.1, fine - time.monotonic()))
        try:
            while time.monotonic() < fine:
                s.sendall(blocco)
                inviate += 64
        except (BrokenPipeError, ConnectionResetError):
            cadute += 1
        except socket.timeout:
            pass
        s.close()
    print(f"collegamenti chiusi dal menu {cadute}, richieste inviate {inviate}")


main()
PY
)
  vivo=$(/usr/bin/python3 - "$SOCK" <<'PY'
import json, socket, struct, sys
s = socket.socket(socket.AF_UNIX); s.settimeout(5); s.connect(sys.argv[1])
c = json.dumps({"t": "req", "id": 1, "op": "Terminale", "args": []}).encode()
s.sendall(struct.pack(">I", len(c)) + c)
print("risponde" if s.recv(4) else "muto")
PY
)
  printf '%-28s picco %s, %s; poi il menu %s\n' "inondazione ($modo, ${SECONDI}s):" "$(picco)" "$esito" "$vivo"
  ferma
done
