// The record layout listing ("Stampa Tracciato"): every record of the batch's bank file,
// each under its caption and a column ruler, "ERRORE" beside the records that fail their check.
#include "StRiBa.h"

#include "ContestoStampa.h"
#include "ErroreTelvar.h"
#include "FinestraStampaInCorso.h"
#include "Gen.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "Query.h"
#include "Stampa.h"
#include "StampaAttiva.h"
#include "UtilStampe.h"

namespace {

const QString TitoloRiBa = QStringLiteral("Ricevute Bancarie");

// Twelve groups of nine full stops and a digit: digit k stands over position 10k.
QString Righello()
{
    QString r;
    for (int k = 1; k <= 12; ++k)
        r += QString(9, QLatin1Char('.')) + QString::number(k % 10);
    return r;
}

struct FineTracciato { };

} // namespace

qint16 StRiBa::oiStaAtt() const { return ValoreStampaAttiva(); }

void StRiBa::setOiStaAtt(qint16 v) { ImpostaValoreStampaAttiva(v); }

bool StRiBa::TracciatoFermato() const { return ogStampa && ogStampa->StampaFermata(); }

ContestoStampa& StRiBa::ContestoTracciato()
{
    if (m_amb.stampa)
        return *m_amb.stampa;
    if (!m_contestoProprio) {
        m_contestoProprio = std::make_shared<ContestoStampa>();
        m_contestoProprio->messaggi = m_amb.messaggi;
        m_contestoProprio->prefissoLavoro = Gen::PrefissoLavoro();
    }
    return *m_contestoProprio;
}

void StRiBa::ImpostaTracciato()
{
    ogStampa->Stile(QStringLiteral("LarghezzaFissa"));
    ogStampa->AzzeraColonne();
    m_col1 = qint16(ogStampa->AggiungiColonna(QString(110, QLatin1Char('0')), 120, QStringLiteral("P")));
    m_col2 = qint16(ogStampa->AggiungiColonna(QString(12, QLatin1Char('M')), 11, {}, QStringLiteral("U")));
}

void StRiBa::TestaTracciato()
{
    UtilStampe::StampaTesta(ContestoTracciato(), *ogStampa, osTitoloTracciato, m_paginaTracciato);
    // A little air between the page header and the first block.
    ogStampa->setPosY(ogStampa->PosY() + 2);
}

void StRiBa::CtrRiga(qint16 piNumRig, bool, bool& pbSaltato)
{
    bool nonCi = false;
    ogStampa->ControllaSpazio(piNumRig, {}, 0, nonCi);
    if (!nonCi)
        return;
    pbSaltato = true;
    ogStampa->NuovaPagina();
    if (ogStampa->StampaFermata())
        return;
    ogStampa->setPosY(ogStampa->MargineAlt());
    // The 16-bit page counter of the listing: past 32767 the job fails rather than wrapping.
    if (m_paginaTracciato == 32767)
        throw ErroreTelvar(6, QStringLiteral("Overflow"), QStringLiteral("StRiBa"));
    ++m_paginaTracciato;
    TestaTracciato();
}

// The listing branch of the record writers: one block of caption, ruler, record and a blank line.
void StRiBa::StampaRecordTracciato(const QString& testo, bool segnalato)
{
    if (!ogStampa || ogStampa->StampaFermata())
        return;
    const QString tipo = testo.mid(1, 2);
    const bool testa = tipo == QLatin1String("IB") || tipo == QLatin1String("IR");
    const bool coda = tipo == QLatin1String("EF");
    const bool dataNulla = otDataCrea == QDate(100, 1, 1);
    QString didascalia;
    if (testa) {
        didascalia = QStringLiteral("Record di testa");
        segnalato = testo.mid(8, 5).trimmed().isEmpty() || dataNulla;
    } else if (coda) {
        didascalia = QStringLiteral("Record di coda");
        segnalato = testo.mid(8, 5).trimmed().isEmpty() || dataNulla || m_n == 0 || m_totale == 0;
    } else {
        didascalia = QStringLiteral("Record ") + tipo;
        bool saltato = false;
        CtrRiga(4, true, saltato);
        if (ogStampa->StampaFermata())
            return;
    }
    ogStampa->Stile(QStringLiteral("LarghezzaFissa"));
    ogStampa->Allineamento(QStringLiteral("F"));
    ogStampa->StampaCampo(m_col1, didascalia, true, false, {}, {});
    ogStampa->NuovaRiga();
    ogStampa->StampaCampo(m_col1, m_righello, true, false, {}, {});
    ogStampa->NuovaRiga();
    ogStampa->StampaCampo(m_col1, testo, true, false, {}, {});
    if (segnalato)
        ogStampa->StampaCampo(m_col2, QStringLiteral("ERRORE"), true, false, {}, {});
    ogStampa->NuovaRiga();
    ogStampa->NuovaRiga();
    // The trailer counts the records as the file would.
    ++m_record;
}

