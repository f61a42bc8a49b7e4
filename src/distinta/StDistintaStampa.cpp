// The composition of the bills list: copies, batches, bills, merged receipts and totals.
#include "StDistinta.h"

#include "ContestoStampa.h"
#include "Database.h"
#include "ErroreTelvar.h"
#include "FinestraStampaInCorso.h"
#include "Gen.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "Query.h"
#include "SelezioneScadenze.h"
#include "Stampa.h"
#include "UtilStampe.h"

#include <algorithm>

namespace {

// Width in characters of both amount columns; ImpostaColonne explains why it is the whole sample.
constexpr int kLunghezzaImporto = 14;

// Indexes into m_col start at 1, so m_col[0] stays unused. cTotLab and cTotImp are the total label
// and total amount, laid to end where the due-date and amount columns end.
enum Colonna {
    cNumEff = 1,
    cScad,
    cImporto,
    cDebitore,
    cTipoPag,
    cNumDoc,
    cDataDoc,
    cBanca,
    cAbi,
    cCab,
    cTotLab,
    cTotImp
};

// The VAT number comes first. The tax code, possibly empty, is used only when there is no VAT
// number; callers check that one of the two is present.
QString TestoCodFisc(const RigaDistinta& r)
{
    if (!r.PartIva.trimmed().isEmpty())
        return QStringLiteral("(P.I.: ") + r.PartIva + QLatin1Char(')');
    return QStringLiteral("(C.F.: ") + r.CodFisc + QLatin1Char(')');
}

// Appends " (label: value)" only for a non-blank value, then trims, so an empty start gives no
// leading space. "" with CUP X gives "(CUP: X)".
QString Accoda(QString t, const QString& etichetta, const QString& valore)
{
    if (valore.trimmed().isEmpty())
        return t;
    return (t + QStringLiteral(" (") + etichetta + QStringLiteral(": ") + valore + QLatin1Char(')')).trimmed();
}

} // namespace

QString StDistinta::Fmt(double importo, int decimali) const
{
    // Amounts are grouped by thousands and use the environment's decimal separator.
    return Gen::FormattaNumero(importo, decimali, QStringLiteral("#,###"), m_amb.separatoreDecimale);
}

// Totals add whole units rather than doubles: with 2 Euro decimals, 12.34 becomes 1234.
qint64 StDistinta::UnitaEuro(double importo) const { return Gen::ImportoInUnita(importo, DecimaliEuro()); }

QString StDistinta::FmtUnita(qint64 unita) const
{
    // Negative decimals are taken as 0, and an empty separator falls back to
    // Gen::SeparatoreDecimale.
    return Gen::UnitaInTesto(unita, std::max(DecimaliEuro(), 0),
        m_amb.separatoreDecimale.isEmpty() ? Gen::SeparatoreDecimale() : m_amb.separatoreDecimale, true);
}

int StDistinta::DecimaliEuro() const { return m_amb.decimaliEuro; }

// False when no job is open.
bool StDistinta::StampaFermata() const { return ogStampa && ogStampa->StampaFermata(); }

