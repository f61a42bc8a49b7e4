/*
 * Handles the selection and row-reading side of the bills list. StDistinta builds the SQL
 * condition from its inherited parameters and counts the rows for the progress display. It reads
 * each query row into a RigaDistinta with its sign, prefix, bank-code and currency rules, then
 * looks up shipping addresses and the company tax code for the header. LeggiRiga keeps currency
 * marks between calls (m_primaMoneta, m_monetaPrima, m_monetaAltra), so AzzeraMonete or
 * AvviaStampa must reset them before a new job.
 */
#include "StDistinta.h"

#include "ContestoStampa.h"
#include "Database.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "Query.h"
#include "SelezioneScadenze.h"
#include "Stampa.h"
#include "StampaAttiva.h"

#include <utility>

StDistinta::StDistinta(AmbienteDistinta ambiente)
    : m_amb(std::move(ambiente))
{
}

StDistinta::~StDistinta() = default;

// The print-running value is held outside the object; these two only forward to ValoreStampaAttiva
// and ImpostaValoreStampaAttiva.
qint16 StDistinta::oiStaAtt() const { return ValoreStampaAttiva(); }
void StDistinta::setOiStaAtt(qint16 valore) { ImpostaValoreStampaAttiva(valore); }

QString StDistinta::ComponiSelect() const
{
    // Customers of the same name keep their own subtotals: the account follows the name.
    QString ordine = oiOrdin == 0
        ? QStringLiteral("Scadenze.NumDist,Scadenze.DataDist,Scadenze.DataScad,Scadenze.Tipo,PianoConti.Descrizione")
        : QStringLiteral("Scadenze.NumDist,Scadenze.DataDist,PianoConti.Descrizione,Scadenze.Tipo,"
                         "Scadenze.GruppoScad,Scadenze.MastroScad,Scadenze.ContoScad,Scadenze.DataScad");
    // The trailing keys put next to each other the bills that may merge into one receipt: RagRB,
    // with null read as 'N', then BancaCF. Anno and NumProg fix the order of rows that are
    // otherwise equal.
    ordine += QStringLiteral(
        ",IIf(Scadenze.RagRB Is Null,'N',Scadenze.RagRB),Scadenze.BancaCF,Scadenze.Anno,Scadenze.NumProg");
    // Bills without a batch number or batch date are excluded ahead of the parameters' condition.
    return SelezioneScadenze::Sql(
        QStringLiteral(" AND Scadenze.NumDist is not null AND Scadenze.DataDist is not null") + ComponiWhere(), ordine);
}

qint64 StDistinta::ContaEffettiPerAvanzamento() const
{
    // No count is run when there is no message channel, nobody sees the progress, or there is no
    // database.
    if (!m_amb.messaggi || !m_amb.messaggi->AvanzamentoVisibile() || !m_amb.db)
        return 0;
    try {
        // The selection's condition names Scadenze only, and its joins add no rows.
        Query q;
        // The count applies the batch conditions and ComponiWhere to Scadenze alone, without the
        // joins of SelezioneScadenze::Sql.
        const QString k = q.ApriQuery(*m_amb.db, m_amb.connessione, {},
            QStringLiteral("SELECT count(*) AS n FROM Scadenze WHERE Scadenze.NumDist is not null")
                + QStringLiteral(" AND Scadenze.DataDist is not null AND Scadenze.BanPresEffetti is not null")
                + ComponiWhere());
        const qint64 n = q.NessunaRiga(k) ? 0 : q.Campo(k, QStringLiteral("n"), 0).toLongLong();
        q.ChiudiQuery(k);
        return n;
    } catch (...) {
        return 0;
    }
}

