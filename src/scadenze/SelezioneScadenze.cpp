/*
 * Builds the single query text that both bank outputs share, and looks up shipping addresses one
 * account at a time. Sql fixes the columns and the chain of left joins; the caller supplies only
 * an extra condition and the order. IndirizziSpedizione converts the settings' code once, prepares
 * its statement on the first lookup that has all four keys, and stores every answer, found or not,
 * in m_letti.
 */
#include "SelezioneScadenze.h"

#include "Database.h"
#include "ErroreTelvar.h"
#include "Gen.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace SelezioneScadenze {

// Every join is a left join, so a receivable with no matching account, bank, payment type or
// currency still comes back, with nulls in those columns. Banche is joined twice: once directly
// through BancaCF for the customer's bank, and once as Banca1 through BanPresEffetti for the
// presenting bank, whose columns get BanPres aliases. condizione is pasted straight after the
// fixed filter, so it must be empty or start with " AND". ORDER BY is always written, so ordine
// must not be empty.
QString Sql(const QString& condizione, const QString& ordine)
{
    return QStringLiteral("SELECT") + QStringLiteral(" Scadenze.NumEffetto,Scadenze.DataScad,Scadenze.ImportoScad")
        + QStringLiteral(",PianoConti.Descrizione, PianoConti.Indirizzo, PianoConti.CAP")
        + QStringLiteral(",PianoConti.Localita, PianoConti.Pr, PianoConti.PartIva,PianoConti.Iban")
        + QStringLiteral(",Scadenze.Pagamento, Scadenze.PreProt, Scadenze.NumProt")
        + QStringLiteral(",Scadenze.DataProt, Scadenze.BancaCF, Scadenze.Moneta")
        + QStringLiteral(",IIf(Scadenze.RagRB Is Null,'N',Scadenze.RagRB) AS RagRB")
        + QStringLiteral(",Scadenze.NumDist,Scadenze.DataDist,Scadenze.BanPresEffetti")
        + QStringLiteral(",Scadenze.Tipo,Scadenze.GruppoScad,Scadenze.MastroScad, Scadenze.EntrataUscita")
        + QStringLiteral(",Scadenze.ContoScad,PianoConti.CodFisc,Scadenze.ImportoScadEuro")
        + QStringLiteral(",Scadenze.NumReg,Scadenze.NumDoc,Scadenze.DataDoc")
        + QStringLiteral(",Scadenze.Anno,Scadenze.NumProg,Scadenze.Prefisso")
        + QStringLiteral(",Scadenze.CIG,Scadenze.CUP")
        + QStringLiteral(",Banche.Descrizione, Banche.Indirizzo as IndirBanca")
        + QStringLiteral(",Banche.Localita as LocalBanca,Banche.ABI,Banche.CAB") + QStringLiteral(",Banche.SIA")
        + QStringLiteral(",Banca1.Descrizione as DesBanPresEffetti")
        + QStringLiteral(",Banca1.ABI as BanPresABI,Banca1.SIA as BanPresSIA")
        + QStringLiteral(",Banca1.CAB as BanPresCAB, Banca1.CCorrente as BanPresCCorrente")
        + QStringLiteral(",Banca1.CodContrIban as BanPresCodContr") + QStringLiteral(",Banca1.CIN as BanPresCIN")
        + QStringLiteral(",PagTipi.DescBreve,PagTipi.PagTipo") + QStringLiteral(",Monete.NumDec")
        + QStringLiteral(",PianoConti.RagSoc,PianoConti.RagSoc2") + QStringLiteral(" FROM ")
        + QStringLiteral("((((((Scadenze LEFT JOIN PianoConti ON ")
        + QStringLiteral("(Scadenze.Tipo = PianoConti.Tipo)")
        + QStringLiteral(" AND (Scadenze.ContoScad = PianoConti.Conto)")
        + QStringLiteral(" AND (Scadenze.MastroScad = PianoConti.Mastro)")
        + QStringLiteral(" AND (Scadenze.GruppoScad = PianoConti.Gruppo)) ") + QStringLiteral(" LEFT JOIN Banche ON ")
        + QStringLiteral(" Scadenze.BancaCF = Banche.Banca)") + QStringLiteral(" LEFT JOIN Pagamenti ON ")
        + QStringLiteral(" Scadenze.Pagamento = Pagamenti.Pagamento)") + QStringLiteral(" LEFT JOIN PagTipi ON ")
        + QStringLiteral(" Scadenze.PagTipo = PagTipi.PagTipo)") + QStringLiteral(" LEFT JOIN Monete ON ")
        + QStringLiteral(" Scadenze.Moneta = Monete.Moneta)") + QStringLiteral(" LEFT JOIN Banche as Banca1 ON ")
        + QStringLiteral(" Scadenze.BanPresEffetti = Banca1.Banca)")
        + QStringLiteral(" WHERE Scadenze.BanPresEffetti is not null") + condizione + QStringLiteral(" ORDER BY ")
        + ordine;
}

} // namespace SelezioneScadenze