void StDistinta::AvviaStampa()
{
    // obStaAtt marks the run in progress and is cleared at the end of the method, whatever the
    // outcome.
    obStaAtt = true;
    const QString sezione = ogOpzSta ? ogOpzSta->SezioneIni : QString();
    m_titolo = QStringLiteral("Stampa Distinta");
    // Resets the currency marks, so the first row of this run sets m_monetaPrima.
    m_primaMoneta = true;
    Query q;
    QString chiave;
    bool annullata = false;
    bool errore = false;
    try {
        ContestoStampa& ctx = JobDistinta::Contesto(m_amb, m_contesto);
        ogStampa = std::make_unique<Stampa>();
        UtilStampe::PreparaStampa(ctx, *ogStampa);
        // The print component reports the running value back through setOiStaAtt.
        ogStampa->setProprietario([this](qint16 v) { setOiStaAtt(v); });
        ogStampa->setOpzioniStampa(ogOpzSta);
        UtilStampe::IniParamStampa(ctx, sezione, *ogStampa);
        if (!m_filePdf.isEmpty())
            ogStampa->setFilePdf(m_filePdf);
        ogStampa->ImpostaParametro(QStringLiteral("TitoloLavoro"), 12, m_titolo);
        ogStampa->setInterrompiStampa(0);
        if (auto* f = ogStampa->FormStampaInCorso()) {
            f->ImpostaTitolo(m_titolo);
            f->MostraEtichettePagina(true);
            f->ImpostaPagina(QStringLiteral("000"));
            f->ImpostaStampa(ogStampa.get());
        }
        // annullata is set when the operator cancels the opening. The job body is then skipped,
        // and the closing steps below still run.
        ogStampa->ApriStampa(oiTotDist == 1 ? 1 : 2, annullata);
        if (!annullata) {
            if (auto* f = ogStampa->FormStampaInCorso())
                f->Mostra();
            ogStampa->setScalaMisura(6);
            setOiStaAtt(1);
            m_iniziata = false;
            m_primaRiga = true;
            AzzeraTotali();
            m_pagina = 0;
            // A count below one is taken as one copy.
            int copie = oiNumCopie < 1 ? 1 : oiNumCopie;
            // A file (also the automatic PDF) has no printer to make the copies: they are composed here.
            if (ogStampa->FilePdf().isEmpty())
                OpzioniStampa::ImpostaCopie(ctx, copie, *ogStampa);
            m_codIndSped = m_amb.Personal(QStringLiteral("Riba"), QStringLiteral("IndirRiba"));
            m_indirizzi.reset();
            // The database check comes after the print is opened, so a missing database goes
            // through the catch and the job is still closed below.
            if (!m_amb.db)
                throw ErroreTelvar(
                    3420, QStringLiteral("Database dell'azienda non aperto"), QStringLiteral("StDistinta"));
            LeggiDatiRiBa();
            m_lettiAvanzamento = 0;
            // Each copy rereads the rows, so the progress total is the count times the copies;
            // totals-only reads the rows once.
            m_totaleAvanzamento = ContaEffettiPerAvanzamento() * (oiTotDist == 0 ? copie : 1);
            // An empty selection leaves m_iniziata false, which ends as Esito::Vuota with the "no
            // data" message.
            chiave = q.ApriQuery(*m_amb.db, m_amb.connessione, QStringLiteral("Distinta"), ComponiSelect());
            if (!q.NessunaRiga(chiave)) {
                if (oiTotDist == 0)
                    StampaCopie(q, chiave, copie);
                else
                    StampaSoloTotali(q, chiave);
            }
            if (m_amb.messaggi)
                m_amb.messaggi->FineAvanzamento();
        }
    } catch (...) {
        errore = true;
        // A report cut short by an error is not delivered as a file.
        if (ogStampa)
            ogStampa->setInterrompiStampa(1);
        if (m_amb.messaggi)
            m_amb.messaggi->MsgErrore(
                {}, {}, QStringLiteral("(") + m_titolo + QStringLiteral(") Errore durante la stampa  "), QString());
    }
    // End of the job: release the selection, deliver, tell when nothing was found.
    try {
        // Each closing step has its own try, so a failure releasing the query still lets the print
        // be closed and the outcome set.
        if (!chiave.isEmpty())
            q.ChiudiQuery(chiave);
    } catch (...) {
    }
    if (ogStampa) {
        try {
            ogStampa->ChiudiStampa();
        } catch (...) {
            errore = true;
            if (m_amb.messaggi)
                m_amb.messaggi->MsgErrore(
                    {}, {}, QStringLiteral("(") + m_titolo + QStringLiteral(") Errore durante la stampa  "), QString());
        }
        // The component is released at the end of every run; StampaFermata then returns false.
        ogStampa.reset();
    }
    // A cancelled opening is the operator's own choice: no "no data" message for it.
    if (!m_iniziata && !annullata && m_amb.messaggi)
        m_amb.messaggi->msgCom(QStringLiteral("Non ci sono dati nell'intervallo richiesto"));
    // Error wins over cancel, and cancel over empty. An error after some rows were printed still
    // gives Errore.
    m_esito = errore ? Esito::Errore : annullata ? Esito::Annullata : !m_iniziata ? Esito::Vuota : Esito::Stampata;
    obStaAtt = false;
}

// Clears every running total and the open receipt group. Called at the start of the job and of
// each copy.
void StDistinta::AzzeraTotali()
{
    m_totData = m_totCliente = m_totDistinta = m_totDistintaLire = 0;
    m_ricevute = 0;
    m_sommaGruppo = 0;
    m_numGruppo = 0;
    m_docNum.clear();
    m_docData.clear();
}

void StDistinta::AvviaDocumento()
{
    // Styles come from the job's printing state. Callers start the document only once per job.
    ContestoStampa& ctx = JobDistinta::Contesto(m_amb, m_contesto);
    FontStampa font;
    UtilStampe::StiliTesta(ctx, *ogStampa, font);
    UtilStampe::StiliCorpo(ctx, *ogStampa, font);
    ogStampa->IniziaDocumento();
}

