#!/usr/bin/python3
"""The command lines of telvar-effetti and telvar-menu, run as a user runs them, without a display.

A table of cases (status, what standard output and standard error hold), then every option the
--help text names is given to the program beside --version: the help and the parser agree.
Usage: riga_comando.py TELVAR-EFFETTI TELVAR-MENU VERSION
"""
import os
import re
import subprocess
import sys
import tempfile

EFFETTI, MENU, VERSIONE = sys.argv[1:4]
ambiente = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
vuota = tempfile.mkdtemp(prefix="telvar-config.")
errori = []


def esegui(programma, args, env=None):
    p = subprocess.run([programma] + args, env=dict(ambiente, **(env or {})), cwd=vuota,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def riga_errore(nome, err, *parole):
    """One line of error naming what is wrong and pointing to --help."""
    righe = err.splitlines()
    if len(righe) != 1 or not all(p in righe[0] for p in parole + ("--help",)):
        errori.append(f"{nome}: not one line naming {parole} and --help: {err!r}")


# program, arguments, status, text expected on stdout, words of the one-line error (None: no error)
CASI = [
    (EFFETTI, ["--version"], 0, f"telvar-effetti {VERSIONE}\n", None),
    (EFFETTI, ["-h"], 0, "Uso: telvar-effetti", None),
    (EFFETTI, ["--help"], 0, "Stato di uscita:", None),
    (EFFETTI, ["--bogus"], 2, "", ("opzione sconosciuta", "--bogus")),
    (EFFETTI, ["-q", "/M:m1"], 2, "", ("opzione sconosciuta", "-q")),
    (EFFETTI, ["/M:m1", "/P:46", "--platform"], 2, "", ("manca il valore", "--platform")),
    (EFFETTI, ["-platform", "offscreen", "--version"], 0, f"telvar-effetti {VERSIONE}\n", None),
    (MENU, ["--version"], 0, f"telvar-menu {VERSIONE}\n", None),
    (MENU, ["-h"], 0, "Uso:", None),
    (MENU, ["--bogus"], 2, "", ("opzione sconosciuta", "--bogus")),
    (MENU, ["--id"], 2, "", ("manca il valore", "--id")),
    (MENU, ["--data-lavoro", "31/02/2025"], 2, "", ("data di lavoro non valida", "31/02/2025")),
    (MENU, ["intruso"], 2, "", ("argomento sconosciuto", "intruso")),
    (MENU, ["send"], 2, "", ("manca il comando",)),
    (MENU, ["send", "--values", "v.ini", "esiste"], 2, "", ("opzione sconosciuta per send", "--values")),
    (MENU, ["send", "--id", "nessun-menu-%d" % os.getpid(), "esiste"], 1, "", None),
]

for programma, args, stato, atteso, parole in CASI:
    nome = f"{os.path.basename(programma)} {' '.join(args)}"
    s, out, err = esegui(programma, args)
    if s != stato:
        errori.append(f"{nome}: status {s}, expected {stato} ({err.strip()[:200]})")
    if atteso and not (out == atteso if atteso.endswith("\n") else atteso in out):
        errori.append(f"{nome}: standard output {out[:200]!r}, expected {atteso!r}")
    if parole:
        riga_errore(nome, err, *parole)
        if out:
            errori.append(f"{nome}: an error on standard output: {out!r}")

# The desktop entry's start with no company configured: a message saying what to configure.
s, out, err = esegui(MENU, ["--ditta-utente", "--headless", "--id", "riga-%d" % os.getpid()],
                     {"XDG_CONFIG_HOME": vuota})
if s != 1 or "Nessuna ditta configurata" not in err or os.path.join(vuota, "telvar-effetti", "valori.ini") not in err:
    errori.append(f"--ditta-utente without a company: status {s}, {err[:300]!r}")

# Every option the help names is one the program takes.
for programma in (EFFETTI, MENU):
    _, aiuto, _ = esegui(programma, ["--help"])
    for riga in aiuto.splitlines():
        m = re.match(r"\s+(?:-\w, )?(--[a-z-]+)(?: ([A-Z][A-Z/-]*))?", riga)
        if not m or m.group(1) in ("--help", "--version"):
            continue
        args = [m.group(1)] + (["01/01/2025" if m.group(1) == "--data-lavoro" else "x"] if m.group(2) else [])
        s, out, err = esegui(programma, args + ["--version"])
        if s != 0:
            errori.append(f"{os.path.basename(programma)}: {' '.join(args)} of --help refused: {err.strip()}")

os.rmdir(vuota) if not os.listdir(vuota) else errori.append(f"written into the current folder: {os.listdir(vuota)}")
for e in errori:
    print(e, file=sys.stderr)
sys.exit(1 if errori else 0)