void StRiBa::AvviaStampa()
{
    obStaAtt = true;
    osTitoloTracciato = TitoloTracciato();
    m_esitoTracciato = EsitoTracciato::Nessuno;

    Query q;
    QString k;
    bool annulla = false;
    bool fallita = false;
    try {
        ContestoStampa& ctx = ContestoTracciato();
        ApriLavoroTracciato(ctx, annulla);
        if (!annulla)
            StampaEffettiTracciato(ctx, q, k);
    } catch (const FineTracciato&) {
        fallita = true;
        // A record writer stopped the run after reporting its error, which may be the data's or the
        // output's (a page that could not be written under it): that message named it. A listing
        // cut short is not delivered: an earlier file of that name stays as it was.
        if (ogStampa)
            ogStampa->setInterrompiStampa(1);
        if (m_amb.messaggi)
            m_amb.messaggi->MsgErrfrm(QStringLiteral("Stampa interrotta per l'errore segnalato"), 0L,
                Prefisso(QStringLiteral("Errore durante la stampa  ")));
    } catch (...) {
        fallita = true;
        // A report cut short by an error is not delivered as a file.
        if (ogStampa)
            ogStampa->setInterrompiStampa(1);
        if (m_amb.messaggi)
            m_amb.messaggi->MsgErrfrm({}, {}, Prefisso(QStringLiteral("Errore durante la stampa  ")));
    }
    ChiudiLavoroTracciato(q, k, fallita);
    if (fallita)
        m_esitoTracciato = EsitoTracciato::Fallito;
    else if (annulla)
        m_esitoTracciato = EsitoTracciato::Annullato;
    else if (!m_tracciatoIniziato)
        m_esitoTracciato = EsitoTracciato::Vuoto;
    else
        m_esitoTracciato = EsitoTracciato::Stampato;
    if (!m_tracciatoIniziato && !fallita && !annulla && m_amb.messaggi)
        m_amb.messaggi->msgCom(
            QStringLiteral("Non ci sono dati nell'intervallo richiesto"), QStringLiteral("&Ok"), {}, {}, TitoloRiBa);
    obStaAtt = false;
}

QString StRiBa::TitoloTracciato() const
{
    const QString data = otDataCrea.toString(QStringLiteral("dd/MM/yyyy"));
    if (Gen::ConvertiNumero(osTipoFile) == 1)
        return QStringLiteral("Ric. Ban. Supporto Magnetico del ") + data;
    if (obSepa)
        return QStringLiteral("RID - Da regolare su canale SEPA - Supp.Magnetico del ") + data;
    return QStringLiteral("RID - Supporto Magnetico del ") + data;
}

void StRiBa::FinestraTracciato()
{
    if (FinestraStampaInCorso* f = ogStampa->FormStampaInCorso()) {
        f->ImpostaTitolo(osTitoloTracciato);
        f->MostraEtichettePagina(true);
        f->ImpostaPagina(QStringLiteral("000"));
        f->ImpostaStampa(ogStampa.get());
    }
}

// A record writer that has reported an error stops the listing.
void StRiBa::FermaTracciatoSeSegnalato() const
{
    if (m_stop)
        throw FineTracciato {};
}