void StDistinta::StampaCopie(Query& q, const QString& k, int copie)
{
    // Each copy rereads the same query from the first row with its own totals and page numbers.
    for (int copia = 1; copia <= copie; ++copia) {
        if (auto* f = ogStampa->FormStampaInCorso()) {
            f->ImpostaTitolo(m_titolo);
            f->MostraEtichettePagina(true);
            f->ImpostaPagina(QStringLiteral("000"));
        }
        // Copies after the first start on a new page, and a stop there ends the job.
        if (copia > 1) {
            ogStampa->NuovaPagina();
            if (StampaFermata())
                return;
            ogStampa->setPosY(ogStampa->MargineAlt());
        }
        m_iniziata = false;
        m_primaRiga = true;
        AzzeraTotali();
        m_pagina = 0;
        q.PrimaRiga(k);
        RigaDistinta cur, prev;
        while (!q.FineQuery(k) && !ogStampa->StampaInterrotta()) {
            if (!m_iniziata) {
                // The styles and the document are set up once; later copies only restart the pages.
                if (!ogStampa->DocumentoIniziato())
                    AvviaDocumento();
                if (StampaFermata())
                    return;
                ImpostaColonne();
                m_iniziata = true;
            }
            // prev already holds the row before (set at the end of the previous round).
            LeggiRiga(q, k, cur);
            LeggiIndSped(cur);
            // The first row of a copy prints the header from this row's batch and sets prev to it,
            // so the GestisciRotture below finds no break.
            if (m_primaRiga) {
                ogStampa->setPosY(ogStampa->MargineAlt());
                PreparaTitoli(cur);
                m_pagina = 1;
                StampaTesta();
                StampaTitolo2();
                TitoliColonne();
                prev = cur;
                m_primaRiga = false;
            }
            // Breaks are handled before the row is printed, so the closed receipt and the totals
            // belong to the rows before it.
            GestisciRotture(cur, prev, 0);
            if (StampaFermata())
                break;
            bool rotta = false;
            // Room for four lines is asked for each bill. A new page reprints the header, bank
            // line and column titles.
            CtrRiga(4, true, rotta);
            if (StampaFermata())
                break;
            StampaEffetto(cur);
            prev = cur;
            Avanza();
            q.RigaSuccessiva(k);
        }
        // A final call with an empty row closes the last receipt and prints the last batch total;
        // finale 1 keeps it from opening a new page.
        if (m_iniziata && !StampaFermata())
            GestisciRotture(RigaDistinta {}, cur, 1);
        // An interrupted job prints no further copies.
        if (StampaFermata() || ogStampa->InterrompiStampa() != 0)
            return;
    }
}

// Reads every selected row and prints only the grand total of the Euro amounts, on one page with
// the standard header. No batch breaks, receipts or bill lines are made.
void StDistinta::StampaSoloTotali(Query& q, const QString& k)
{
    if (auto* f = ogStampa->FormStampaInCorso()) {
        f->ImpostaTitolo(m_titolo);
        f->MostraEtichettePagina(true);
        f->ImpostaPagina(QStringLiteral("000"));
    }
    if (!m_iniziata) {
        AvviaDocumento();
        if (StampaFermata())
            return;
        ImpostaColonne();
        m_iniziata = true;
    }
    ogStampa->setPosY(ogStampa->MargineAlt());
    m_pagina = 1;
    UtilStampe::StampaTesta(JobDistinta::Contesto(m_amb, m_contesto), *ogStampa, QStringLiteral("Stampa Distinta"), 1,
        {}, false, {}, {}, {}, true, 0);
    qint64 somma = 0;
    q.PrimaRiga(k);
    RigaDistinta r;
    while (!q.FineQuery(k) && !ogStampa->StampaInterrotta()) {
        LeggiRiga(q, k, r);
        // Each bill's Euro amount is added as printed units, so the total matches the sum of the
        // printed amounts.
        somma += UnitaEuro(r.ImportoScadEuro);
        Avanza();
        q.RigaSuccessiva(k);
    }
    ogStampa->Stile(QStringLiteral("CorpoLab"));
    ogStampa->Allineamento(QStringLiteral("S"));
    ogStampa->StampaCampo(m_col[cTotLab], QStringLiteral("Totale distinte:"), true, false, {}, {});
    ogStampa->Allineamento(QStringLiteral("D"));
    ogStampa->StampaCampo(m_col[cTotImp], FmtUnita(somma), true, false, {}, {});
    ogStampa->NuovaRiga();
    ogStampa->NuovaRiga();
}

