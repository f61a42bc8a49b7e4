#include "ControlloCbi.h"

#include "Gen.h"
#include "Messaggi.h"

#include <QBuffer>
#include <QList>

#include <algorithm>
#include <limits>
#include <memory>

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

    // A "ddmmyy" date of the file, its year taken in 2000-2099 as the export writes it.
    bool DataValida(const QString& s)
    {
        if (s.size() != 6 || !Cifre(s))
            return false;
        return QDate(2000 + s.mid(4, 2).toInt(), s.mid(2, 2).toInt(), s.left(2).toInt()).isValid();
    }

    struct Record {
        qint64 riga = 0;
        QString t;
        QString tipo() const { return t.mid(1, 2); }
        QString campo(int da, int a) const { return t.mid(da - 1, a - da + 1); }
    };

} // namespace

bool SembraCbi(const QByteArray& inizio)
{
    if (inizio.isEmpty())
        return true;
    qsizetype fine = inizio.indexOf('\n');
    if (fine < 0)
        fine = inizio.size();
    if (fine > 0 && inizio[fine - 1] == '\r')
        --fine;
    const QByteArray prima = inizio.left(fine);
    if (prima.mid(1, 2) == "IB" || prima.mid(1, 2) == "IR")
        return true;
    // A damaged header is still a CBI record when the line has about the length of one and no
    // binary bytes: the findings then say what is wrong with it.
    return prima.startsWith(' ') && fine >= 110 && fine <= 130
        && std::none_of(prima.begin(), prima.end(), [](char c) { return uchar(c) < 0x20 || c == 0x7F; });
}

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

namespace {

    // One line of the file read in a stream: its first 120 characters and what the checks need
    // of the rest, so that memory stays bounded whatever the line's length.
    struct Linea {
        QByteArray testa; // at most 121 bytes, the final CR of a CR LF left out
        qint64 lunghezza = 0; // without its line end
        bool lf = false; // ended by LF
        bool crFinale = false; // the byte before LF was CR
        qint64 cr = 0; // CRs in the line, the final one included
    };

    class Lettore {
    public:
        explicit Lettore(QIODevice& f)
            : m_f(f)
        {
        }

        bool Prossima(Linea& l)
        {
            l = Linea();
            bool letto = false;
            for (;;) {
                if (m_pos >= m_buf.size()) {
                    m_buf = m_f.read(1 << 16);
                    m_pos = 0;
                    if (m_buf.isEmpty())
                        break;
                }
                letto = true;
                const qsizetype nl = m_buf.indexOf('\n', m_pos);
                const qsizetype fine = nl < 0 ? m_buf.size() : nl;
                if (fine > m_pos) {
                    const qsizetype n = fine - m_pos;
                    const char* p = m_buf.constData() + m_pos;
                    if (l.testa.size() < 122)
                        l.testa.append(p, qMin<qsizetype>(n, 122 - l.testa.size()));
                    l.cr += std::count(p, p + n, '\r');
                    l.crFinale = p[n - 1] == '\r';
                    l.lunghezza += n;
                }
                if (nl >= 0) {
                    m_pos = nl + 1;
                    l.lf = true;
                    break;
                }
                m_pos = m_buf.size();
            }
            if (!letto)
                return false;
            if (l.lf && l.crFinale) {
                --l.lunghezza;
                --l.cr;
                if (l.testa.size() > l.lunghezza)
                    l.testa.truncate(l.lunghezza);
            }
            return true;
        }

    private:
        QIODevice& m_f;
        QByteArray m_buf;
        qsizetype m_pos = 0;
    };

    Record RecordDi(qint64 riga, const Linea& l)
    {
        return Record { riga, Gen::DecodificaWindows1252(l.testa.left(120)).leftJustified(120, QLatin1Char(' ')) };
    }

} // namespace

