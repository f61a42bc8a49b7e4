"""Reads back the bills list written by telvar-cbi as a spreadsheet would: a strict CSV parser,
or openpyxl for xlsx. Prints "ok" or raises with what is wrong."""
import csv
import re
import sys


def centesimi(testo):
    return int(testo.replace(".", "").replace(",", ""))


def banche(righe, distinte):
    """Every batch's title is followed by its presenting bank, the same bank as an earlier batch too."""
    titoli = [i for i, r in enumerate(righe) if "Distinta Effetti Nr." in r]
    assert len(titoli) == distinte, (len(titoli), distinte)
    for i in titoli:
        assert i + 1 < len(righe) and re.search(r"ABI: \d{5}", righe[i + 1]), righe[i : i + 2]
    linee = [righe[i + 1] for i in titoli]
    assert len(set(linee)) < len(linee), f"nessuna banca ripetuta tra le distinte: {linee}"


def colonne_delle_righe_aggiunte(righe):
    """The customer's VAT code and the bank's IBAN, printed on a line of their own under the
    customer and the bank, are in those columns of the heading, as on the printed list."""
    titoli = [r for r in righe if r and r[0] == "Nr.Effetto"][0]
    debitore, banca = titoli.index("Debitore"), titoli.index("Banca d'appoggio")
    visti = 0
    for r in righe:
        for i, v in enumerate(r):
            testo = str(v or "")
            if testo.startswith(("(P.I.:", "(C.F.:")):
                assert i == debitore, (i, debitore, r)
                visti += 1
            elif testo.startswith("(Iban:"):
                assert i == banca, (i, banca, r)
                visti += 1
    assert visti >= 4, visti


def verifica_csv(percorso, codifica, sep, qualificatore, semplici, nome):
    sep = {"tab": "\t", "space": " "}.get(sep, sep)
    with open(percorso, encoding=codifica, newline="") as f:
        righe = list(csv.reader(f, delimiter=sep, quotechar=qualificatore or '"', strict=True))
    intestazioni = [r for r in righe if r and r[0] == "Nr.Effetto"]
    assert len(intestazioni) == 1, f"titoli delle colonne scritti {len(intestazioni)} volte"
    importo = r"^\d+,\d\d$" if semplici else r"^\d{1,3}(\.\d{3})*,\d\d$"
    nomi, somma, distinte = [], 0, 0
    for r in righe:
        if r and re.match(r"^\d+$", r[0]) and len(r) > 3:
            assert re.match(r"^\d\d/\d\d/\d{4}$", r[1]), r
            assert re.match(importo, r[2]), r
            somma += centesimi(r[2])
            nomi.append(r[3])
        elif r and r[0] == "Totale Euro":
            assert re.match(importo, r[2]), r
            assert centesimi(r[2]) == somma, (r, somma)
            somma = 0
            distinte += 1
    assert nome in nomi, (nome, nomi)
    assert distinte >= 2, distinte
    # The header opens the first line: no cell of blanks holds a place before it, nor anywhere.
    assert righe[0] and righe[0][0].startswith(("Ditta:", "Studio:")), righe[0]
    vuote = [r for r in righe if any(c and not c.strip() for c in r)]
    assert not vuote, vuote[:3]
    banche([" ".join(r) for r in righe], distinte)
    colonne_delle_righe_aggiunte(righe)
    print("ok", len(righe))


def verifica_xlsx(percorso, nome):
    import datetime
    import openpyxl

    ws = openpyxl.load_workbook(percorso).active
    assert str(ws["A1"].value).startswith(("Ditta:", "Studio:")), ws["A1"].value
    intestazioni = [r for r in ws.iter_rows() if r[0].value == "Nr.Effetto"]
    assert len(intestazioni) == 1, len(intestazioni)
    assert all(c.font.b for c in intestazioni[0] if c.value), "titoli delle colonne non in grassetto"
    somma, distinte, nomi = 0, 0, []
    for r in ws.iter_rows():
        a = r[0].value
        if isinstance(a, (int, float)) and not isinstance(a, bool):
            # A receipt number shows as printed, without thousands separators.
            assert r[0].number_format == "0", r[0].number_format
            assert isinstance(r[1].value, datetime.datetime), r[1].value
            assert r[1].number_format == "dd/mm/yyyy", r[1].number_format
            assert isinstance(r[2].value, (int, float)), r[2].value
            assert r[2].number_format == "#,##0.00", r[2].number_format
            somma += round(r[2].value * 100)
            nomi.append(r[3].value)
        elif a == "Totale Euro":
            assert isinstance(r[2].value, (int, float)), r[2].value
            assert round(r[2].value * 100) == somma, (r[2].value, somma)
            assert r[0].font.b and r[2].font.b, "totale non in grassetto"
            somma = 0
            distinte += 1
    assert nome in nomi, (nome, nomi)
    assert distinte >= 2, distinte
    banche([" ".join(str(c.value) for c in r if c.value is not None) for r in ws.iter_rows()], distinte)
    colonne_delle_righe_aggiunte([[c.value for c in r] for r in ws.iter_rows()])
    assert ws.column_dimensions["D"].width > ws.column_dimensions["A"].width
    print("ok", ws.max_row)


def verifica_formule(percorso, codifica, sep, qualificatore, negativo, attesi):
    """No text cell starts as a spreadsheet formula: names and addresses that begin with "=", "+",
    "-" or "@" are written after an apostrophe; amounts, a negative one too, are written as they are."""
    if percorso.endswith(".xlsx"):
        return verifica_formule_xlsx(percorso, negativo, attesi)
    sep = {"tab": "\t", "space": " "}.get(sep, sep)
    with open(percorso, encoding=codifica, newline="") as f:
        righe = list(csv.reader(f, delimiter=sep, quotechar=qualificatore or '"', strict=True))
    celle = [c for r in righe for c in r]
    formule = [c for c in celle if c.lstrip()[:1] in ("=", "+", "-", "@") and c != negativo]
    assert not formule, formule[:5]
    for testo in attesi:
        assert "'" + testo in celle, (testo, [c for c in celle if testo[1:] in c])
    assert negativo in celle, (negativo, [c for c in celle if c.startswith("'-")])
    print("ok", len(righe))


def verifica_formule_xlsx(percorso, negativo, attesi):
    """In a workbook the same texts are string cells, as they are (a sheet never runs one); the
    negative amount is a number."""
    import openpyxl

    ws = openpyxl.load_workbook(percorso).active
    celle = [c for r in ws.iter_rows() for c in r if c.value is not None]
    assert not [c.coordinate for c in celle if c.data_type == "f"], "formule nel foglio"
    for testo in attesi:
        trovate = [c for c in celle if c.value == testo]
        assert trovate and all(c.data_type == "s" for c in trovate), (testo, trovate)
    valore = -float(negativo[1:].replace(".", "").replace(",", "."))
    assert [c for c in celle if c.data_type == "n" and c.value == valore], valore
    print("ok", ws.max_row)


if __name__ == "__main__":
    if sys.argv[1] == "csv":
        verifica_csv(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6] == "1", sys.argv[7])
    elif sys.argv[1] == "formule":
        verifica_formule(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7:])
    else:
        verifica_xlsx(sys.argv[2], sys.argv[3])
