/*
 * Looks up banks in table Banche for the lookup fields: Cerca finds one bank by code, Elenco lists
 * the banks that match a filter, and EtichettaBanca builds the label text. Each query is opened
 * with Query::ApriQuery under a key and closed with ChiudiQuery once its rows are read. Leggi
 * turns the current row into a BancaTrovata and reads the ledger-account fields through
 * Facoltativo, so a missing column gives empty text. Cerca closes the bank query and only then
 * runs a second query on PianoConti for the account description.
 */
#include "AiutoBanche.h"

#include "Database.h"
#include "Gen.h"
#include "Query.h"

namespace {

// A null column becomes empty text and any other value is trimmed, so blank padding in stored
// codes never reaches the caller or the filter.
QString Testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// All columns are selected, so Leggi can ask for any field by its qualified name.
const QString kSelect = QStringLiteral("SELECT Banche.* FROM Banche");

// The ledger account of a bank is optional in older company databases.
QString Facoltativo(Query& q, const QString& k, const QString& campo)
{
    // Any exception from Campo gives empty text, so the three account fields never stop a bank
    // from being read.
    try {
        return Testo(q.Campo(k, campo));
    } catch (...) {
        return {};
    }
}

BancaTrovata Leggi(Query& q, const QString& k)
{
    BancaTrovata b;
    b.Banca = Testo(q.Campo(k, QStringLiteral("Banche.Banca")));
    b.Descrizione = Testo(q.Campo(k, QStringLiteral("Banche.Descrizione")));
    b.ABI = Testo(q.Campo(k, QStringLiteral("Banche.ABI")));
    b.CAB = Testo(q.Campo(k, QStringLiteral("Banche.CAB")));
    b.Gruppo = Facoltativo(q, k, QStringLiteral("Banche.Gruppo"));
    b.Mastro = Facoltativo(q, k, QStringLiteral("Banche.Mastro"));
    b.Conto = Facoltativo(q, k, QStringLiteral("Banche.Conto"));
    return b;
}

QString DescrizioneConto(Database& db, const QString& conn, const BancaTrovata& b)
{
    // With no account fields there is no query and the description stays empty.
    if (Gen::Vuoto(b.Gruppo) && Gen::Vuoto(b.Mastro) && Gen::Vuoto(b.Conto))
        return {};
    const DialettoSql d = db.Dialetto(conn);
    // Each part goes through Gen::ValoreSql as a long value in the connection's dialect.
    const QString sql = QStringLiteral("SELECT PianoConti.Descrizione FROM PianoConti WHERE PianoConti.Gruppo = ")
        + Gen::ValoreSql(b.Gruppo, TipoValore::Lungo, d) + QStringLiteral(" AND PianoConti.Mastro = ")
        + Gen::ValoreSql(b.Mastro, TipoValore::Lungo, d) + QStringLiteral(" AND PianoConti.Conto = ")
        + Gen::ValoreSql(b.Conto, TipoValore::Lungo, d);
    Query q;
    const QString k = q.ApriQuery(db, conn, QStringLiteral("ContoBanca"), sql);
    QString descr;
    if (!q.NessunaRiga(k))
        descr = Testo(q.Campo(k, QStringLiteral("PianoConti.Descrizione")));
    q.ChiudiQuery(k);
    return descr;
}

} // namespace

namespace AiutoBanche {

std::optional<BancaTrovata> Cerca(Database& db, const QString& conn, const QString& codice)
{
    // A blank code finds nothing and never touches the database.
    if (codice.trimmed().isEmpty())
        return std::nullopt;
    // A code typed in lower case is the same bank, as in the selections.
    const QString sql = kSelect + QStringLiteral(" WHERE UCase(Banche.Banca) = ")
        + Gen::ValoreSql(codice.trimmed().toUpper(), TipoValore::Testo, db.Dialetto(conn));
    Query q;
    const QString k = q.ApriQuery(db, conn, QStringLiteral("Banca"), sql);
    std::optional<BancaTrovata> b;
    // Only the row the query stands on first is read, even when the upper-case comparison matches
    // more than one bank.
    if (!q.NessunaRiga(k))
        b = Leggi(q, k);
    q.ChiudiQuery(k);
    // The description query runs after ChiudiQuery and with its own Query object.
    if (b)
        b->DescrConto = DescrizioneConto(db, conn, *b);
    return b;
}

std::vector<BancaTrovata> Elenco(Database& db, const QString& conn, const QString& filtro)
{
    Query q;
    const QString k
        = q.ApriQuery(db, conn, QStringLiteral("ElencoBanche"), kSelect + QStringLiteral(" ORDER BY Banche.Banca"));
    std::vector<BancaTrovata> out;
    const QString f = filtro.trimmed();
    // The filter runs in memory over every row, in any case: filtro "int" keeps both code "INT01"
    // and description "Banca Intesa".
    for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
        BancaTrovata b = Leggi(q, k);
        if (f.isEmpty() || b.Banca.contains(f, Qt::CaseInsensitive) || b.Descrizione.contains(f, Qt::CaseInsensitive))
            out.push_back(std::move(b));
    }
    q.ChiudiQuery(k);
    return out;
}

// Each code is written only when present, and the dash only when at least one code was: ABI
// "03069", CAB "" and "Intesa" give "ABI 03069 - Intesa", and with no codes the result is the
// description alone.
QString EtichettaBanca(const BancaTrovata& b)
{
    QString t;
    if (!b.ABI.isEmpty())
        t += QStringLiteral("ABI ") + b.ABI + QLatin1Char(' ');
    if (!b.CAB.isEmpty())
        t += QStringLiteral("CAB ") + b.CAB + QLatin1Char(' ');
    if (!t.isEmpty())
        t += QStringLiteral("- ");
    return t + b.Descrizione;
}

} // namespace AiutoBanche