Esito Controlla(QIODevice& file, int massimo, Messaggi* avanzamento)
{
    Esito esito;
    QStringList& out = esito.segnalazioni;
    auto nota = [&](qint64 riga, const QString& testo) {
        if (out.size() < massimo)
            out << QStringLiteral("riga %1: %2").arg(riga).arg(Gen::TestoVisibile(testo));
        else
            ++esito.altre;
    };
    const qint64 inizioFile = file.pos();
    // The first pass is the first half of the work, the second the other half.
    const bool mostra = avanzamento && avanzamento->AvanzamentoVisibile();
    const qint64 dimensione = mostra && !file.isSequential() ? file.size() - inizioFile : 0;
    const std::unique_ptr<Messaggi, void (*)(Messaggi*)> fine(
        mostra ? avanzamento : nullptr, [](Messaggi* m) { m->FineAvanzamento(); });

    // First pass: records and their line ends; the header, the trailer and the variant.
    qint64 riga = 0;
    Record testa;
    Linea ultimaLinea;
    bool sepa = false;
    {
        Lettore lettore(file);
        Linea l;
        while (lettore.Prossima(l)) {
            ++riga;
            if (!l.lf)
                nota(riga, QStringLiteral("record non terminato da CR LF"));
            else if (!l.crFinale)
                nota(riga, QStringLiteral("record terminato da LF senza CR"));
            if (l.cr > 0)
                nota(riga, QStringLiteral("carattere CR dentro il record"));
            if (l.lunghezza != 120)
                nota(riga, QStringLiteral("record di %1 caratteri invece di 120").arg(l.lunghezza));
            if (riga == 1)
                testa = RecordDi(riga, l);
            const QByteArray tipo = l.testa.mid(1, 2);
            sepa = sepa || tipo == "16" || tipo == "17";
            ultimaLinea = l;
            if (mostra)
                avanzamento->Avanzamento(QStringLiteral("Controllo del file"), riga, QStringLiteral("record"),
                    dimensione > 0 ? PercentualeAvanzamento(file.pos() - inizioFile, 2 * dimensione) : -1);
        }
    }
    const qint64 numRecord = riga;
    const Record coda = RecordDi(riga, ultimaLinea);
    if (numRecord == 0) {
        out << QStringLiteral("file vuoto");
        return esito;
    }

    const bool rid = testa.tipo() == QLatin1String("IR");
    if (testa.tipo() != QLatin1String("IB") && !rid)
        nota(
            testa.riga, QStringLiteral("il primo record non è una testata IB o IR (trovato \"%1\")").arg(testa.tipo()));
    if (coda.tipo() != QLatin1String("EF") || numRecord < 2)
        nota(coda.riga, QStringLiteral("l'ultimo record non è una coda EF (trovato \"%1\")").arg(coda.tipo()));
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
    const qint64 ultimoCorpo = coda.tipo() == QLatin1String("EF") ? numRecord - 1 : numRecord;

    // Second pass: the body records, one at a time.
    if (!file.seek(inizioFile)) {
        out << QStringLiteral("file non rileggibile: %1").arg(file.errorString());
        return esito;
    }
    Lettore lettore(file);
    Linea l;
    for (qint64 i = 0; i < ultimoCorpo && lettore.Prossima(l); ++i) {
        if (mostra)
            avanzamento->Avanzamento(QStringLiteral("Controllo del file"), i + 1, QStringLiteral("record"),
                50 + PercentualeAvanzamento(i + 1, 2 * numRecord));
        if (i == 0)
            continue;
        const Record r = RecordDi(i + 1, l);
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
            // The export flags the same receipts: no due date, or nothing to collect.
            const QString scadenza = r.campo(23, 28);
            if (scadenza.trimmed().isEmpty())
                nota(r.riga, QStringLiteral("data di scadenza mancante"));
            else if (!DataValida(scadenza))
                nota(r.riga, QStringLiteral("data di scadenza non valida \"%1\"").arg(scadenza));
            if (!Importo(imp))
                nota(r.riga, QStringLiteral("importo non numerico \"%1\"").arg(imp));
            else {
                totale += ValoreImporto(imp);
                if (ValoreImporto(imp) == 0)
                    nota(r.riga, QStringLiteral("importo a zero \"%1\"").arg(imp));
            }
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
        nota(ultimoCorpo, QStringLiteral("ultima ricevuta incompleta: manca il record %1").arg(ordine[pos]));

    // Header and trailer.
    if (testa.tipo() == QLatin1String("IB") || rid) {
        if (!Cifre(testa.campo(9, 13)))
            nota(testa.riga, QStringLiteral("ABI del mittente non numerico \"%1\"").arg(testa.campo(9, 13)));
        if (!DataValida(testa.campo(14, 19)))
            nota(testa.riga, QStringLiteral("data di creazione non valida \"%1\"").arg(testa.campo(14, 19)));
    }
    if (coda.tipo() == QLatin1String("EF") && numRecord >= 2) {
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
        if (!Cifre(nrec) || nrec.toLong() != numRecord)
            nota(coda.riga, QStringLiteral("numero record della coda \"%1\", nel file %2").arg(nrec).arg(numRecord));
    }
    return esito;
}

QStringList Controlla(const QByteArray& dati)
{
    QByteArray copia = dati;
    QBuffer b(&copia);
    b.open(QIODevice::ReadOnly);
    return Controlla(b, std::numeric_limits<int>::max()).segnalazioni;
}

} // namespace ControlloCbi