void StDistinta::PreparaTitoli(const RigaDistinta& r)
{
    // The title uses the row's batch number and date, already formatted as text by LeggiRiga.
    m_titolo = QStringLiteral("Distinta Effetti Nr. ") + r.NumDist + QStringLiteral(" del ") + r.DataDist;
    m_lineaBanca = r.DesBanPres;
    // Each bank part is added only when present, with two spaces before its label.
    if (!r.AbiBanPres.isEmpty())
        m_lineaBanca += QStringLiteral("  ABI: ") + r.AbiBanPres;
    if (!r.CABBanPres.isEmpty())
        m_lineaBanca += QStringLiteral("  CAB: ") + r.CABBanPres;
    if (!r.CCorrenteBanPres.isEmpty())
        m_lineaBanca += QStringLiteral("  C/C: ") + r.CCorrenteBanPres;
}

void StDistinta::StampaTesta()
{
    // The header carries the company tax code from LeggiDatiRiBa and the running page number.
    UtilStampe::StampaTesta(JobDistinta::Contesto(m_amb, m_contesto), *ogStampa, m_titolo, m_pagina, {}, true,
        m_codFiscDitta, {}, {}, true, 0);
}

void StDistinta::ImpostaColonne()
{
    Stampa& s = *ogStampa;
    s.Stile(QStringLiteral("CorpoCampo"));
    s.AzzeraColonne();
    // The sample date and amount texts only set column widths, as do the runs of zeros and M
    // characters.
    const QString data = QStringLiteral("28/12/2988   ");
    const QString importo = QStringLiteral("999.999.999   ");
    m_col[cNumEff] = s.AggiungiColonna(QString(10, QLatin1Char('0')), 10, QStringLiteral("P"), {});
    m_col[cScad] = s.AggiungiColonna(data, 15, {}, {});
    // Amounts keep the whole sample (14 characters): the component cuts a field to its length,
    // and 1.000.000,00 would lose its last digit in 11.
    m_col[cImporto] = s.AggiungiColonna(importo, kLunghezzaImporto, {}, {});
    m_col[cDebitore] = s.AggiungiColonna(QString(30, QLatin1Char('M')), 30, {}, {});
    m_col[cTipoPag] = s.AggiungiColonna(QString(6, QLatin1Char('M')), 8, {}, {});
    m_col[cNumDoc] = s.AggiungiColonna(QString(9, QLatin1Char('0')), 9, {}, {});
    m_col[cDataDoc] = s.AggiungiColonna(data, 15, {}, {});
    m_col[cBanca] = s.AggiungiColonna(QString(30, QLatin1Char('M')), 30, {}, {});
    m_col[cAbi] = s.AggiungiColonna(QString(5, QLatin1Char('M')), 5, {}, {});
    m_col[cCab] = s.AggiungiColonna(QString(5, QLatin1Char('M')), 5, {}, QStringLiteral("U"));
    m_col[cTotLab] = s.AggiungiColonna(QString(9, QLatin1Char('0')), 26, QStringLiteral("P"), {});
    // The total label ends where the due-date column ends and the total amount where the bill
    // amount ends, so totals line up under the amounts.
    s.setFineColonna(m_col[cTotLab], s.FineColonna(m_col[cScad]));
    m_col[cTotImp] = s.AggiungiColonna(importo, kLunghezzaImporto, {}, QStringLiteral("U"));
    s.setFineColonna(m_col[cTotImp], s.FineColonna(m_col[cImporto]));
}

void StDistinta::TitoliColonne()
{
    Stampa& s = *ogStampa;
    s.setPosY(s.PosY() + 2);
    s.Stile(QStringLiteral("CorpoLab"));
    // Each title uses the column and alignment of its field in StampaRigaEffetto.
    const struct {
        int col;
        const char* all;
        const char* testo;
    } titoli[] = { { cNumEff, "D", "Nr.Effetto" }, { cScad, "C", "Dt.Scad." }, { cImporto, "D", "Importo" },
        { cDebitore, "S", "Debitore" }, { cTipoPag, "S", "Tipo Pag" }, { cNumDoc, "D", "Nr.Doc." },
        { cDataDoc, "C", "Dt.Doc." }, { cBanca, "S", "Banca d'appoggio" }, { cAbi, "S", "ABI" }, { cCab, "S", "CAB" } };
    for (const auto& t : titoli) {
        s.Allineamento(QString::fromLatin1(t.all));
        s.StampaCampo(m_col[t.col], QString::fromUtf8(t.testo), true, false, {}, {});
    }
    s.NuovaRiga();
    s.Linea(0, 1, 0);
    // Keep the first line of bills clear of the rule.
    s.setPosY(s.PosY() + 1);
}

