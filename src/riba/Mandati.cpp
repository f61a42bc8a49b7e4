/*
 * Reads a company's SEPA mandates, the records of the customers holding one and the mandates
 * already collected in other batches, then answers lookups by customer account. Leggi first fills
 * the per-account lists from table Mandati. It goes on to LeggiDebitori and LeggiIncassati only
 * when at least one mandate was read; both narrow their queries with the same EXISTS subquery on
 * Mandati. LeggiIncassati relies on Trova over the mandates already loaded, so it must run after
 * them. Every lookup is keyed on the string Chiave builds from the four account parts. Creditore
 * and IdCreditore read the first row of TabRiba on their own.
 */
#include "Mandati.h"

#include "Database.h"
#include "Gen.h"
#include "Query.h"

#include <algorithm>

namespace {

// A null value and a blank one both come back as an empty string, so callers cannot tell them
// apart.
QString Testo(const Query& q, const QString& k, const QString& campo)
{
    const QVariant v = q.Campo(k, campo);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A column that older company databases do not have: empty there.
QString Facoltativo(const Query& q, const QString& k, const QString& campo)
{
    // Any exception raised while reading the field is swallowed, not only the one for a missing
    // column, and gives an empty string.
    try {
        return Testo(q, k, campo);
    } catch (...) {
        return {};
    }
}

QDate Data(const Query& q, const QString& k, const QString& campo)
{
    const QVariant v = q.Campo(k, campo);
    if (v.isNull())
        return {};
    const QDate d = Gen::ConvertiData(v);
    // Both a null value and Gen::DataNulla become an invalid QDate, so callers need only test
    // isValid().
    return d == Gen::DataNulla() ? QDate() : d;
}

// Every row of a query, handed to leggi.
template <typename F> void OgniRiga(Database& db, const QString& conn, const QString& sql, F leggi)
{
    Query q;
    const QString k = q.ApriQuery(db, conn, {}, sql);
    // PrimaRiga is reached only when the result has rows; the query is closed once the loop has
    // passed every row.
    if (!q.NessunaRiga(k)) {
        q.PrimaRiga(k);
        while (!q.FineQuery(k)) {
            leggi(q, k);
            q.RigaSuccessiva(k);
        }
    }
    q.ChiudiQuery(k);
}

// %1 is the outer table and %2..%4 its group, ledger and account columns; Tipo is matched under
// the same name in both tables.
const QString MandatoDelConto = QStringLiteral(
    "SELECT 1 FROM Mandati WHERE Mandati.Tipo = %1.Tipo AND Mandati.Gruppo = %1.%2 AND Mandati.Mastro = %1.%3 "
    "AND Mandati.Conto = %1.%4");

} // namespace

QString Mandati::Chiave(int tipo, qint64 gruppo, qint64 mastro, qint64 conto)
{
    // For example, tipo 1, gruppo 10, mastro 20 and conto 300 give "1/10/20/300"; the separators
    // keep 1/12/3 apart from 11/2/3.
    return QStringLiteral("%1/%2/%3/%4").arg(tipo).arg(gruppo).arg(mastro).arg(conto);
}

Mandati Mandati::Leggi(Database& db, const QString& conn, long numDist, int annoDist)
{
    Mandati m;
    // An account may hold several mandates; each row is appended to its account's list in the
    // order the query returns them.
    OgniRiga(db, conn, QStringLiteral("SELECT * FROM Mandati"), [&](const Query& q, const QString& k) {
        Mandato x;
        x.id = Testo(q, k, QStringLiteral("IdMandato"));
        x.firma = Data(q, k, QStringLiteral("DataFirma"));
        x.sequenza = Testo(q, k, QStringLiteral("TipoSeq")).toUpper();
        x.iban = Testo(q, k, QStringLiteral("Iban"));
        x.fine = Data(q, k, QStringLiteral("DataFine"));
        // Only a Schema reading B2B in any case sets the flag; an empty value, any other value or
        // a missing column counts as the core scheme.
        x.b2b = Facoltativo(q, k, QStringLiteral("Schema")).toUpper() == QLatin1String("B2B");
        m.Aggiungi(Gen::ConvertiIntero(q.Campo(k, QStringLiteral("Tipo"))),
            Gen::ConvertiNumero(q.Campo(k, QStringLiteral("Gruppo"))),
            Gen::ConvertiNumero(q.Campo(k, QStringLiteral("Mastro"))),
            Gen::ConvertiNumero(q.Campo(k, QStringLiteral("Conto"))), x);
    });
    // Without mandates the other two queries are skipped, and the debtor and collected sets stay
    // empty.
    if (m.m_numero == 0)
        return m;
    m.LeggiDebitori(db, conn);
    m.LeggiIncassati(db, conn, numDist, annoDist);
    return m;
}

void Mandati::LeggiDebitori(Database& db, const QString& conn)
{
    const QString sql = QStringLiteral("SELECT * FROM PianoConti WHERE EXISTS (")
        + MandatoDelConto.arg(
            QStringLiteral("PianoConti"), QStringLiteral("Gruppo"), QStringLiteral("Mastro"), QStringLiteral("Conto"))
        + QLatin1Char(')');
    OgniRiga(db, conn, sql, [&](const Query& q, const QString& k) {
        Debitore d;
        d.ragSoc = Testo(q, k, QStringLiteral("RagSoc"));
        // Falls back to the account's Descrizione when RagSoc is empty.
        if (d.ragSoc.isEmpty())
            d.ragSoc = Testo(q, k, QStringLiteral("Descrizione"));
        d.ragSoc2 = Testo(q, k, QStringLiteral("RagSoc2"));
        d.indirizzo = Testo(q, k, QStringLiteral("Indirizzo"));
        d.cap = Testo(q, k, QStringLiteral("CAP"));
        d.localita = Testo(q, k, QStringLiteral("Localita"));
        d.pr = Testo(q, k, QStringLiteral("Pr"));
        d.nazione = Facoltativo(q, k, QStringLiteral("Nazione")).toUpper();
        d.iban = Testo(q, k, QStringLiteral("Iban"));
        // insert replaces an earlier record under the same key, so the last row read for an
        // account wins.
        m_debitori.insert(Chiave(Gen::ConvertiIntero(q.Campo(k, QStringLiteral("Tipo"))),
                              Gen::ConvertiNumero(q.Campo(k, QStringLiteral("Gruppo"))),
                              Gen::ConvertiNumero(q.Campo(k, QStringLiteral("Mastro"))),
                              Gen::ConvertiNumero(q.Campo(k, QStringLiteral("Conto")))),
            d);
    });
}

void Mandati::LeggiIncassati(Database& db, const QString& conn, long numDist, int annoDist)
{
    // Only one-off and final mandates care whether they were collected before.
    const QString sql
        = QStringLiteral("SELECT Scadenze.Tipo, Scadenze.GruppoScad, Scadenze.MastroScad, Scadenze.ContoScad, "
                         "Scadenze.DataScad, Scadenze.NumDist, Scadenze.DataDist FROM Scadenze WHERE "
                         "Scadenze.NumEffetto > 0 AND EXISTS (")
        + MandatoDelConto.arg(QStringLiteral("Scadenze"), QStringLiteral("GruppoScad"), QStringLiteral("MastroScad"),
            QStringLiteral("ContoScad"))
        + QStringLiteral(" AND UPPER(Mandati.TipoSeq) IN ('OOFF', 'FNAL'))");
    OgniRiga(db, conn, sql, [&](const Query& q, const QString& k) {
        const QDate dist = Data(q, k, QStringLiteral("DataDist"));
        // Receivables of this very batch (same NumDist, DataDist in annoDist) are skipped: they
        // are being numbered now, not collected before.
        if (Gen::ConvertiNumero(q.Campo(k, QStringLiteral("NumDist"))) == numDist && dist.isValid()
            && dist.year() == annoDist)
            return;
        // The mandate recorded is the one Trova picks for the receivable's due date; a receivable
        // with no applicable mandate marks nothing.
        const Mandato* m = Trova(Gen::ConvertiIntero(q.Campo(k, QStringLiteral("Tipo"))),
            Gen::ConvertiNumero(q.Campo(k, QStringLiteral("GruppoScad"))),
            Gen::ConvertiNumero(q.Campo(k, QStringLiteral("MastroScad"))),
            Gen::ConvertiNumero(q.Campo(k, QStringLiteral("ContoScad"))), Data(q, k, QStringLiteral("DataScad")));
        if (m)
            m_incassati.insert(m->id);
    });
}

QString Mandati::IdCreditore(Database& db, const QString& conn)
{
    // Company databases older than the SEPA setting have no such column: same as not set.
    try {
        // catch (...) turns any failure of Creditore into an empty identifier, including a failure
        // to open the query.
        return Creditore(db, conn).id;
    } catch (...) {
        return {};
    }
}

CreditoreSdd Mandati::Creditore(Database& db, const QString& conn)
{
    CreditoreSdd c;
    Query q;
    const QString k = q.ApriQuery(db, conn, {}, QStringLiteral("SELECT * FROM TabRiba"));
    if (!q.NessunaRiga(k)) {
        q.PrimaRiga(k);
        c.id = Facoltativo(q, k, QStringLiteral("IdCredSepa")).remove(QLatin1Char(' ')).toUpper();
        c.ragSoc = Testo(q, k, QStringLiteral("RagSocDitta"));
        c.via = Testo(q, k, QStringLiteral("ViaDitta"));
        c.pr = Testo(q, k, QStringLiteral("ProvDitta"));
        c.cap = Facoltativo(q, k, QStringLiteral("CapDitta"));
        c.localita = Facoltativo(q, k, QStringLiteral("LocalitaDitta"));
        c.nazione = Facoltativo(q, k, QStringLiteral("NazioneDitta")).toUpper();
        // For example, "20100 San Donato" gives CAP "20100" and town "San Donato"; "Milano" alone,
        // with no leading figures, becomes the whole town. A CapDitta already read is kept, but
        // the town still drops the leading figures.
        if (c.localita.isEmpty()) {
            // "20100 Milano": the leading figures are the CAP, the rest the town.
            const QString insieme = Testo(q, k, QStringLiteral("CapLocalDitta")).simplified();
            const QString primo = insieme.section(QLatin1Char(' '), 0, 0);
            const bool cap
                = !primo.isEmpty() && std::all_of(primo.begin(), primo.end(), [](QChar x) { return x.isDigit(); });
            if (cap && c.cap.isEmpty())
                c.cap = primo;
            c.localita = cap ? insieme.section(QLatin1Char(' '), 1) : insieme;
        }
    }
    q.ChiudiQuery(k);
    return c;
}

void Mandati::Aggiungi(int tipo, qint64 gruppo, qint64 mastro, qint64 conto, const Mandato& m)
{
    // operator[] creates the list on first use; m_numero counts every mandate added, duplicates
    // included.
    m_perConto[Chiave(tipo, gruppo, mastro, conto)].append(m);
    ++m_numero;
}

const Mandato* Mandati::Trova(int tipo, qint64 gruppo, qint64 mastro, qint64 conto, const QDate& data) const
{
    const auto it = m_perConto.constFind(Chiave(tipo, gruppo, mastro, conto));
    if (it == m_perConto.constEnd())
        return nullptr;
    const Mandato* scelto = nullptr;
    // Skips mandates with no id or no signature date. With a valid date it also drops those signed
    // after it or ended before it, then keeps the latest signature; on equal dates the first one
    // read stays. For example, mandates signed in 2020 and 2022 give the 2020 one for a date in
    // 2021. An invalid date applies no date filter.
    for (const Mandato& m : *it) {
        if (m.id.isEmpty() || !m.firma.isValid())
            continue;
        if (data.isValid() && (m.firma > data || (m.fine.isValid() && m.fine < data)))
            continue;
        if (!scelto || m.firma > scelto->firma)
            scelto = &m;
    }
    return scelto;
}

const Debitore* Mandati::TrovaDebitore(int tipo, qint64 gruppo, qint64 mastro, qint64 conto) const
{
    const auto it = m_debitori.constFind(Chiave(tipo, gruppo, mastro, conto));
    // The pointer refers into the hash and holds only while m_debitori is unchanged.
    return it == m_debitori.constEnd() ? nullptr : &*it;
}
