#include "ControlloCbi.h"

#include "Gen.h"

#include <QList>

namespace ControlloCbi {

namespace {

    // Values of the characters in odd positions for the Italian check characters (CIN, fiscal code).
    constexpr int Dispari[26]
        = { 1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23 };

    int Indice(QChar c)
    {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c.unicode() - '0';
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return c.unicode() - 'A';
        return -1;
    }

    // The check letter of a text by the odd/even tables (fiscal code, CIN); '\0' when a character is invalid.
    QChar LetteraControllo(const QString& s)
    {
        int somma = 0;
        for (int i = 0; i < s.size(); ++i) {
            const int k = Indice(s[i]);
            if (k < 0)
                return QChar();
            somma += (i % 2 == 0) ? Dispari[k] : k;
        }
        return QChar('A' + somma % 26);
    }

    bool Cifre(const QString& s)
    {
        if (s.isEmpty())
            return false;
        for (QChar c : s)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        return true;
    }

    bool Importo(const QString& s) { return Cifre(s) || (s.startsWith(QLatin1Char('-')) && Cifre(s.mid(1))); }

    qint64 ValoreImporto(const QString& s) { return s.toLongLong(); }

    struct Record {
        int riga = 0;
        QString t;
        QString tipo() const { return t.mid(1, 2); }
        QString campo(int da, int a) const { return t.mid(da - 1, a - da + 1); }
    };

} // namespace

bool PartitaIvaValida(const QString& piva)
{
    if (piva.size() != 11 || !Cifre(piva))
        return false;
    int somma = 0;
    for (int i = 0; i < 10; ++i) {
        int c = piva[i].unicode() - '0';
        if (i % 2 == 1) {
            c *= 2;
            if (c > 9)
                c -= 9;
        }
        somma += c;
    }
    return (10 - somma % 10) % 10 == piva[10].unicode() - '0';
}

bool CodiceFiscaleValido(const QString& cf)
{
    const QString s = cf.toUpper();
    if (s.size() == 11)
        return PartitaIvaValida(s);
    if (s.size() != 16)
        return false;
    const QChar c = LetteraControllo(s.left(15));
    return !c.isNull() && c == s[15];
}

bool CinValido(const QString& bban)
{
    const QString s = bban.toUpper();
    if (s.size() != 23)
        return false;
    const QChar c = LetteraControllo(s.mid(1));
    return !c.isNull() && c == s[0];
}

bool IbanValido(const QString& ibanGrezzo)
{
    QString iban = ibanGrezzo.toUpper();
    iban.remove(QLatin1Char(' '));
    if (iban.size() < 15 || iban.size() > 34)
        return false;
    const QString riordinato = iban.mid(4) + iban.left(4);
    int resto = 0;
    for (QChar c : riordinato) {
        const int k = Indice(c);
        if (k < 0)
            return false;
        const int v = c.isDigit() ? k : k + 10;
        resto = v > 9 ? (resto * 100 + v) % 97 : (resto * 10 + v) % 97;
    }
    if (resto != 1)
        return false;
    return !iban.startsWith(QLatin1String("IT")) || (iban.size() == 27 && CinValido(iban.mid(4)));
}

QStringList Controlla(const QByteArray& dati)
{
    QStringList out;
    auto nota = [&out](int riga, const QString& testo) { out << QStringLiteral("riga %1: %2").arg(riga).arg(testo); };

    // Records and their line ends.
    QList<Record> recs;
    int riga = 0;
    qsizetype inizio = 0;
    while (inizio < dati.size()) {
        ++riga;
        qsizetype fine = dati.indexOf('\n', inizio);
        QByteArray linea;
        if (fine < 0) {
            linea = dati.mid(inizio);
            inizio = dati.size();
            nota(riga, QStringLiteral("record non terminato da CR LF"));
        } else {
            linea = dati.mid(inizio, fine - inizio);
            inizio = fine + 1;
            if (linea.endsWith('\r'))
                linea.chop(1);
            else
                nota(riga, QStringLiteral("record terminato da LF senza CR"));
        }
        if (linea.contains('\r'))
            nota(riga, QStringLiteral("carattere CR dentro il record"));
        if (linea.size() != 120)
            nota(riga, QStringLiteral("record di %1 caratteri invece di 120").arg(linea.size()));
        recs << Record { riga, Gen::DecodificaWindows1252(linea).leftJustified(120, QLatin1Char(' ')) };
    }
    if (recs.isEmpty()) {
        out << QStringLiteral("file vuoto");
        return out;
    }

    // Variant from the header, and the record order of a receipt.
    const Record& testa = recs.first();
    const Record& coda = recs.last();
    const bool rid = testa.tipo() == QLatin1String("IR");
    if (testa.tipo() != QLatin1String("IB") && !rid)
        nota(
            testa.riga, QStringLiteral("il primo record non è una testata IB o IR (trovato \"%1\")").arg(testa.tipo()));
    if (coda.tipo() != QLatin1String("EF") || recs.size() < 2)
        nota(coda.riga, QStringLiteral("l'ultimo record non è una coda EF (trovato \"%1\")").arg(coda.tipo()));
    bool sepa = false;
    for (const Record& r : recs)
        sepa = sepa || r.tipo() == QLatin1String("16") || r.tipo() == QLatin1String("17");
    QStringList ordine;
    if (!rid)
        ordine = { "14", "20", "30", "40", "50", "51", "70" };
    else if (!sepa)
        ordine = { "10", "20", "30", "40", "50", "70" };
    else
        ordine = { "10", "16", "17", "20", "30", "40", "50", "70" };
    const QString variante
        = !rid ? QStringLiteral("RiBa") : (sepa ? QStringLiteral("RID SEPA") : QStringLiteral("RID"));

    long ricevute = 0;
    qint64 totale = 0;
    int pos = 0; // next expected position in the order of a receipt
    QString progressivo; // of the receipt being read
    bool secondo60 = false;
    const int ultimoCorpo = coda.tipo() == QLatin1String("EF") ? recs.size() - 1 : recs.size();
    for (int i = 1; i < ultimoCorpo; ++i) {
        const Record& r = recs[i];
        QString tipo = r.tipo();
        if (tipo == QLatin1String("IB") || tipo == QLatin1String("IR") || tipo == QLatin1String("EF")) {
            nota(r.riga, QStringLiteral("record %1 fuori posto").arg(tipo));
            continue;
        }
        // The "60" pair of RID SEPA stands where record 50 goes.
        const bool e60 = sepa && tipo == QLatin1String("60");
        if (e60 && secondo60) {
            secondo60 = false;
            if (r.campo(4, 10) != progressivo)
                nota(r.riga,
                    QStringLiteral("numero progressivo %1 diverso da quello della ricevuta (%2)")
                        .arg(r.campo(4, 10), progressivo));
            continue;
        }
        if (e60) {
            tipo = QStringLiteral("50");
            secondo60 = true;
        } else if (secondo60) {
            nota(r.riga, QStringLiteral("manca il secondo record 60"));
            secondo60 = false;
        }
        const int atteso = ordine.indexOf(tipo);
        if (atteso < 0) {
            nota(r.riga, QStringLiteral("tipo record \"%1\" non previsto in un file %2").arg(r.tipo(), variante));
            continue;
        }
        if (atteso == 0) {
            if (pos != 0)
                nota(r.riga, QStringLiteral("ricevuta precedente incompleta: manca il record %1").arg(ordine[pos]));
            ++ricevute;
            progressivo = r.campo(4, 10);
            if (progressivo != QString::number(ricevute).rightJustified(7, QLatin1Char('0')))
                nota(r.riga,
                    QStringLiteral("numero progressivo %1 invece di %2")
                        .arg(progressivo, QString::number(ricevute).rightJustified(7, QLatin1Char('0'))));
            pos = 1;
        } else {
            if (atteso != pos)
                nota(r.riga,
                    QStringLiteral("record %1 fuori ordine (atteso %2)")
                        .arg(r.tipo(), pos < ordine.size() ? ordine[pos] : ordine[0]));
            if (r.campo(4, 10) != progressivo)
                nota(r.riga,
                    QStringLiteral("numero progressivo %1 diverso da quello della ricevuta (%2)")
                        .arg(r.campo(4, 10), progressivo));
            pos = atteso + 1;
        }
        if (pos >= ordine.size())
            pos = 0;

        // Field contents.
        if (tipo == QLatin1String("14") || tipo == QLatin1String("10")) {
            const QString imp = r.campo(34, 46);
            if (!Importo(imp))
                nota(r.riga, QStringLiteral("importo non numerico \"%1\"").arg(imp));
            else
                totale += ValoreImporto(imp);
            // A credit note goes out with its sign, which no bank accepts in a receipt.
            if (imp.startsWith(QLatin1Char('-')))
                nota(r.riga, QStringLiteral("importo negativo \"%1\"").arg(imp));
            const struct {
                int da;
                const char* nome;
            } campi[] = { { 48, "ABI banca di presentazione" }, { 53, "CAB banca di presentazione" },
                { 70, "ABI banca del debitore" }, { 75, "CAB banca del debitore" } };
            for (const auto& c : campi)
                if (!Cifre(r.campo(c.da, c.da + 4)))
                    nota(r.riga,
                        QStringLiteral("%1 non numerico \"%2\"").arg(QLatin1String(c.nome), r.campo(c.da, c.da + 4)));
        } else if (tipo == QLatin1String("16")) {
            const QString iban = r.campo(11, 14) + r.campo(15, 37);
            if (!IbanValido(iban))
                nota(r.riga, QStringLiteral("IBAN della banca di presentazione non valido \"%1\"").arg(iban.trimmed()));
        } else if (tipo == QLatin1String("17")) {
            const QString iban = r.campo(11, 37).trimmed();
            if (iban.isEmpty())
                nota(r.riga, QStringLiteral("IBAN del debitore mancante"));
            else if (!IbanValido(iban))
                nota(r.riga, QStringLiteral("IBAN del debitore non valido \"%1\"").arg(iban));
        } else if (tipo == QLatin1String("30") && !(sepa)) {
            const QString cf = (rid ? r.campo(71, 100) : r.campo(71, 86)).trimmed();
            if (!cf.isEmpty() && !CodiceFiscaleValido(cf))
                nota(r.riga, QStringLiteral("codice fiscale / partita IVA del debitore non valido \"%1\"").arg(cf));
        } else if (tipo == QLatin1String("50") && !rid) {
            const QString cf = r.campo(101, 116).trimmed();
            if (!cf.isEmpty() && !CodiceFiscaleValido(cf))
                nota(r.riga, QStringLiteral("codice fiscale / partita IVA del creditore non valido \"%1\"").arg(cf));
        }
    }
    if (pos != 0)
        nota(recs[ultimoCorpo - 1].riga,
            QStringLiteral("ultima ricevuta incompleta: manca il record %1").arg(ordine[pos]));

    // Header and trailer.
    if (testa.tipo() == QLatin1String("IB") || rid) {
        if (!Cifre(testa.campo(9, 13)))
            nota(testa.riga, QStringLiteral("ABI del mittente non numerico \"%1\"").arg(testa.campo(9, 13)));
        if (!QDate::fromString(testa.campo(14, 19), QStringLiteral("ddMMyy")).isValid())
            nota(testa.riga, QStringLiteral("data di creazione non valida \"%1\"").arg(testa.campo(14, 19)));
    }
    if (coda.tipo() == QLatin1String("EF") && recs.size() >= 2) {
        const struct {
            int da, a;
            const char* nome;
        } uguali[] = { { 4, 8, "codice SIA" }, { 9, 13, "ABI" }, { 14, 19, "data di creazione" },
            { 20, 45, "riferimento del mittente" } };
        for (const auto& u : uguali)
            if (testa.campo(u.da, u.a) != coda.campo(u.da, u.a))
                nota(coda.riga,
                    QStringLiteral("%1 della coda \"%2\" diverso dalla testata \"%3\"")
                        .arg(QLatin1String(u.nome), coda.campo(u.da, u.a), testa.campo(u.da, u.a)));
        const QString nric = coda.campo(46, 52), tot = coda.campo(53, 67), nrec = coda.campo(83, 89);
        if (!Cifre(nric) || nric.toLong() != ricevute)
            nota(coda.riga, QStringLiteral("numero ricevute della coda \"%1\", nel file %2").arg(nric).arg(ricevute));
        if (!Importo(tot))
            nota(coda.riga, QStringLiteral("totale della coda non numerico \"%1\"").arg(tot));
        else if (ValoreImporto(tot) != totale)
            nota(coda.riga,
                QStringLiteral("totale della coda %1, somma degli importi %2").arg(ValoreImporto(tot)).arg(totale));
        if (!Cifre(nrec) || nrec.toLong() != recs.size())
            nota(coda.riga, QStringLiteral("numero record della coda \"%1\", nel file %2").arg(nrec).arg(recs.size()));
    }
    return out;
}

} // namespace ControlloCbi
