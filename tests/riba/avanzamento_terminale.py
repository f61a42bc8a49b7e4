#!/usr/bin/python3
"""telvar-cbi shows the progress of long work on standard error only when it is a terminal.

Each long command runs twice on its own copy of the same data: once with standard error on a
pseudo-terminal, once on a pipe. On the terminal the progress line appears (percentage and
receivables, records or transactions done) and is erased at the end; on the pipe nothing of it;
standard output and the files written are the same in both runs.
Usage: avanzamento_terminale.py TELVAR-CBI
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CBI = sys.argv[1]
RIGHE = 3000


def esegui(args, cwd, terminale):
    """Runs telvar-cbi; returns (status, stdout, stderr) with stderr read from a pty or a pipe."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    if not terminale:
        p = subprocess.run([CBI] + args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return p.returncode, p.stdout, p.stderr
    master, slave = os.openpty()
    p = subprocess.Popen([CBI] + args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    err = b""
    while True:
        try:
            blocco = os.read(master, 65536)
        except OSError:  # EIO: the other end is closed
            break
        if not blocco:
            break
        err += blocco
    out = p.stdout.read()
    p.wait()
    os.close(master)
    return p.returncode, out, err


def prepara(cartella):
    subprocess.run([CBI, "demo-db", "demo.db", "--rows", str(RIGHE)], cwd=cartella, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # A fixed-width file and an SDD XML for the check, made once by the export itself.
    comune = ["--db", "demo.db", "--work-date", "30/06/2025"]
    subprocess.run([CBI] + comune + ["export", "--batch", "100", "--created", "01/06/2025", "--out", "grande.seq"],
                   cwd=cartella, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([CBI] + comune + ["export", "--batch", "2", "--sdd", "--created", "20/03/2025", "--out", "sdd.xml"],
                   cwd=cartella, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.remove(os.path.join(cartella, "demo.db"))
    subprocess.run([CBI, "demo-db", "demo.db", "--rows", str(RIGHE)], cwd=cartella, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


COMUNE = ["--db", "demo.db", "--work-date", "30/06/2025"]
# command, the progress text expected on the terminal, the unit, the file the command writes
# and whether it is the same whatever the time of the run (reports carry the time they were printed)
CASI = [
    (COMUNE + ["export", "--batch", "100", "--created", "01/06/2025", "--out", "riba.seq"],
     "Creazione del file", "effetti", "riba.seq", True),
    (COMUNE + ["listing", "--batch", "100", "--out", "tracciato.txt", "--format", "txt"],
     "Stampa tracciato", "effetti", "tracciato.txt", False),
    (COMUNE + ["distinta", "--year", "2025", "--out", "distinta.csv", "--format", "csv"],
     "Stampa distinta", "effetti", "distinta.csv", False),
    (["check", "grande.seq"], "Controllo del file", "record", None, True),
    (["check", "sdd.xml"], "Controllo del file", "transazioni", None, True),
]

PROGRESSO = re.compile(rb"\r([^\r\n\x1b]*): (\d+)% \((\d+) ([a-z]+)\)\x1b\[K")

modello = tempfile.mkdtemp(prefix="telvar-avanzamento.")
errori = []
try:
    prepara(modello)
    for args, lavoro, unita, scritto, stabile in CASI:
        risultati = {}
        for terminale in (True, False):
            cartella = tempfile.mkdtemp(prefix="caso.", dir=modello)
            for nome in ("demo.db", "grande.seq", "sdd.xml"):
                shutil.copy(os.path.join(modello, nome), cartella)
            stato, out, err = esegui(args, cartella, terminale)
            contenuto = None
            if scritto:
                with open(os.path.join(cartella, scritto), "rb") as f:
                    contenuto = f.read()
            risultati[terminale] = (stato, out.replace(cartella.encode(), b"DIR"), err, contenuto)
        nome = " ".join(args)
        (st_t, out_t, err_t, file_t), (st_p, out_p, err_p, file_p) = risultati[True], risultati[False]
        righe = PROGRESSO.findall(err_t)
        if not righe:
            errori.append(f"{nome}: no progress on the terminal: {err_t[-300:]!r}")
        else:
            if any(r[0].decode() != lavoro or r[3].decode() != unita for r in righe):
                errori.append(f"{nome}: progress of another kind: {righe[:3]!r}")
            fatti = [int(r[2]) for r in righe]
            if fatti != sorted(fatti) or any(not 0 <= int(r[1]) <= 100 for r in righe):
                errori.append(f"{nome}: progress not moving forward: {righe[:5]!r}")
            ultima = max(m.end() for m in PROGRESSO.finditer(err_t))
            if err_t.rfind(b"\r\x1b[K") < ultima:
                errori.append(f"{nome}: the progress line is left on the terminal: {err_t[-120:]!r}")
        if b"\r" in err_p or lavoro.encode() + b":" in err_p:
            errori.append(f"{nome}: progress on a pipe: {err_p[:200]!r}")
        if b"\r" in out_t or b"\x1b" in out_t:
            errori.append(f"{nome}: progress on standard output: {out_t[:200]!r}")
        if (st_t, out_t) != (st_p, out_p) or (stabile and file_t != file_p):
            errori.append(f"{nome}: status, output or file differ between terminal and pipe "
                          f"({st_t}/{st_p}, {out_t[:80]!r}/{out_p[:80]!r})")
        if file_t is not None and (b"\x1b" in file_t or lavoro.encode() in file_t):
            errori.append(f"{nome}: progress in the file written")
finally:
    shutil.rmtree(modello)

for e in errori:
    print(e, file=sys.stderr)
sys.exit(1 if errori else 0)