void StDistinta::StampaTitolo2()
{
    Stampa& s = *ogStampa;
    s.Stile(QStringLiteral("TestaTitolo"));
    s.LimiteSin(0);
    s.LimiteDes(0);
    s.Allineamento(QStringLiteral("C"));
    s.Stile(QStringLiteral("CorpoLab"));
    // Centred on the fixed-width line when it fits; whole when it does not (an account is never cut).
    const int colonne = ogOpzSta ? ogOpzSta->FisColonne : 0;
    // With 80 columns, a 60-character bank line is centred over 80, while a 90-character one is
    // passed with 0 and printed whole.
    s.StampaTesto(m_lineaBanca.size() <= colonne ? colonne : 0, m_lineaBanca, true);
    s.NuovaRiga();
    s.NuovaRiga();
}

// For callers that do not need to know whether a page was broken.
void StDistinta::CtrRiga(qint16 righe, bool conTitoli)
{
    bool rotta = false;
    CtrRiga(righe, conTitoli, rotta);
}

void StDistinta::CtrRiga(qint16 righe, bool conTitoli, bool& paginaRotta)
{
    Stampa& s = *ogStampa;
    bool nonCi = false;
    s.ControllaSpazio(righe, {}, 0, nonCi);
    // nonCi set means the requested lines do not fit on the current page.
    if (!nonCi)
        return;
    // paginaRotta is only ever set here, never cleared, so callers start it false.
    paginaRotta = true;
    // A new page reprints the header, bank line and, on request, the column titles. A stop right
    // after the page break skips them and leaves m_pagina unchanged.
    s.NuovaPagina();
    if (s.StampaFermata())
        return;
    s.setPosY(s.MargineAlt());
    ++m_pagina;
    StampaTesta();
    StampaTitolo2();
    if (conTitoli)
        TitoliColonne();
}

void StDistinta::StampaRigaEffetto(
    const RigaDistinta& r, const QString& importo, const QString& numDoc, const QString& dataDoc)
{
    Stampa& s = *ogStampa;
    s.Stile(QStringLiteral("CorpoCampo"));
    s.Allineamento(QStringLiteral("D"));
    s.StampaCampo(m_col[cNumEff], qlonglong(r.NumEffetto), true, false, {}, {});
    s.Allineamento(QStringLiteral("C"));
    s.StampaCampo(m_col[cScad], r.DataScad, true, false, {}, {});
    s.Allineamento(QStringLiteral("D"));
    s.StampaCampo(m_col[cImporto], importo, true, false, {}, {});
    s.Allineamento(QStringLiteral("S"));
    s.StampaCampo(m_col[cDebitore], r.Descrizione, true, false, {}, {});
    s.StampaCampo(m_col[cTipoPag], r.DescBreve, true, false, {}, {});
    // An empty document number leaves its column blank.
    if (!numDoc.trimmed().isEmpty()) {
        s.Allineamento(QStringLiteral("D"));
        s.StampaCampo(m_col[cNumDoc], numDoc, true, false, {}, {});
    }
    s.Allineamento(QStringLiteral("C"));
    s.StampaCampo(m_col[cDataDoc], dataDoc, true, false, {}, {});
    s.Allineamento(QStringLiteral("S"));
    s.StampaCampo(m_col[cBanca], r.BancaDescr, true, false, {}, {});
    s.StampaCampo(m_col[cAbi], r.ABI, true, false, {}, {});
    s.StampaCampo(m_col[cCab], r.CAB, true, false, {}, {});
    s.NuovaRiga();
}

// One document of the open group in its columns (number right, date centred), no line end.
void StDistinta::StampaDocumento(int i)
{
    Stampa& s = *ogStampa;
    // value(i) gives empty text past the end of the lists, so a missing document prints blank.
    if (!m_docNum.value(i).trimmed().isEmpty()) {
        s.Allineamento(QStringLiteral("D"));
        s.StampaCampo(m_col[cNumDoc], m_docNum.value(i), true, false, {}, {});
    }
    s.Allineamento(QStringLiteral("C"));
    s.StampaCampo(m_col[cDataDoc], m_docData.value(i), true, false, {}, {});
}

void StDistinta::StampaIndirizzo(const RigaDistinta& r, int riga)
{
    Stampa& s = *ogStampa;
    s.Allineamento(QStringLiteral("S"));
    if (riga == 1) {
        s.StampaCampo(m_col[cDebitore], r.Indirizzo, true, false, {}, {});
        s.StampaCampo(m_col[cBanca], r.IndirBanca, true, false, {}, {});
    } else {
        s.StampaCampo(
            m_col[cDebitore], r.CAP + QLatin1Char(' ') + r.Localita + QLatin1Char(' ') + r.Pr, true, false, {}, {});
        s.StampaCampo(m_col[cBanca], r.LocalBanca, true, false, {}, {});
    }
}

