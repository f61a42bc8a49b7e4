#include "Mandati.h"

#include "Database.h"
#include "Gen.h"
#include "Query.h"

namespace {

QString Testo(const Query& q, const QString& k, const QString& campo)
{
    const QVariant v = q.Campo(k, campo);
    return v.isNull() ? QString() : v.toString().trimmed();
}

QDate Data(const Query& q, const QString& k, const QString& campo)
{
    const QVariant v = q.Campo(k, campo);
    if (v.isNull())
        return {};
    const QDate d = Gen::ConvertiData(v);
    return d == Gen::DataNulla() ? QDate() : d;
}

} // namespace

QString Mandati::Chiave(int tipo, qint64 gruppo, qint64 mastro, qint64 conto)
{
    return QStringLiteral("%1/%2/%3/%4").arg(tipo).arg(gruppo).arg(mastro).arg(conto);
}

Mandati Mandati::Leggi(Database& db, const QString& conn)
{
    Mandati m;
    Query q;
    const QString k = q.ApriQuery(db, conn, {},
        QStringLiteral(
            "SELECT Tipo, Gruppo, Mastro, Conto, IdMandato, DataFirma, TipoSeq, Iban, DataFine FROM Mandati"));
    if (!q.NessunaRiga(k)) {
        q.PrimaRiga(k);
        while (!q.FineQuery(k)) {
            Mandato x;
            x.id = Testo(q, k, QStringLiteral("IdMandato"));
            x.firma = Data(q, k, QStringLiteral("DataFirma"));
            x.sequenza = Testo(q, k, QStringLiteral("TipoSeq")).toUpper();
            x.iban = Testo(q, k, QStringLiteral("Iban")).remove(QLatin1Char(' ')).toUpper();
            x.fine = Data(q, k, QStringLiteral("DataFine"));
            m.Aggiungi(Gen::ConvertiIntero(q.Campo(k, QStringLiteral("Tipo"))),
                Gen::ConvertiNumero(q.Campo(k, QStringLiteral("Gruppo"))),
                Gen::ConvertiNumero(q.Campo(k, QStringLiteral("Mastro"))),
                Gen::ConvertiNumero(q.Campo(k, QStringLiteral("Conto"))), x);
            q.RigaSuccessiva(k);
        }
    }
    q.ChiudiQuery(k);
    return m;
}

QString Mandati::IdCreditore(Database& db, const QString& conn)
{
    // Company databases older than the SEPA setting have no such column: same as not set.
    try {
        Query q;
        const QString k = q.ApriQuery(db, conn, {}, QStringLiteral("SELECT IdCredSepa FROM TabRiba"));
        QString id;
        if (!q.NessunaRiga(k)) {
            q.PrimaRiga(k);
            id = Testo(q, k, QStringLiteral("IdCredSepa")).remove(QLatin1Char(' ')).toUpper();
        }
        q.ChiudiQuery(k);
        return id;
    } catch (...) {
        return {};
    }
}

void Mandati::Aggiungi(int tipo, qint64 gruppo, qint64 mastro, qint64 conto, const Mandato& m)
{
    m_perConto[Chiave(tipo, gruppo, mastro, conto)].append(m);
    ++m_numero;
}

const Mandato* Mandati::Trova(int tipo, qint64 gruppo, qint64 mastro, qint64 conto, const QDate& data) const
{
    const auto it = m_perConto.constFind(Chiave(tipo, gruppo, mastro, conto));
    if (it == m_perConto.constEnd())
        return nullptr;
    const Mandato* scelto = nullptr;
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
