#!/usr/bin/python3
"""Fails when the quoted includes of src/ run in a circle through a header.

A file's own pair (Foo.h with Foo.cpp) is one unit. A circle is reported when a header
includes another header whose unit needs the first one back, directly or through other
units: "Avvio.h includes FrmPrincipale.h, and FrmPrincipale.cpp includes Avvio.h".
Two .cpp files that use each other's headers are no circle: neither header pulls the other.

Usage: scripts/check-includes.py [SRC_DIR]   (default: src/ beside this script)
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def leggi_albero(radice):
    file = sorted(p for p in radice.rglob("*") if p.suffix in (".h", ".cpp"))
    per_nome = {}
    for p in file:
        per_nome.setdefault(p.name, []).append(p)
    inclusi = {}
    for p in file:
        testo = p.read_text(encoding="utf-8", errors="replace")
        risolti = []
        for nome in INCLUDE.findall(testo):
            vicino = (p.parent / nome).resolve()
            if vicino.exists():
                risolti.append(vicino)
            elif pathlib.Path(nome).name in per_nome and "/" not in nome:
                risolti.extend(per_nome[pathlib.Path(nome).name])
            else:
                cand = [q for q in file if q.as_posix().endswith("/" + nome)]
                risolti.extend(cand)
        inclusi[p.resolve()] = risolti
    return file, inclusi


def unita(p):
    return p.with_suffix("")


def main():
    radice = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    radice = radice.resolve()
    file, inclusi = leggi_albero(radice)
    # Units and what each needs: edges from its header and its source.
    bisogni = {}
    for p, dest in inclusi.items():
        u = unita(p)
        for d in dest:
            if unita(d) != u:
                bisogni.setdefault(u, {}).setdefault(unita(d), (p, d))

    def cammino(da, a):
        # Breadth-first path of units from da to a, as (file, included file) steps.
        visti = {da: None}
        coda = [da]
        while coda:
            u = coda.pop(0)
            if u == a:
                passi = []
                while visti[u] is not None:
                    prec, passo = visti[u]
                    passi.append(passo)
                    u = prec
                return list(reversed(passi))
            for v, passo in bisogni.get(u, {}).items():
                if v not in visti:
                    visti[v] = (u, passo)
                    coda.append(v)
        return None

    cerchi = []
    for p, dest in sorted(inclusi.items()):
        if p.suffix != ".h":
            continue
        for d in dest:
            if d.suffix != ".h" or unita(d) == unita(p):
                continue
            ritorno = cammino(unita(d), unita(p))
            if ritorno is not None:
                cerchi.append([(p, d)] + ritorno)
    if cerchi:
        for c in cerchi:
            testo = "; ".join(f"{a.relative_to(radice)} includes {b.relative_to(radice)}" for a, b in c)
            print(f"include circle: {testo}", file=sys.stderr)
        print(f"{len(cerchi)} include circle(s) through a header in {radice}", file=sys.stderr)
        return 1
    print(f"Includes: {len(file)} files of {radice.name}/, no circle through a header.")
    return 0


sys.exit(main())