// The whole text between two edges: a public body's IBAN, CUP and CIG must reach its offices
// uncut. It wraps, between two of its parts, only when it really does not fit.
void StDistinta::StampaTestoIntero(const QString& t, double sinistra, double destra)
{
    Stampa& s = *ogStampa;
    const double spazio = destra - sinistra;
    QString resto = t;
    // Only text wider than the space is split, and only at a " (" whose left part fits; the last
    // such point wins. "(Iban: ...) (CUP: ...) (CIG: ...)" that fits up to the CIG part is cut
    // before " (CIG".
    if (s.LarghezzaTesto(t) > spazio) {
        qsizetype taglio = -1;
        // The search starts past position 0, so a " (" at the very start is never a cut point.
        for (qsizetype i = t.indexOf(QStringLiteral(" (")); i > 0; i = t.indexOf(QStringLiteral(" ("), i + 1)) {
            if (s.LarghezzaTesto(t.left(i)) > spazio)
                break;
            taglio = i;
        }
        if (taglio > 0) {
            s.LimiteSin(sinistra);
            s.LimiteDes(destra);
            s.StampaTesto(0, t.left(taglio), true);
            s.NuovaRiga();
            // The second part may need a new page. The body style and alignment are set again
            // after CtrRiga because the reprinted titles change them.
            CtrRiga(1, true);
            s.Stile(QStringLiteral("CorpoCampo"));
            s.Allineamento(QStringLiteral("S"));
            // mid(taglio + 1) drops the space, so the second line starts with the parenthesis.
            resto = t.mid(taglio + 1);
        }
    }
    s.LimiteSin(sinistra);
    s.LimiteDes(destra);
    s.StampaTesto(0, resto, true);
    // Limits are reset so later fields print in their own columns.
    s.LimiteSin(0);
    s.LimiteDes(0);
}

void StDistinta::StampaEffetto(const RigaDistinta& r)
{
    Stampa& s = *ogStampa;
    // Only a receipt of its own ("N") is printed here. An "S" row is collected into the open
    // group, which ChiudiGruppo prints.
    if (Uguale(r.RagRB, QStringLiteral("N"))) {
        StampaRigaEffetto(r, Fmt(r.ImportoScadEuro, DecimaliEuro()), r.NumDoc, r.DataDoc);
        // The tax-code line appears only when the customer has a VAT number or tax code; the IBAN,
        // CUP and CIG ride on that same line.
        if (!r.PartIva.trimmed().isEmpty() || !r.CodFisc.trimmed().isEmpty()) {
            s.Allineamento(QStringLiteral("S"));
            s.StampaCampo(m_col[cDebitore], TestoCodFisc(r), true, false, {}, {});
            // With CUP/CIG on, IBAN, CUP and CIG run from the document-number column to the right
            // edge, wrapping if needed.
            if (obStaCUPCIG) {
                QString t;
                t = Accoda(t, QStringLiteral("Iban"), r.Iban);
                t = Accoda(t, QStringLiteral("CUP"), r.CUP);
                t = Accoda(t, QStringLiteral("CIG"), r.CIG);
                StampaTestoIntero(t, s.InizioColonna(m_col[cNumDoc]), s.FineColonna(m_col[cCab]));
            } else if (!r.Iban.trimmed().isEmpty()) {
                // From the bank column to the right edge: the whole IBAN does not fit in 30 characters.
                s.LimiteSin(s.InizioColonna(m_col[cBanca]));
                s.LimiteDes(s.FineColonna(m_col[cCab]));
                s.StampaTesto(0, QStringLiteral("(Iban: ") + r.Iban + QLatin1Char(')'), true);
                s.LimiteSin(0);
                s.LimiteDes(0);
            }
            s.NuovaRiga();
        }
        if (oiStaIndirizzo == 1) {
            CtrRiga(4, true);
            s.Stile(QStringLiteral("CorpoCampo"));
            StampaIndirizzo(r, 1);
            s.NuovaRiga();
            StampaIndirizzo(r, 2);
            s.NuovaRiga();
        }
    } else {
        // The receipt is printed in Euro like a single bill (a group in lire would show lire).
        m_sommaGruppo += UnitaEuro(r.ImportoScadEuro);
        // Documents are kept in reading order so ChiudiGruppo can list them after the receipt
        // line.
        m_numGruppo += 1;
        m_docNum << r.NumDoc;
        m_docData << r.DataDoc;
    }
    // A merged group counts once, when ChiudiGruppo closes it.
    if (Uguale(r.RagRB, QStringLiteral("N")))
        ++m_ricevute;
    // Lire are kept apart and converted once at the batch total: a batch mixing currencies
    // must not add lire to Euro.
    if (r.Moneta.compare(m_amb.codiceLira, Qt::CaseInsensitive) == 0)
        m_totDistintaLire += Gen::ImportoInUnita(r.ImportoScad, 0);
    else
        m_totDistinta += UnitaEuro(r.ImportoScad);
    // Subtotals use the Euro amount. The date subtotal is kept only when the order is by due date.
    if (oiStaTotali == 1) {
        const qint64 euro = UnitaEuro(r.ImportoScadEuro);
        m_totCliente += euro;
        if (oiOrdin == 0)
            m_totData += euro;
    }
}