void StDistinta::Avanza()
{
    // m_lettiAvanzamento is reset by AvviaStampa, which also sets m_totaleAvanzamento from the
    // count times the copies.
    ++m_lettiAvanzamento;
    if (m_amb.messaggi)
        m_amb.messaggi->Avanzamento(QStringLiteral("Stampa distinta"), m_lettiAvanzamento, QStringLiteral("effetti"),
            PercentualeAvanzamento(m_lettiAvanzamento, m_totaleAvanzamento));
}

QString StDistinta::ComponiWhere() const
{
    // Without a database the literals are written in the SQLite dialect, so the condition can
    // still be built.
    const DialettoSql d = m_amb.db ? m_amb.db->Dialetto(m_amb.connessione) : DialettoSql::SQLite;
    auto lit = [d](const QVariant& v, int tipo) { return Gen::ValoreSql(v, tipo, d); };
    QString w;
    // Each bound is added only when Gen::Vuoto says it is not empty, so a zero number or null date
    // leaves that side open. Every clause starts with " AND " so the text can follow an existing
    // condition.
    if (!Gen::Vuoto(qlonglong(olNumDistDa), TipoValore::Lungo))
        w += QStringLiteral(" AND Scadenze.NumDist >=") + lit(qlonglong(olNumDistDa), TipoValore::Lungo);
    if (!Gen::Vuoto(qlonglong(olNumDistA), TipoValore::Lungo))
        w += QStringLiteral(" AND Scadenze.NumDist <=") + lit(qlonglong(olNumDistA), TipoValore::Lungo);
    // The year clause is always added, even when oiAnno is 0.
    w += QStringLiteral(" AND year(Scadenze.DataDist)=") + lit(int(oiAnno), TipoValore::Intero);
    if (!Gen::Vuoto(otDataDistDa, TipoValore::Data))
        w += QStringLiteral(" AND Scadenze.DataDist >=") + lit(otDataDistDa, TipoValore::Data);
    if (!Gen::Vuoto(otDataDistA, TipoValore::Data))
        w += QStringLiteral(" AND Scadenze.DataDist <=") + lit(otDataDistA, TipoValore::Data);
    if (!Gen::Vuoto(otDataScadDa, TipoValore::Data))
        w += QStringLiteral(" AND Scadenze.DataScad >=") + lit(otDataScadDa, TipoValore::Data);
    if (!Gen::Vuoto(otDataScadA, TipoValore::Data))
        w += QStringLiteral(" AND Scadenze.DataScad <=") + lit(otDataScadA, TipoValore::Data);
    // Bank codes match regardless of case, as the bank fields' lookup does.
    if (!Gen::Vuoto(osBancaDa, TipoValore::Testo))
        w += QStringLiteral(" AND UCase(Scadenze.BanPresEffetti) >= ") + lit(osBancaDa.toUpper(), TipoValore::Testo);
    if (!Gen::Vuoto(osBancaA, TipoValore::Testo))
        w += QStringLiteral(" AND UCase(Scadenze.BanPresEffetti) <= ") + lit(osBancaA.toUpper(), TipoValore::Testo);
    // Example: numbers 5 to 7 in year 2024 give three clauses, NumDist >= 5, NumDist <= 7 and
    // year(DataDist) = 2024, each with its literal written for the dialect.
    return w;
}