// The job, its options and its progress window; annulla when the operator cancels the opening.
void StRiBa::ApriLavoroTracciato(ContestoStampa& ctx, bool& annulla)
{
    const QString sezione = ogOpzSta ? ogOpzSta->SezioneIni : QString();
    ogStampa = std::make_shared<Stampa>();
    UtilStampe::PreparaStampa(ctx, *ogStampa);
    ogStampa->setProprietario([this](qint16 v) { setOiStaAtt(v); });
    ogStampa->setOpzioniStampa(ogOpzSta);
    UtilStampe::IniParamStampa(ctx, sezione, *ogStampa);
    if (!m_filePdfTracciato.isEmpty())
        ogStampa->setFilePdf(m_filePdfTracciato);
    ogStampa->ImpostaParametro(QStringLiteral("TitoloLavoro"), 12, osTitoloTracciato);
    ogStampa->setInterrompiStampa(0);
    FinestraTracciato();
    ogStampa->ApriStampa(2, annulla);
    if (annulla)
        return;
    if (FinestraStampaInCorso* f = ogStampa->FormStampaInCorso())
        f->Mostra();
    ogStampa->setScalaMisura(6);
    setOiStaAtt(1);

    m_tracciatoIniziato = false;
    m_primaRigaTracciato = true;
    // The run state of the export, reset in the same way.
    AzzeraCorsa();
    m_paginaTracciato = 0;
    m_righello = Righello();
}

// Every receivable of the batch, as the export writes it, and the closing records. k: the key of
// the selection opened, closed by the caller whatever happens.
void StRiBa::StampaEffettiTracciato(ContestoStampa& ctx, Query& q, QString& k)
{
    LeggiDatiRiBa();
    const qint64 totale = ContaEffettiPerAvanzamento();
    qint64 letti = 0;
    k = q.ApriQuery(*m_amb.db, m_amb.connessione, {}, PreparaSelectRiBa());
    if (q.NessunaRiga(k))
        return;
    FinestraTracciato();
    q.PrimaRiga(k);
    Effetto corr, prec;
    FontStampa font;
    while (!q.FineQuery(k) && !ogStampa->StampaInterrotta()) {
        if (!m_tracciatoIniziato) {
            UtilStampe::StiliTesta(ctx, *ogStampa, font);
            UtilStampe::StiliCorpo(ctx, *ogStampa, font);
            ogStampa->IniziaDocumento();
            if (ogStampa->StampaFermata())
                throw FineTracciato {};
            ImpostaTracciato();
            m_tracciatoIniziato = true;
        }
        prec = corr;
        corr = LeggiEffetto(q, k);
        if (m_primaRigaTracciato) {
            ogStampa->setPosY(ogStampa->MargineAlt());
            m_paginaTracciato = 1;
            TestaTracciato();
            prec = corr;
            m_primaRigaTracciato = false;
            ScriviTesta(corr);
            FermaTracciatoSeSegnalato();
        }
        ControllaRottura(corr, prec);
        FermaTracciatoSeSegnalato();
        if (ogStampa->StampaFermata())
            break;
        bool saltato = false;
        CtrRiga(4, true, saltato);
        if (ogStampa->StampaFermata())
            break;
        AccumulaEffetto(corr);
        FermaTracciatoSeSegnalato();
        if (ogStampa->StampaFermata())
            break;
        prec = corr;
        ++letti;
        m_amb.messaggi->Avanzamento(QStringLiteral("Stampa tracciato"), letti, QStringLiteral("effetti"),
            PercentualeAvanzamento(letti, totale));
        q.RigaSuccessiva(k);
    }
    m_amb.messaggi->FineAvanzamento();
    if (m_tracciatoIniziato && !ogStampa->StampaFermata()) {
        ControllaRottura(Effetto {}, prec);
        FermaTracciatoSeSegnalato();
        ScriviCoda(prec);
        FermaTracciatoSeSegnalato();
    }
}

// End of the job: the pages go out unless the job was stopped or failed.
void StRiBa::ChiudiLavoroTracciato(Query& q, const QString& k, bool& fallita)
{
    try {
        if (!k.isEmpty())
            q.ChiudiQuery(k);
    } catch (...) {
    }
    try {
        if (ogStampa)
            ogStampa->ChiudiStampa();
    } catch (...) {
        if (!fallita && m_amb.messaggi)
            m_amb.messaggi->MsgErrfrm({}, {}, Prefisso(QStringLiteral("Errore durante la stampa  ")));
        fallita = true;
    }
    // The job's PDF ends with the job: a later listing goes to its own destination (a file of its
    // own when it is a PDF again), never into this one.
    m_filePdfTracciato.clear();
    const bool consegnato = ogStampa && !fallita && ogStampa->InterrompiStampa() == 0 && !Stampa::FermataChiesta();
    m_pdfTracciatoScritto = consegnato ? ogStampa->FilePdf() : QString();
    m_pagineTracciato = ogStampa ? ogStampa->UltimaPagina() : 0;
    ogStampa.reset();
}
