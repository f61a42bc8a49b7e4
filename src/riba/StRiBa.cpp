/*
 * Builds the bank file for one batch of receivables, chosen by batch number and the year of the
 * batch date. It writes either CBI fixed-length records or, when FileSdd() holds, a SEPA Direct
 * Debit message through ScritturaSdd. AvviaScarico drives the run: it resets the run state and
 * checks the company database, reads the company data from TabRiba and takes the numbering
 * counters before opening the selection. It then turns each row into an Effetto; the first row
 * opens a temporary file and writes the header. Receivables marked RagRB "S" are merged into one
 * receipt until a break, and the trailer, file sync and numbering commit come last. Segnala sets
 * m_stop, which ferma turns into a Fermata after each step; on a stop the numbering is rolled back
 * unless already committed, and the temporary file is dropped or kept.
 */
#include "StRiBa.h"

#include "Database.h"
#include "ErroreTelvar.h"
#include "FileProvvisorio.h"
#include "Gen.h"
#include "IntegritaDitta.h"
#include "Messaggi.h"
#include "NumerazioneRiBa.h"
#include "Query.h"
#include "ScritturaSdd.h"
#include "SelezioneScadenze.h"

#include <QFileInfo>

namespace {

const QString TitoloRiBa = QStringLiteral("Ricevute Bancarie");

// Reads a column of the current row by name; a null value gives an empty string rather than
// whatever QVariant::toString yields for it.
QString Testo(const Query& q, const QString& k, const QString& campo)
{
    const QVariant v = q.Campo(k, campo);
    return v.isNull() ? QString() : v.toString();
}

// Null gives an empty string; any type other than the three read directly falls back to
// QVariant::toString.
QString TestoDi(const QVariant& v)
{
    if (v.isNull())
        return {};
    // Texts and whole numbers, most columns, without the general conversion.
    switch (v.typeId()) {
    case QMetaType::QString:
        // The cast is valid only because typeId has just been checked, so the stored QString is
        // read without a conversion.
        return *static_cast<const QString*>(v.constData());
    case QMetaType::Int:
        return QString::number(*static_cast<const int*>(v.constData()));
    case QMetaType::LongLong:
        return QString::number(*static_cast<const qlonglong*>(v.constData()));
    default:
        return v.toString();
    }
}

double Reale(const QVariant& v) { return Gen::ConvertiReale(v); }

// "dd/mm/yyyy" without the format parser (one per date column of every receivable).
QString DataTesto(const QDate& d)
{
    // The digit arithmetic below assumes a four-digit year, so years outside 1..9999 go through
    // the Qt formatter instead.
    const int a = d.year();
    if (a < 1 || a > 9999)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    const int g = d.day(), m = d.month();
    // Each digit comes from division and remainder: for 5 March 2024 the day gives 0 and 5, the
    // month 0 and 3, and the year 2024/1000=2, 2024/100%10=0, 2024/10%10=2, 2024%10=4, giving
    // "05/03/2024".
    const char16_t t[10] = { char16_t(u'0' + g / 10), char16_t(u'0' + g % 10), u'/', char16_t(u'0' + m / 10),
        char16_t(u'0' + m % 10), u'/', char16_t(u'0' + a / 1000), char16_t(u'0' + a / 100 % 10),
        char16_t(u'0' + a / 10 % 10), char16_t(u'0' + a % 10) };
    // The buffer has no terminator, so its length of 10 is passed explicitly; char16_t and QChar
    // are both 16-bit units.
    return QString(reinterpret_cast<const QChar*>(t), 10);
}

// A date column as "dd/mm/yyyy"; vuota when the column is null or not a date.
QString DataDi(const QVariant& v, const QString& vuota = {})
{
    if (v.isNull())
        return vuota;
    const QDate d = Gen::ConvertiData(v);
    // A value ConvertiData cannot read as a date comes back as Gen::DataNulla and is treated the
    // same as a null column.
    if (d == Gen::DataNulla())
        return vuota;
    return DataTesto(d);
}

// The columns of the batch selection LeggiEffetto reads, looked up by name once per opening.
enum ColonnaEffetto {
    // Each enumerator indexes both NomiColonne and the row vector LeggiRiga fills, so a new column
    // must be added here and at the same position in NomiColonne.
    cNumEffetto,
    cDataScad,
    cEntrataUscita,
    cImportoScad,
    cImportoScadEuro,
    cTipo,
    cMoneta,
    cDescrizione,
    cPartIva,
    cCodFisc,
    cDescBreve,
    cNumProt,
    cDataProt,
    cNumDoc,
    cDataDoc,
    cNumReg,
    cPrefisso,
    cDescBanca,
    cIndirBanca,
    cLocalBanca,
    cABI,
    cCAB,
    cIban,
    cBancaCF,
    cSIA,
    cNumDec,
    cNumDist,
    cDataDist,
    cDesBanPresEffetti,
    cBanPresABI,
    cBanPresCAB,
    cBanPresSIA,
    cBanPresCCorrente,
    cBanPresCodContr,
    cBanPresCIN,
    cGruppoScad,
    cMastroScad,
    cContoScad,
    cRagRB,
    cRagSoc,
    cRagSoc2,
    cIndirizzo,
    cCAP,
    cLocalita,
    cPr,
    cAnno,
    cNumProg,
    cPagTipo,
    cCIG,
    cCUP,
    NumColonneEffetto
};

// Built once on first call; the order must match ColonnaEffetto entry for entry, and some names
// carry their table while others are bare.
const std::array<QString, NumColonneEffetto>& NomiColonne()
{
    static const std::array<QString, NumColonneEffetto> nomi = { QStringLiteral("Scadenze.NumEffetto"),
        QStringLiteral("Scadenze.DataScad"), QStringLiteral("Scadenze.EntrataUscita"),
        QStringLiteral("Scadenze.ImportoScad"), QStringLiteral("Scadenze.ImportoScadEuro"),
        QStringLiteral("Scadenze.Tipo"), QStringLiteral("Scadenze.Moneta"), QStringLiteral("PianoConti.Descrizione"),
        QStringLiteral("PianoConti.PartIva"), QStringLiteral("PianoConti.CodFisc"), QStringLiteral("PagTipi.DescBreve"),
        QStringLiteral("Scadenze.NumProt"), QStringLiteral("Scadenze.DataProt"), QStringLiteral("Scadenze.NumDoc"),
        QStringLiteral("Scadenze.DataDoc"), QStringLiteral("Scadenze.NumReg"), QStringLiteral("Scadenze.Prefisso"),
        QStringLiteral("Banche.Descrizione"), QStringLiteral("IndirBanca"), QStringLiteral("LocalBanca"),
        QStringLiteral("Banche.ABI"), QStringLiteral("Banche.CAB"), QStringLiteral("PianoConti.Iban"),
        QStringLiteral("Scadenze.BancaCF"), QStringLiteral("Banche.SIA"), QStringLiteral("Monete.NumDec"),
        QStringLiteral("Scadenze.NumDist"), QStringLiteral("Scadenze.DataDist"), QStringLiteral("DesBanPresEffetti"),
        QStringLiteral("BanPresABI"), QStringLiteral("BanPresCAB"), QStringLiteral("BanPresSIA"),
        QStringLiteral("BanPresCCorrente"), QStringLiteral("BanPresCodContr"), QStringLiteral("BanPresCIN"),
        QStringLiteral("Scadenze.GruppoScad"), QStringLiteral("Scadenze.MastroScad"),
        QStringLiteral("Scadenze.ContoScad"), QStringLiteral("RagRB"), QStringLiteral("PianoConti.RagSoc"),
        QStringLiteral("PianoConti.RagSoc2"), QStringLiteral("PianoConti.Indirizzo"), QStringLiteral("PianoConti.CAP"),
        QStringLiteral("PianoConti.Localita"), QStringLiteral("PianoConti.Pr"), QStringLiteral("Scadenze.Anno"),
        QStringLiteral("Scadenze.NumProg"), QStringLiteral("PagTipi.PagTipo"), QStringLiteral("Scadenze.CIG"),
        QStringLiteral("Scadenze.CUP") };
    return nomi;
}

// A bank code written with the pattern "00000".
QString Codice5(const QVariant& v)
{
    if (v.isNull())
        return {};
    // Numeric values are padded on the left: 3069 becomes "03069".
    if (Gen::ENumero(v))
        return QString::number(v.toLongLong()).rightJustified(5, QLatin1Char('0'));
    const QString s = v.toString().trimmed();
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    // Text that reads as a non-negative integer is padded the same way (" 1234 " becomes "01234");
    // any other text, such as "-1", is returned trimmed but otherwise unchanged.
    return ok && n >= 0 ? QString::number(n).rightJustified(5, QLatin1Char('0')) : s;
}

// The cut comes before the trim, so a blank left at position n is removed and the result can be
// shorter than n.
QString Taglia(const QString& s, int n) { return s.left(n).trimmed(); }

// Case-insensitive comparison, so "s" and "S" count as equal in the grouping and break checks.
bool Uguali(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

StRiBa::StRiBa(AmbienteRiBa ambiente)
    : m_amb(std::move(ambiente))
{
}

StRiBa::~StRiBa() = default;

VarianteCbi StRiBa::Variante() const
{
    // Type 2 is the RID family, with the SEPA flag choosing between its two forms; any other value
    // gives RiBa.
    if (Gen::ConvertiNumero(osTipoFile) == 2)
        return obSepa ? VarianteCbi::RidSepa : VarianteCbi::Rid;
    return VarianteCbi::RiBa;
}

QString StRiBa::Sql(const QVariant& v, int tipo) const
{
    // Values are written as SQL literals in the dialect of the run's connection.
    return Gen::ValoreSql(v, tipo, m_amb.db->Dialetto(m_amb.connessione));
}

QString StRiBa::Prefisso(const QString& passo) const
{
    // For example the step "Errore" becomes "(" + osTitoloTracciato + ") Errore".
    return QLatin1Char('(') + osTitoloTracciato + QStringLiteral(") ") + passo;
}

// Reports the error being handled with the step text and sets the stop flag. Call inside a catch.
void StRiBa::Segnala(const QString& passo)
{
    // The flag is what makes ferma in AvviaScarico throw Fermata after the current step, so the
    // steps can report and return instead of throwing themselves.
    m_stop = 1;
    m_amb.messaggi->MsgErrfrm({}, {}, Prefisso(passo));
}

void StRiBa::LeggiDatiRiBa()
{
    // Reset first, so that an empty TabRiba leaves every field empty instead of keeping a previous
    // run's values.
    m_dati = DatiRiBa();
    Query q;
    const QString k = q.ApriQuery(*m_amb.db, m_amb.connessione, {}, QStringLiteral("SELECT * FROM TabRiba"));
    if (!q.NessunaRiga(k)) {
        // Only the first row of TabRiba is used.
        q.PrimaRiga(k);
        m_dati.RagSocDitta = Testo(q, k, QStringLiteral("RagSocDitta"));
        m_dati.ViaDitta = Testo(q, k, QStringLiteral("ViaDitta"));
        m_dati.CapLocalDitta = Testo(q, k, QStringLiteral("CapLocalDitta"));
        m_dati.ProvDitta = Testo(q, k, QStringLiteral("ProvDitta"));
        m_dati.RifMitt = Testo(q, k, QStringLiteral("RifMitt"));
        m_dati.FirmaMitt = Testo(q, k, QStringLiteral("FirmaMitt"));
        m_dati.CFiscPIva = Testo(q, k, QStringLiteral("CFiscPIva"));
        m_dati.NomeRiba = Testo(q, k, QStringLiteral("NomeRiba"));
    }
    q.ChiudiQuery(k);
    // Without a value in TabRiba, the company's VAT number is preferred to its tax code.
    if (m_dati.CFiscPIva.isEmpty()) {
        if (!Gen::Vuoto(m_amb.partIvaDitta))
            m_dati.CFiscPIva = m_amb.partIvaDitta;
        else if (!Gen::Vuoto(m_amb.codFiscDitta))
            m_dati.CFiscPIva = m_amb.codFiscDitta;
    }
}

qint64 StRiBa::ContaEffettiPerAvanzamento() const
{
    // Without a visible progress display the count query is skipped, and 0 means no percentage.
    if (!m_amb.messaggi || !m_amb.messaggi->AvanzamentoVisibile())
        return 0;
    try {
        // The selection's condition; its joins add no rows.
        Query q;
        const QString k = q.ApriQuery(*m_amb.db, m_amb.connessione, {},
            QStringLiteral("SELECT count(*) AS n FROM Scadenze WHERE Scadenze.NumDist = ")
                + Sql(qlonglong(olNumDist), TipoValore::Lungo) + QStringLiteral(" AND year(Scadenze.DataDist) = ")
                + Sql(Gen::ConvertiData(otDataDist).year(), TipoValore::Intero)
                + QStringLiteral(" AND Scadenze.BanPresEffetti is not null"));
        // No row gives 0 rather than reading a missing field.
        const qint64 n = q.NessunaRiga(k) ? 0 : q.Campo(k, QStringLiteral("n"), 0).toLongLong();
        q.ChiudiQuery(k);
        return n;
    } catch (...) {
        return 0;
    }
}

// The ordering keys include the break keys of ControllaRottura (DataScad, Tipo, GruppoScad,
// MastroScad, ContoScad, BancaCF), so receivables that group together arrive next to each other.
QString StRiBa::PreparaSelectRiBa() const
{
    // Ordered by currency after the account (the fifteenth column of the selection, as always).
    return SelezioneScadenze::Sql(QStringLiteral(" AND Scadenze.NumDist = ")
            + Sql(qlonglong(olNumDist), TipoValore::Lungo) + QStringLiteral(" AND year(Scadenze.DataDist) = ")
            + Sql(Gen::ConvertiData(otDataDist).year(), TipoValore::Intero),
        QStringLiteral("Scadenze.NumDist,Scadenze.DataDist,Scadenze.DataScad,Scadenze.Tipo")
            + QStringLiteral(",Scadenze.GruppoScad,Scadenze.MastroScad,Scadenze.ContoScad")
            + QStringLiteral(",Scadenze.Moneta,Scadenze.BancaCF,Scadenze.Anno,Scadenze.NumProg"));
}

// The returned reference is to m_riga, reused for every row, so it is valid only until the next
// call.
const QVariantList& StRiBa::LeggiRiga(Query& q, const QString& k)
{
    // Column numbers once per opening of the selection, not a name lookup per field and row.
    if (m_serieColonne != q.Serie(k)) {
        // q.Serie changes with each opening, so the cached indexes in m_colonne are rebuilt then
        // and reused for the following rows.
        m_colonne.resize(NumColonneEffetto);
        for (int i = 0; i < NumColonneEffetto; ++i)
            m_colonne[i] = q.Colonna(k, NomiColonne()[i]);
        m_serieColonne = q.Serie(k);
    }
    q.Valori(k, m_colonne, m_riga);
    return m_riga;
}

// What the run itself needs of a receivable: grouping, amount, numbering.
void StRiBa::LeggiChiave(Effetto& e, const QVariantList& r) const
{
    // Only what grouping, amounts and numbering need, so it can be compared between consecutive
    // rows.
    e.DataScad = DataDi(r[cDataScad]);
    e.EntrataUscita = TestoDi(r[cEntrataUscita]);
    e.ImportoScad = Reale(r[cImportoScad]);
    e.ImportoScadEuro = Reale(r[cImportoScadEuro]);
    e.Tipo = Gen::ConvertiIntero(r[cTipo]);
    // A credit note of a customer (or an invoice of a supplier) goes out with its sign turned.
    if (e.ImportoScad >= 0
        && ((Uguali(e.EntrataUscita, QStringLiteral("E")) && e.Tipo == 2)
            || (Uguali(e.EntrataUscita, QStringLiteral("U")) && e.Tipo == 3))) {
        e.ImportoScad = -e.ImportoScad;
        e.ImportoScadEuro = -e.ImportoScadEuro;
    }
    // The decimals of the receivable's currency, used by Unita when amounts are not written in
    // euro.
    e.NumDec = Gen::ConvertiIntero(r[cNumDec]);
    e.GruppoScad = TestoDi(r[cGruppoScad]);
    e.MastroScad = TestoDi(r[cMastroScad]);
    e.ContoScad = TestoDi(r[cContoScad]);
    // Only "S" groups; any other value (null included) is a receipt of its own.
    e.RagRB = Uguali(TestoDi(r[cRagRB]).trimmed(), QStringLiteral("S")) ? QStringLiteral("S") : QStringLiteral("N");
    e.BancaCF = TestoDi(r[cBancaCF]);
    e.Anno = TestoDi(r[cAnno]);
    e.NumProg = TestoDi(r[cNumProg]);
    e.PagTipo = TestoDi(r[cPagTipo]);
}

void StRiBa::LeggiRiferimenti(Effetto& e, const QVariantList& r)
{
    // Null or unreadable reference dates become six blanks instead of an empty string.
    static const QString seiBlank(6, QLatin1Char(' '));
    e.NumProt = TestoDi(r[cNumProt]);
    e.DataProt = DataDi(r[cDataProt], seiBlank);
    e.NumDoc = TestoDi(r[cNumDoc]);
    e.DataDoc = DataDi(r[cDataDoc], seiBlank);
    e.NumReg = TestoDi(r[cNumReg]);
    e.Prefisso = TestoDi(r[cPrefisso]);
    e.CIG = TestoDi(r[cCIG]);
    e.CUP = TestoDi(r[cCUP]);
}

// The rest of the receivable, for its records. The address is left uncut (TagliaIndirizzo).
void StRiBa::LeggiResto(Effetto& e, const QVariantList& r) const
{
    e.NumEffetto = static_cast<long>(Gen::ConvertiNumero(r[cNumEffetto]));
    LeggiRiferimenti(e, r);
    e.Moneta = TestoDi(r[cMoneta]);
    // "I" only when amounts are not forced to euro and the currency is the lira code; every other
    // case is "E".
    e.CodDivisa = oiScriviImpoEuro != 1 && Uguali(e.Moneta, m_amb.codLira) ? QStringLiteral("I") : QStringLiteral("E");
    e.Descrizione = Taglia(TestoDi(r[cDescrizione]), 30);
    e.PartIva = TestoDi(r[cPartIva]);
    e.CodFisc = TestoDi(r[cCodFisc]);
    e.DescBreve = TestoDi(r[cDescBreve]);
    e.DescBanca = TestoDi(r[cDescBanca]);
    e.IndirBanca = TestoDi(r[cIndirBanca]);
    e.LocalBanca = TestoDi(r[cLocalBanca]);
    e.ABI = TestoDi(r[cABI]);
    e.CAB = TestoDi(r[cCAB]);
    const QString iban = TestoDi(r[cIban]);
    // ABI and CAB come from the IBAN when the receivable has no bank or lacks either code: in an
    // Italian IBAN the five characters after country, check digits and CIN are the ABI, and the
    // next five the CAB.
    if (!iban.isEmpty() && (e.BancaCF.isEmpty() || e.ABI.isEmpty() || e.CAB.isEmpty())) {
        e.ABI = iban.mid(5, 5);
        e.CAB = iban.mid(10, 5);
    }
    // At most 27 characters are kept, the length of an Italian IBAN.
    e.Iban = iban.left(27);
    e.SIA = TestoDi(r[cSIA]);
    e.NumDist = TestoDi(r[cNumDist]);
    e.DataDist = DataDi(r[cDataDist]);
    e.DesBanPresEffetti = TestoDi(r[cDesBanPresEffetti]);
    e.BanPresABI = Codice5(r[cBanPresABI]);
    e.BanPresCAB = Codice5(r[cBanPresCAB]);
    e.BanPresSIA = TestoDi(r[cBanPresSIA]);
    // The account is cut to 12 characters and, when not empty, padded with zeros on the left:
    // "12345" becomes "000000012345".
    e.BanPresCCorrente = TestoDi(r[cBanPresCCorrente]).left(12);
    if (!e.BanPresCCorrente.isEmpty())
        e.BanPresCCorrente = e.BanPresCCorrente.rightJustified(12, QLatin1Char('0'));
    // Blanks inside the contract code are removed as well as at its ends.
    e.BanPresCodContr = TestoDi(r[cBanPresCodContr]).remove(QLatin1Char(' ')).trimmed();
    e.BanPresCIN = TestoDi(r[cBanPresCIN]);
    e.RagSoc = TestoDi(r[cRagSoc]);
    // An empty company name falls back to the account description, read again here without the
    // 30-character cut applied above.
    if (e.RagSoc.trimmed().isEmpty())
        e.RagSoc = TestoDi(r[cDescrizione]);
    e.RagSoc2 = TestoDi(r[cRagSoc2]);
    e.Indirizzo = TestoDi(r[cIndirizzo]);
    e.CAP = TestoDi(r[cCAP]);
    e.Localita = TestoDi(r[cLocalita]);
    e.Pr = TestoDi(r[cPr]);
}

void StRiBa::TagliaIndirizzo(Effetto& e)
{
    // The whole name is kept in RagSocIntera before the cut.
    e.RagSocIntera = e.RagSoc;
    e.RagSoc = Taglia(e.RagSoc, 30);
    e.RagSoc2 = Taglia(e.RagSoc2, 30);
    e.Indirizzo = Taglia(e.Indirizzo, 30);
    e.Localita = Taglia(e.Localita, 22);
    e.Pr = Taglia(e.Pr, 2);
}

Effetto StRiBa::LeggiEffetto(Query& q, const QString& k)
{
    // The shipping address replaces the account's before the cut, so that it is cut to the same
    // lengths.
    const QVariantList& r = LeggiRiga(q, k);
    Effetto e;
    LeggiChiave(e, r);
    LeggiResto(e, r);
    LeggiIndirizzoRiBa(e);
    TagliaIndirizzo(e);
    return e;
}

void StRiBa::LeggiIndirizzoRiBa(Effetto& e)
{
    // Without a shipping address table the account's own address stays.
    if (osIndirRiba.isEmpty())
        return;
    // Created on first use and kept for the run; AzzeraCorsa drops it.
    if (!m_indirizzi)
        m_indirizzi = std::make_unique<IndirizziSpedizione>(*m_amb.db, m_amb.connessione, osIndirRiba);
    // An account with no shipping address keeps its own.
    if (const auto* i = m_indirizzi->Cerca(e.GruppoScad, e.MastroScad, e.ContoScad)) {
        e.RagSoc = i->RagSoc;
        e.RagSoc2 = i->RagSoc2;
        e.Indirizzo = i->Indirizzo;
        e.CAP = i->CAP;
        e.Localita = i->Localita;
        e.Pr = i->Pr;
    }
}

ParametriCbi StRiBa::Parametri() const
{
    // A snapshot of the run's options, taken by AzzeraCorsa at the start of each run.
    ParametriCbi p;
    p.variante = Variante();
    p.dataCrea = otDataCrea;
    p.ccDitta = obCcDitta;
    p.codRifMitt = osCodRifMitt;
    return p;
}

qint64 StRiBa::Unita(const Effetto& e) const
{
    // The SDD file and the euro option use the euro amount with the euro decimals; otherwise the
    // amount in the receivable's own currency with its decimals.
    return oiScriviImpoEuro == 1 || FileSdd() ? Gen::ImportoInUnita(e.ImportoScadEuro, m_amb.decimaliEuro)
                                              : Gen::ImportoInUnita(e.ImportoScad, e.NumDec);
}

// The bank file is written to a temporary file beside the final one and takes its name only
// once complete and numbered: a stopped run never leaves a partial file, nor loses an earlier one.
bool StRiBa::Scarico_ApriFile()
{
    try {
        m_file = std::make_unique<FileProvvisorio>(osNomeFile);
        m_file->Apri();
        return true;
    } catch (...) {
        // The reset keeps later steps from writing to a half-opened file; Segnala makes the run
        // stop.
        m_file.reset();
        Segnala(QStringLiteral("Errore durante l'apertura del file di scarico"));
        return false;
    }
}

// Complete and on the disk under its temporary name; the run's commit gives it its name.
bool StRiBa::Scarico_ChiudiFile()
{
    try {
        if (m_file) {
            // The records still in the buffer go out before the sync, otherwise the file's tail
            // would be lost.
            SvuotaBlocco();
            m_file->Sincronizza();
        }
        // Cleared on both paths, so a failed close is never treated as a file still open.
        m_fileAperto = false;
        return true;
    } catch (...) {
        m_fileAperto = false;
        Segnala(QStringLiteral("Errore durante la chiusura del file di scarico"));
        return false;
    }
}

void StRiBa::ScriviRecord(const QString& testo, bool segnalato)
{
    // Without the file option the record is only printed, and only when printing is asked for.
    if (oiFile != 1) {
        if (oiStampa == 1)
            StampaRecordTracciato(testo, segnalato);
        return;
    }
    if (!m_file)
        return;
    // Records gather in a buffer of the run and go to the file in blocks.
    const qsizetype prima = m_blocco.size();
    const qsizetype n = Gen::AccodaWindows1252(m_blocco, testo);
    // The length is checked in encoded bytes; a wrong record is removed again so the buffer holds
    // only whole records, then the run is stopped by the throw.
    if (n != TracciatoCbi::Lunghezza) {
        m_blocco.truncate(prima);
        throw ErroreTelvar(TracciatoCbi::ErrCampoLungo,
            QStringLiteral("Record di %1 byte invece di %2").arg(n).arg(TracciatoCbi::Lunghezza),
            QStringLiteral("StRiBa"));
    }
    m_blocco.append("\r\n", 2);
    // Counts the records written to the file; the trailer is given m_record + 1 so that it counts
    // itself too.
    ++m_record;
    // Flushed once a block is full; the reserve in AvviaScarico leaves room for the records that
    // push it past that size.
    if (m_blocco.size() >= DimensioneBlocco)
        SvuotaBlocco();
}

void StRiBa::SvuotaBlocco()
{
    // Without a file the buffered data is simply discarded.
    if (m_file && !m_blocco.isEmpty())
        m_file->Scrivi(m_blocco);
    m_blocco.clear();
}

void StRiBa::ScriviTesta(const Effetto& primo)
{
    const QString passo = QStringLiteral("Errore durante la scrittura su file: RB");
    try {
        // The SDD message has no header record: the creditor data are taken from the first
        // receivable instead.
        if (FileSdd()) {
            IniziaSdd(primo);
            return;
        }
        ScriviRecord(TracciatoCbi::Testa(m_par, m_dati, primo));
    } catch (...) {
        Segnala(passo);
    }
}

void StRiBa::ScriviRicevuta(const Effetto& eff, bool raggruppata)
{
    const QString passo = QStringLiteral("Errore durante la scrittura su file: CORPO");
    try {
        RicevutaCbi r;
        r.n = m_n;
        // The number printed on the receipt is either the run's progressive or the counter carried
        // over in oiOldEffe.
        r.numero = oiNumEffe == 1 ? m_n : oiOldEffe;
        r.raggruppata = raggruppata;
        // A group's amount is the sum AccumulaEffetto built up; a single receivable gives its own
        // amount.
        r.importo = raggruppata ? m_importoGruppo : Unita(eff);
        if (raggruppata)
            r.riferimenti = m_gruppo;
        if (FileSdd()) {
            AggiungiSdd(eff, r);
            return;
        }
        ComponiRicevuta(eff, r);
    } catch (...) {
        Segnala(passo);
    }
}

// The records of one receipt, with their checks.
void StRiBa::ComponiRicevuta(const Effetto& eff, const RicevutaCbi& r)
{
    const QList<RecordCbi> recs = TracciatoCbi::Ricevuta(m_par, m_dati, eff, r);
    for (const RecordCbi& rec : recs) {
        // The message is kept by slot, so a later record flagged in the same slot replaces it;
        // only a file run counts it as an error, and the record is written anyway.
        if (rec.Segnalato()) {
            m_msgControllo[rec.slot] = rec.messaggio;
            if (oiFile == 1)
                m_errori = 1;
        }
        ScriviRecord(rec.testo, rec.Segnalato());
        // A stopped listing builds no more records of the receipt.
        if (oiFile != 1 && TracciatoFermato())
            break;
    }
}

void StRiBa::ScriviCoda(const Effetto& ultimo)
{
    const QString passo = QStringLiteral("Errore durante la scrittura su file: EF");
    try {
        if (FileSdd()) {
            ScriviSdd();
            return;
        }
        // The trailer carries the number of receipts m_n and the total m_totale in units.
        ScriviRecord(TracciatoCbi::Coda(m_par, m_dati, ultimo, m_n, m_totale, m_record + 1));
    } catch (...) {
        Segnala(passo);
    }
}

void StRiBa::AzzeraGruppo()
{
    m_importoGruppo = 0;
    m_contaGruppo = 0;
    m_gruppo.clear();
}

void StRiBa::ControllaRottura(const Effetto& corr, const Effetto& prec)
{
    // Only a receivable that groups can have a pending group to close.
    if (prec.RagRB != QLatin1String("S"))
        return;
    // With obRottDopo10 false a group closes at 10 receivables: the eleventh matching one starts a
    // new receipt.
    const bool continua = (m_contaGruppo != 10 || obRottDopo10) && Uguali(corr.RagRB, prec.RagRB)
        && Uguali(corr.BancaCF, prec.BancaCF) && Uguali(corr.DataScad, prec.DataScad) && corr.Tipo == prec.Tipo
        && Uguali(corr.GruppoScad, prec.GruppoScad) && Uguali(corr.MastroScad, prec.MastroScad)
        && Uguali(corr.ContoScad, prec.ContoScad);
    // With nothing accumulated there is no group to write; the empty Effetto passed at the end of
    // the run always breaks, since its RagRB is empty.
    if (continua || m_contaGruppo == 0)
        return;
    ScriviRicevuta(prec, true);
    AzzeraGruppo();
}

void StRiBa::AccumulaEffetto(const Effetto& corr)
{
    const qint64 unita = Unita(corr);
    // A grouped receivable takes its receipt number only as the first of its group; the receipt
    // itself is written when ControllaRottura sees the break.
    if (corr.RagRB == QLatin1String("S")) {
        m_importoGruppo += unita;
        ++m_contaGruppo;
        m_gruppo << RiferimentoEffetto::Da(corr);
        if (m_contaGruppo == 1) {
            ++m_n;
            ++oiOldEffe;
        }
    } else {
        ++m_n;
        ++oiOldEffe;
        ScriviRicevuta(corr, false);
    }
    // The file total includes both single and grouped receivables.
    m_totale += unita;
}

// The receivable's number goes into the run's unit of work; nothing is committed before the
// file is complete.
void StRiBa::AggiornaNumerazione(const Effetto& corr)
{
    // Nothing is numbered when no file is written.
    if (oiFile != 1 || !m_numerazione)
        return;
    try {
        m_numerazione->Numera(corr.Anno, corr.NumProg, oiNumEffe == 1 ? qlonglong(m_n) : qlonglong(oiOldEffe),
            corr.PagTipo, qlonglong(oiOldEffe));
    } catch (...) {
        Segnala(QStringLiteral("Errore durante l'aggiornamento delle scadenze e del numeratore"));
    }
}

// Takes the counters of the batch for the whole run and finishes what a killed run left in the
// folder. False (reported) when another run holds the counters or the database refuses.
bool StRiBa::IniziaNumerazione()
{
    const QString passo = QStringLiteral("Errore durante l'aggiornamento delle scadenze e del numeratore");
    try {
        // m_attesaBlocco is passed on to the numbering together with the database and connection.
        m_numerazione = std::make_unique<NumerazioneRiBa>(*m_amb.db, m_amb.connessione, m_attesaBlocco);
        m_numerazione->Inizia(olNumDist, Gen::ConvertiData(otDataDist).year(), otDataCrea);
    } catch (const ErroreTelvar& e) {
        m_stop = 1;
        // The counters are locked by another run: its holder is named when known.
        if (e.Numero() == ErrDb::Bloccato) {
            const QString chi = m_numerazione ? m_numerazione->Detentore() : QString();
            m_amb.messaggi->MsgErrfrm(
                QStringLiteral("Effetti non numerati: numerazione in uso da un'altra elaborazione%1; riprovare quando "
                               "sarà terminata")
                    .arg(chi.isEmpty() ? QString() : QStringLiteral(" (") + chi + u')'),
                ErrDb::Bloccato, Prefisso(passo));
        } else {
            Segnala(passo);
        }
        // Reset so that AvviaScarico has no numbering to annul or commit.
        m_numerazione.reset();
        return false;
    } catch (...) {
        Segnala(passo);
        m_numerazione.reset();
        return false;
    }
    try {
        // Leftovers of a killed run are looked for in the target file's folder, and each text
        // returned is shown to the operator.
        const QString cartella = QFileInfo(osNomeFile).absolutePath();
        if (QFileInfo(cartella).isDir())
            for (const QString& a : NumerazioneRiBa::Riprendi(*m_amb.db, m_amb.connessione, cartella))
                m_amb.messaggi->msgCom(a, QStringLiteral("&Ok"), {}, {}, TitoloRiBa);
    } catch (...) {
        Segnala(QStringLiteral("Errore durante il recupero di uno scarico interrotto"));
        // The numbering taken above stays; AvviaScarico's stop path annuls it.
        return false;
    }
    return true;
}

QString StRiBa::RapportoControlli() const
{
    // No report unless a file run met a flagged record.
    if (m_errori != 1)
        return {};
    QString t = QStringLiteral("Sono stati riscontrati dei dati non validi durante lo scarico su file");
    bool qualcuno = false;
    for (const QString& m : m_msgControllo) {
        // Slots without a message are skipped.
        if (m.isEmpty())
            continue;
        t += QStringLiteral("\r\n") + m;
        qualcuno = true;
    }
    // The receipts the SDD writer left out are reported after the record checks.
    if (m_sdd) {
        for (const QString& m : m_sdd->Segnalazioni()) {
            t += QStringLiteral("\r\n") + m;
            qualcuno = true;
        }
    }
    // The hint is added only when at least one message was listed.
    if (qualcuno)
        t += QStringLiteral("\r\n\r\n(SE NON E' CHIARO IL MESSAGGIO, ESEGUIRE UNA STAMPA TRACCIATO\r\n"
                            "E CONSULTARE IL MANUALE IN LINEA (F1), PER CAPIRE DOV'E' L'ERRORE)");
    return t;
}

void StRiBa::AzzeraCorsa()
{
    // Each run starts from the current options and zero counters, with the SDD writer and the
    // address table built again.
    m_par = Parametri();
    m_stop = 0;
    m_errori = 0;
    m_msgControllo.fill(QString());
    m_n = 0;
    m_totale = 0;
    m_record = 0;
    m_sdd.reset();
    m_indirizzi.reset();
    AzzeraGruppo();
}

void StRiBa::AvviaScarico()
{
    m_file.reset();
    m_numerazione.reset();
    m_fileAperto = false;
    m_blocco.clear();
    // Room for a full block plus two records with their CRLF, so appending up to the flush does
    // not reallocate.
    m_blocco.reserve(DimensioneBlocco + 2 * (TracciatoCbi::Lunghezza + 2));
    AzzeraCorsa();
    m_esito = Esito::Nessuno;

    // A damaged company file reads short: make sure of it before anything is written or numbered.
    if (oiFile == 1
        && !ControllaDatabaseDitta(*m_amb.db, m_amb.connessione, *m_amb.messaggi, QStringLiteral("Scadenze"),
            QStringLiteral("Scadenze.NumDist = ") + Sql(qlonglong(olNumDist), TipoValore::Lungo)
                + QStringLiteral(" AND year(Scadenze.DataDist) = ")
                + Sql(Gen::ConvertiData(otDataDist).year(), TipoValore::Intero)
                + QStringLiteral(" AND Scadenze.BanPresEffetti is not null"),
            Prefisso(QStringLiteral("Errore durante lo scarico su file ")))) {
        // The check failed: the run ends before any lock is taken or any file opened.
        m_esito = Esito::Fermato;
        return;
    }

    Query q;
    QString k;
    // The current and the previous receivable, in two slots that change roles at each row.
    Effetto uno, due;
    Effetto* corr = &uno;
    Effetto* prec = &due;
    bool righe = false;
    long letti = 0;
    // Turns a Segnala issued inside a step into a Fermata.
    auto ferma = [this] {
        if (m_stop)
            throw Fermata {};
    };
    try {
        LeggiDatiRiBa();
        // The unit of work begins before the selection: the batch is read inside it.
        if (oiFile == 1 && !IniziaNumerazione())
            throw Fermata {};
        const qint64 totale = ContaEffettiPerAvanzamento();
        k = q.ApriQuery(*m_amb.db, m_amb.connessione, {}, PreparaSelectRiBa());
        if (!q.NessunaRiga(k)) {
            righe = true;
            q.PrimaRiga(k);
            while (!q.FineQuery(k)) {
                std::swap(corr, prec);
                *corr = LeggiEffetto(q, k);
                if (!m_fileAperto) {
                    if (!Scarico_ApriFile())
                        throw Fermata {};
                    *prec = *corr;
                    m_fileAperto = true;
                    // The counters as they stand now, under the lock: the form's lookup may be stale.
                    if (m_numerazione && !corr->PagTipo.isEmpty())
                        oiOldEffe = m_numerazione->Partenza(corr->PagTipo);
                    ScriviTesta(*corr);
                    ferma();
                }
                ControllaRottura(*corr, *prec);
                ferma();
                AccumulaEffetto(*corr);
                ferma();
                AggiornaNumerazione(*corr);
                ferma();
                ++letti;
                m_amb.messaggi->Avanzamento(QStringLiteral("Creazione del file"), letti, QStringLiteral("effetti"),
                    PercentualeAvanzamento(letti, totale));
                // A false return from the progress callback ends the run through the general catch
                // below.
                if (m_amb.avanzamento && !m_amb.avanzamento(letti))
                    throw ErroreTelvar(
                        0, QStringLiteral("Elaborazione interrotta dall'operatore"), QStringLiteral("StRiBa"));
                q.RigaSuccessiva(k);
            }
            m_amb.messaggi->FineAvanzamento();
            if (m_fileAperto) {
                // An empty receivable forces the break, so a pending group is written before the
                // trailer.
                ControllaRottura(Effetto {}, *corr);
                ferma();
                ScriviCoda(*corr);
                ferma();
                if (!Scarico_ChiudiFile())
                    throw Fermata {};
                try {
                    // Committing the numbering also gives the file its final name; a failure ends
                    // in the stop path.
                    m_numerazione->Conferma({ m_file.get() });
                } catch (...) {
                    Segnala(QStringLiteral("Errore durante l'aggiornamento delle scadenze e del numeratore"));
                    throw Fermata {};
                }
                // Dropped after the commit, so the stop path has no file to remove.
                m_file.reset();
            }
        }
        // Reached with the numbering still open only when no file was written.
        if (m_numerazione && !m_numerazione->Confermata())
            m_numerazione->Annulla(); // an empty batch: nothing to number
        // No rows gives Vuoto; a flagged record makes it Segnalato, otherwise Scritto.
        m_esito = !righe ? Esito::Vuoto : (m_errori == 1 ? Esito::Segnalato : Esito::Scritto);
    } catch (const Fermata&) {
        m_esito = Esito::Fermato;
        m_amb.messaggi->MsgErrfrm(QStringLiteral("Scarico interrotto: il file %1 non è stato scritto").arg(osNomeFile),
            0L, Prefisso(QStringLiteral("Errore durante lo scarico su file ")));
    } catch (...) {
        m_esito = Esito::Fermato;
        m_amb.messaggi->MsgErrfrm({}, {}, Prefisso(QStringLiteral("Errore durante lo scarico su file ")),
            QStringLiteral(" - il file %1 non è stato scritto").arg(osNomeFile));
    }
    if (m_esito == Esito::Fermato) {
        // Already committed means the scadenze are numbered and cannot be taken back.
        const bool confermata = m_numerazione && m_numerazione->Confermata();
        if (m_numerazione && !confermata) {
            try {
                m_numerazione->Annulla();
            } catch (...) {
                // The connection is gone: the server has rolled the unit back already.
            }
        }
        if (m_file) {
            if (confermata) {
                // Numbered and complete, only the name is missing: the next run gives it.
                m_file->Trattieni();
                m_amb.messaggi->msgCom(QStringLiteral("Le scadenze sono numerate ma il file %1 non ha ancora il suo "
                                                      "nome: la prossima elaborazione lo completerà")
                                           .arg(osNomeFile),
                    QStringLiteral("&Ok"), {}, {}, TitoloRiBa);
            } else {
                // The temporary file goes; any earlier file of that name stays as it was.
                m_file->Annulla();
            }
        }
        m_file.reset();
        m_fileAperto = false;
    }
    m_numerazione.reset();
    // The query is closed only if it was opened; a failure closing it is ignored.
    if (!k.isEmpty()) {
        try {
            q.ChiudiQuery(k);
        } catch (...) {
        }
    }
    // The report of flagged data is shown whatever the outcome of the run.
    if (m_errori == 1)
        m_amb.messaggi->msgCom(RapportoControlli(), QStringLiteral("&Ok"), {}, {}, TitoloRiBa);
}