namespace {

// Null values read as empty text rather than whatever toString gives for a null.
QString Testo(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString DataTesto(const QVariant& v)
{
    if (v.isNull())
        return {};
    // QDate and QDateTime values are used directly; anything else, such as text, goes through
    // Gen::ConvertiData.
    QDate d = v.typeId() == QMetaType::QDate ? v.toDate()
        : v.typeId() == QMetaType::QDateTime ? v.toDateTime().date()
                                             : Gen::ConvertiData(v);
    // An invalid date or the null-date marker prints as empty.
    if (!d.isValid() || d == Gen::DataNulla())
        return {};
    return Gen::FormattaData(d, QStringLiteral("dd/mm/yyyy"));
}

// Numeric codes are zero-padded to five digits, so 3069 becomes "03069". Text that is not a number
// is kept as it is, trimmed.
QString Cinque(const QVariant& v)
{
    const QString t = Testo(v).trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')) : t;
}

} // namespace

bool StDistinta::Uguale(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void StDistinta::LeggiRiga(Query& q, const QString& k, RigaDistinta& r)
{
    // The row is reset first, so no field of the previous bill survives a missing or null column.
    r = RigaDistinta {};
    auto c = [&](const char* nome) { return q.Campo(k, QString::fromLatin1(nome)); };
    r.NumEffetto = long(c("Scadenze.NumEffetto").toLongLong());
    r.DataScad = DataTesto(c("Scadenze.DataScad"));
    r.ImportoScad = c("Scadenze.ImportoScad").toDouble();
    r.ImportoScadEuro = c("Scadenze.ImportoScadEuro").toDouble();
    r.EntrataUscita = Testo(c("Scadenze.EntrataUscita"));
    r.Moneta = Testo(c("Scadenze.Moneta"));
    r.NumDec = c("Monete.NumDec").toInt();
    r.Descrizione = Testo(c("PianoConti.Descrizione"));
    r.PartIva = Testo(c("PianoConti.PartIva"));
    r.CodFisc = Testo(c("PianoConti.CodFisc"));
    r.Indirizzo = Testo(c("PianoConti.Indirizzo"));
    r.CAP = Testo(c("PianoConti.CAP"));
    r.Localita = Testo(c("PianoConti.Localita"));
    r.Pr = Testo(c("PianoConti.Pr"));
    r.Iban = Testo(c("PianoConti.Iban"));
    r.DescBreve = Testo(c("PagTipi.DescBreve"));
    r.Prefisso = Testo(c("Scadenze.Prefisso"));
    // Blank, "~" and "." prefixes are cleared, so NumDoc gets no "/". Prefix "A" and number 12
    // give "A/12".
    if (r.Prefisso.trimmed().isEmpty() || r.Prefisso == QLatin1String("~") || r.Prefisso == QLatin1String("."))
        r.Prefisso.clear();
    const QString numDoc = Testo(c("Scadenze.NumDoc"));
    r.NumDoc = r.Prefisso.isEmpty() ? numDoc : r.Prefisso + QLatin1Char('/') + numDoc;
    r.DataDoc = DataTesto(c("Scadenze.DataDoc"));
    r.BancaDescr = Testo(c("Banche.Descrizione"));
    r.IndirBanca = Testo(c("IndirBanca"));
    r.LocalBanca = Testo(c("LocalBanca"));
    r.ABI = Cinque(c("Banche.ABI"));
    r.CAB = Cinque(c("Banche.CAB"));
    r.BancaCF = Testo(c("Scadenze.BancaCF"));
    // Italian IBAN: country 2, check 2, CIN 1, then ABI 5 and CAB 5.
    if ((r.BancaCF.trimmed().isEmpty() || r.ABI.trimmed().isEmpty() || r.CAB.trimmed().isEmpty())
        && !r.Iban.trimmed().isEmpty()) {
        const QString iban = r.Iban.trimmed();
        r.ABI = iban.mid(5, 5);
        r.CAB = iban.mid(10, 5);
    }
    r.NumDist = Testo(c("Scadenze.NumDist"));
    r.DataDist = DataTesto(c("Scadenze.DataDist"));
    r.DesBanPres = Testo(c("DesBanPresEffetti"));
    r.CCorrenteBanPres = Testo(c("BanPresCCorrente"));
    r.AbiBanPres = Testo(c("BanPresABI"));
    r.CABBanPres = Testo(c("BanPresCAB"));
    r.Tipo = c("Scadenze.Tipo").toInt();
    r.GruppoScad = Testo(c("Scadenze.GruppoScad"));
    r.MastroScad = Testo(c("Scadenze.MastroScad"));
    r.ContoScad = Testo(c("Scadenze.ContoScad"));
    // Only "S" merges: any other value is a receipt of its own, as in the bank file.
    r.RagRB = Uguale(Testo(c("RagRB")).trimmed(), QStringLiteral("S")) ? QStringLiteral("S") : QStringLiteral("N");
    r.CUP = Testo(c("Scadenze.Cup"));
    r.CIG = Testo(c("Scadenze.Cig"));

    // For entrate of Tipo 2 and uscite of Tipo 3, a non-negative amount is turned negative, in
    // both currencies together. Amounts that are already negative stay as they are.
    if (r.ImportoScad >= 0
        && ((Uguale(r.EntrataUscita, QStringLiteral("E")) && r.Tipo == 2)
            || (Uguale(r.EntrataUscita, QStringLiteral("U")) && r.Tipo == 3))) {
        r.ImportoScad = -r.ImportoScad;
        r.ImportoScadEuro = -r.ImportoScadEuro;
    }

    // The first row of a job fixes m_monetaPrima. m_monetaAltra then follows the last row whose
    // currency differs from it. TotaleDistinta copies m_monetaAltra back into m_monetaPrima at
    // each batch total.
    if (m_primaMoneta) {
        m_monetaPrima = r.Moneta;
        m_monetaAltra = r.Moneta;
        m_primaMoneta = false;
    } else if (!Uguale(r.Moneta, m_monetaPrima)) {
        m_monetaAltra = r.Moneta;
    }
}

void StDistinta::LeggiIndSped(RigaDistinta& r)
{
    // With no shipping-address code configured, the account's own name and address stay.
    if (m_codIndSped.isEmpty())
        return;
    // The lookup is built on the first row that needs it and reset by AvviaStampa for each run; it
    // requires m_amb.db to be set.
    if (!m_indirizzi)
        m_indirizzi = std::make_unique<IndirizziSpedizione>(*m_amb.db, m_amb.connessione, m_codIndSped);
    // Only a found address replaces the name and address fields; otherwise the account's values
    // are kept.
    if (const auto* i = m_indirizzi->Cerca(r.GruppoScad, r.MastroScad, r.ContoScad)) {
        r.Descrizione = i->RagSoc;
        r.Indirizzo = i->Indirizzo;
        r.CAP = i->CAP;
        r.Localita = i->Localita;
        r.Pr = i->Pr;
    }
}

void StDistinta::LeggiDatiRiBa()
{
    // Cleared first, so a run with neither TabRiba data nor company values gets no tax code in the
    // header.
    m_codFiscDitta.clear();
    {
        Query q;
        const QString k = q.ApriQuery(
            *m_amb.db, m_amb.connessione, QStringLiteral("TabRiba"), QStringLiteral("SELECT * FROM TabRiba"));
        // Only the first row of TabRiba is read.
        if (!q.NessunaRiga(k))
            m_codFiscDitta = Testo(q.Campo(k, QStringLiteral("CFiscPIva"))).trimmed();
        q.ChiudiQuery(k);
    }
    auto valore = [this](const char* nome) { return m_amb.Valore(QString::fromLatin1(nome)).trimmed(); };
    // Priority goes to TabRiba's code, then the company VAT number, then the tax code. VAT
    // 01234567890 gives " (P.Iva:01234567890)".
    if (!m_codFiscDitta.isEmpty()) {
        m_codFiscDitta = QStringLiteral(" (P.Iva/C.Fisc:") + m_codFiscDitta + QLatin1Char(')');
    } else if (const QString piva = valore("ditta.PartIva"); !piva.isEmpty()) {
        m_codFiscDitta = QStringLiteral(" (P.Iva:") + piva + QLatin1Char(')');
    } else if (const QString cf = valore("ditta.CodFisc"); !cf.isEmpty()) {
        m_codFiscDitta = QStringLiteral(" (Cod.Fisc.:") + cf + QLatin1Char(')');
    }
}