// Same customer means the same Tipo, group, mastro and account, ignoring case; the name is not
// compared.
bool StDistinta::StessoCliente(const RigaDistinta& a, const RigaDistinta& b)
{
    return a.Tipo == b.Tipo && Uguale(a.GruppoScad, b.GruppoScad) && Uguale(a.MastroScad, b.MastroScad)
        && Uguale(a.ContoScad, b.ContoScad);
}

// A receipt is one customer's bills of one bank and due date, within one batch: the batch
// is printed and totalled on its own pages, so its receipts cannot run on into the next.
bool StDistinta::StessoGruppo(const RigaDistinta& cur, const RigaDistinta& prev) const
{
    // A group that has reached ten bills closes unless obRottDopo10 is set. With it false, the
    // eleventh bill of the same customer, bank and due date starts a new receipt.
    return (m_numGruppo != 10 || obRottDopo10) && Uguale(cur.RagRB, prev.RagRB) && Uguale(cur.BancaCF, prev.BancaCF)
        && Uguale(cur.DataScad, prev.DataScad) && StessoCliente(cur, prev) && Uguale(cur.NumDist, prev.NumDist)
        && Uguale(cur.DataDist, prev.DataDist);
}

void StDistinta::ChiudiGruppo(const RigaDistinta& cur, const RigaDistinta& prev)
{
    // Nothing is closed when the previous row was not a merging one, no bill is collected, or the
    // current row continues the group.
    if (!Uguale(prev.RagRB, QStringLiteral("S")) || m_numGruppo == 0 || StessoGruppo(cur, prev))
        return;
    Stampa& s = *ogStampa;
    const int n = int(m_numGruppo);
    CtrRiga(4, true);
    // The receipt line shows the group's summed Euro units with the first document's number and
    // date.
    StampaRigaEffetto(prev, FmtUnita(m_sommaGruppo), m_docNum.value(0), m_docData.value(0));

    CtrRiga(4, true);
    s.Stile(QStringLiteral("CorpoCampo"));
    if (!prev.PartIva.trimmed().isEmpty() || !prev.CodFisc.trimmed().isEmpty()) {
        s.Allineamento(QStringLiteral("S"));
        s.StampaCampo(m_col[cDebitore], TestoCodFisc(prev), true, false, {}, {});
        // Document index 1 goes on the tax-code line and indexes 2 and 3 on the address lines, or
        // on lines of their own without addresses. Index 4 onward each get a line.
        if (n > 1)
            StampaDocumento(1);
        if (obStaCUPCIG) {
            QString t;
            t = Accoda(t, QStringLiteral("CUP"), prev.CUP);
            t = Accoda(t, QStringLiteral("CIG"), prev.CIG);
            s.LimiteSin(s.InizioColonna(m_col[cBanca]));
            s.LimiteDes(s.FineColonna(m_col[cCab]));
            s.Allineamento(QStringLiteral("S"));
            s.StampaTesto(70, t, true);
            s.LimiteSin(0);
            s.LimiteDes(0);
        }
        s.NuovaRiga();
    } else if (n > 1) {
        StampaDocumento(1);
        s.NuovaRiga();
    }

    CtrRiga(4, true);
    s.Stile(QStringLiteral("CorpoCampo"));
    if (oiStaIndirizzo == 1) {
        StampaIndirizzo(prev, 1);
        if (n > 2)
            StampaDocumento(2);
        s.NuovaRiga();
        CtrRiga(4, true);
        s.Stile(QStringLiteral("CorpoCampo"));
        StampaIndirizzo(prev, 2);
        if (n > 3)
            StampaDocumento(3);
        s.NuovaRiga();
    } else {
        if (n > 2) {
            StampaDocumento(2);
            s.NuovaRiga();
        }
        CtrRiga(4, true);
        s.Stile(QStringLiteral("CorpoCampo"));
        if (n > 3) {
            StampaDocumento(3);
            s.NuovaRiga();
        }
    }
    for (int i = 5; i <= n; ++i) {
        CtrRiga(4, true);
        s.Stile(QStringLiteral("CorpoCampo"));
        StampaDocumento(i - 1);
        s.NuovaRiga();
    }
    // The group counts as one receipt, and its state is cleared for the next group.
    ++m_ricevute;
    m_sommaGruppo = 0;
    m_numGruppo = 0;
    m_docNum.clear();
    m_docData.clear();
}