namespace {

// A code as the suite writes it in SQL (a whole number); null when blank, which matches nothing.
QVariant Numero(const QString& v)
{
    // A string of only spaces counts as blank, and the null result makes Cerca give up before any
    // query runs.
    if (v.trimmed().isEmpty())
        return {};
    return qlonglong(Gen::ConvertiNumero(v));
}

QString Testo(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

// The code is converted once, here; if it is blank, m_codice stays null and every Cerca returns
// nullptr.
IndirizziSpedizione::IndirizziSpedizione(Database& db, QString connessione, const QString& codice)
    : m_db(db)
    , m_conn(std::move(connessione))
    , m_codice(Numero(codice))
{
}

const IndirizziSpedizione::Indirizzo* IndirizziSpedizione::Cerca(
    const QString& gruppo, const QString& mastro, const QString& conto)
{
    const QVariant g = Numero(gruppo), m = Numero(mastro), c = Numero(conto);
    if (m_codice.isNull() || g.isNull() || m.isNull() || c.isNull())
        return nullptr;
    // The key is built from the converted numbers: if the parts convert to 1, 20 and 300, the key
    // is "1/20/300".
    const QString chiave = g.toString() + u'/' + m.toString() + u'/' + c.toString();
    // Earlier answers come from the cache, including a stored miss, which gives nullptr again
    // without a query.
    if (const auto it = m_letti.constFind(chiave); it != m_letti.cend())
        return *it ? &**it : nullptr;
    // The statement is prepared on the first lookup that passes the checks and is reused for every
    // later account.
    if (!m_preparata) {
        m_q = QSqlQuery(m_db.Connessione(m_conn));
        m_q.setForwardOnly(true);
        if (!m_q.prepare(QStringLiteral("SELECT RagSoc, RagSoc2, Indirizzo, CAP, Localita, Pr FROM IndSped WHERE "
                                        "IndSped = ? AND Gruppo = ? AND Mastro = ? AND Conto = ?")))
            throw ErroreTelvar(ErrDb::IstruzioneFallita,
                QStringLiteral("Lettura degli indirizzi di spedizione non riuscita: %1").arg(m_q.lastError().text()),
                QStringLiteral("IndirizziSpedizione"));
        m_preparata = true;
    }
    m_q.bindValue(0, m_codice);
    m_q.bindValue(1, g);
    m_q.bindValue(2, m);
    m_q.bindValue(3, c);
    // A failed execution throws Bloccato when ErrDb::EBloccato recognises the driver's text, and
    // IstruzioneFallita otherwise; nothing is cached, so a later call for the same account runs
    // the query again.
    if (!m_q.exec())
        throw ErroreTelvar(ErrDb::EBloccato(m_q.lastError().text()) ? ErrDb::Bloccato : ErrDb::IstruzioneFallita,
            QStringLiteral("Lettura dell'indirizzo di spedizione %1 del conto %2 non riuscita: %3")
                .arg(m_codice.toString(), chiave, m_q.lastError().text()),
            QStringLiteral("IndirizziSpedizione"));
    std::optional<Indirizzo> letto;
    // Only the first matching row is used; with no row, letto stays empty and is cached as a miss.
    if (m_q.next())
        letto = Indirizzo { Testo(m_q.value(0)), Testo(m_q.value(1)), Testo(m_q.value(2)), Testo(m_q.value(3)),
            Testo(m_q.value(4)), Testo(m_q.value(5)) };
    // Releases the result so that the same prepared statement can be bound and run again for the
    // next account.
    m_q.finish();
    const auto it = m_letti.insert(chiave, std::move(letto));
    return *it ? &**it : nullptr;
}