void StDistinta::GestisciRotture(const RigaDistinta& cur, const RigaDistinta& prev, int finale)
{
    // A batch change is any change of batch number or date, compared as text.
    const bool cambioDistinta = !Uguale(cur.NumDist, prev.NumDist) || !Uguale(cur.DataDist, prev.DataDist);
    if (cambioDistinta) {
        // On a batch change the order is fixed: close the receipt, print the customer and date
        // subtotals, then the batch total, which opens the next batch's page.
        ChiudiGruppo(cur, prev);
        if (oiStaTotali == 1) {
            CtrRiga(4, true);
            TotaleCliente();
            if (oiOrdin == 0) {
                CtrRiga(4, true);
                TotaleData(prev);
            }
        }
        bool rotta = false;
        CtrRiga(4, true, rotta);
        // rotta tells TotaleDistinta whether CtrRiga just opened a page, so no rule is drawn at
        // its top.
        TotaleDistinta(cur, finale, rotta);
        return;
    }
    ChiudiGruppo(cur, prev);
    if (oiStaTotali != 1)
        return;
    // By due date, a date change prints both the customer and date subtotals and a customer change
    // only the customer's. By name, only customer changes count.
    if (oiOrdin == 0) {
        if (!Uguale(cur.DataScad, prev.DataScad)) {
            CtrRiga(4, true);
            TotaleCliente();
            CtrRiga(4, true);
            TotaleData(prev);
        } else if (!StessoCliente(cur, prev)) {
            CtrRiga(4, true);
            TotaleCliente();
        }
    } else if (!StessoCliente(cur, prev)) {
        CtrRiga(4, true);
        TotaleCliente();
    }
}

void StDistinta::StampaTotale(const QString& etichetta, const QString& importo)
{
    Stampa& s = *ogStampa;
    s.Stile(QStringLiteral("CorpoLab"));
    s.Allineamento(QStringLiteral("S"));
    s.StampaCampo(m_col[cTotLab], etichetta, true, false, {}, {});
    // A null amount prints the label alone; TotaleDistinta passes one when both batch totals are
    // zero.
    if (!importo.isNull()) {
        s.Allineamento(QStringLiteral("D"));
        s.StampaCampo(m_col[cTotImp], importo, true, false, {}, {});
    }
    s.NuovaRiga();
}

void StDistinta::TotaleCliente()
{
    StampaTotale(QStringLiteral("Totale Cliente"), FmtUnita(m_totCliente));
    m_totCliente = 0;
}

void StDistinta::TotaleData(const RigaDistinta& prev)
{
    StampaTotale(QStringLiteral("Totale ") + prev.DataScad, FmtUnita(m_totData));
    // An extra blank line follows each date total.
    ogStampa->NuovaRiga();
    m_totData = 0;
}

void StDistinta::TotaleDistinta(const RigaDistinta& cur, int finale, bool paginaRotta)
{
    Stampa& s = *ogStampa;
    // Without a fresh page a rule separates the bills from the total.
    if (!paginaRotta)
        s.Linea(2, 1, 2);
    QString importo;
    // Lire units are converted once with LireInEuro and added to the Euro units. At the default
    // rate, 1936270 lire and 50000 units (500,00) give 1.500,00.
    if (m_totDistinta != 0 || m_totDistintaLire != 0) {
        const qint64 lire = m_totDistintaLire != 0 ? UnitaEuro(m_amb.LireInEuro(double(m_totDistintaLire))) : 0;
        importo = FmtUnita(m_totDistinta + lire);
    }
    // The currency marks move on: the batch's other currency becomes the first for the next batch.
    m_monetaPrima = m_monetaAltra;
    StampaTotale(QStringLiteral("Totale Euro"), importo);
    // Receipts are counted, not bills, so a merged group counts once.
    StampaTotale(QStringLiteral("Nr.Effetti"), QString::number(m_ricevute));
    s.Linea(2, 1, 2);
    m_totDistinta = 0;
    m_totDistintaLire = 0;
    m_ricevute = 0;
    // The last call (finale 1) opens no page. Otherwise the next batch starts on a new page with
    // titles taken from cur.
    if (finale != 0)
        return;
    PreparaTitoli(cur);
    s.NuovaPagina();
    if (s.StampaFermata())
        return;
    s.setPosY(s.MargineAlt());
    ++m_pagina;
    StampaTesta();
    StampaTitolo2();
    TitoliColonne();
}
