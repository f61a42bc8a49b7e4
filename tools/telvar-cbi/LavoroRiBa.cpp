/*
 * Turns the bank-receipt command-line options into the form's request and the worker's run
 * parameters. Leggi copies the raw options; Controlla runs them through
 * DatiFormRiBa::ControllaCampiRiBa and keeps the checked request in m_richiesta, along with numero
 * and rid. Richiesta hands out a copy with the bank file chosen. CercaDistintaRiBa uses numero to
 * find and read the batch, and ImpostaLavoroRiBa passes the request and batch to the worker, so
 * Controlla must run before the other three.
 */
#include "LavoroRiBa.h"

#include "ContestoCbi.h"
#include "Gen.h"
#include "StRiBa.h"

#include <QCommandLineParser>

// An option with an empty value name ({}) is a switch; the others take a value.
std::vector<OpzioneComando> OpzioniRiBa()
{
    return {
        { QStringLiteral("batch"), QStringLiteral("N"),
            QStringLiteral("numero della distinta (la più recente con quel numero fino all'anno di lavoro)") },
        { QStringLiteral("created"), QStringLiteral("GG/MM/AAAA"),
            QStringLiteral("data di creazione del file (predefinita: la data di lavoro)") },
        { QStringLiteral("rid"), {}, QStringLiteral("RID invece di RiBa") },
        { QStringLiteral("sepa"), {}, QStringLiteral("RID a lunghezza fissa da regolare in SEPA") },
        { QStringLiteral("ref"), QStringLiteral("TESTO"), QStringLiteral("RID: codice di riferimento del mittente") },
        { QStringLiteral("sdd"), {}, QStringLiteral("RID come messaggio SEPA Direct Debit XML (CBI)") },
        { QStringLiteral("b2b"), {}, QStringLiteral("SDD: schema B2B invece di CORE") },
    };
}

void ArgomentiRiBa::Leggi(const QCommandLineParser& p)
{
    batch = p.value(QStringLiteral("batch"));
    creata = p.value(QStringLiteral("created"));
    // Kept apart from creata so that "--created" given with an empty value still counts as a date
    // given, not as the working date.
    creataIndicata = p.isSet(QStringLiteral("created"));
    ref = p.value(QStringLiteral("ref"));
    rid = p.isSet(QStringLiteral("rid"));
    sepa = p.isSet(QStringLiteral("sepa"));
    sdd = p.isSet(QStringLiteral("sdd"));
    b2b = p.isSet(QStringLiteral("b2b"));
}

QString ArgomentiRiBa::Controlla(const QDate& dataLavoro, bool creaFile, const QString& out)
{
    using DatiFormRiBa::CampoRiBa;
    DatiFormRiBa::CampiRiBa campi;
    // The working date is used only when --created is absent: a working date of 5 March 2025
    // becomes "05/03/2025".
    campi.dataCrea = creataIndicata ? creata : dataLavoro.toString(QStringLiteral("dd/MM/yyyy"));
    campi.numDistinta = batch;
    campi.creaFile = creaFile;
    // Export and listing exclude each other: without a file to write, the layout is printed.
    campi.stampaTracciato = !creaFile;
    campi.nomeFile = out;
    // An empty out means the file's name is composed from the settings.
    campi.nomeDalleImpostazioni = out.isEmpty();
    campi.rid = rid;
    campi.sepa = sepa;
    campi.sdd = sdd;
    campi.b2b = b2b;
    campi.codRifMitt = ref;
    // Maps each form field to the option that sets it, so the form's messages name the
    // command-line option; Elaborazione has no option and yields an empty string.
    const auto opzione = [](CampoRiBa campo) {
        switch (campo) {
        case CampoRiBa::DataCrea:
            return QStringLiteral("--created GG/MM/AAAA");
        case CampoRiBa::NumDistinta:
            return QStringLiteral("--batch N");
        case CampoRiBa::NomeFile:
            return QStringLiteral("--out");
        case CampoRiBa::Rid:
            return QStringLiteral("--rid");
        case CampoRiBa::Sepa:
            return QStringLiteral("--sepa");
        case CampoRiBa::CodRifMitt:
            return QStringLiteral("--ref");
        case CampoRiBa::Sdd:
            return QStringLiteral("--sdd");
        case CampoRiBa::B2b:
            return QStringLiteral("--b2b");
        case CampoRiBa::Elaborazione:
            break;
        }
        return QString();
    };
    // On failure only the message is returned; m_richiesta, numero and rid keep their previous
    // values.
    if (const auto errore = DatiFormRiBa::ControllaCampiRiBa(campi, m_richiesta, opzione))
        return errore->messaggio;
    // numero and rid are taken back from the checked request rather than from the raw arguments.
    numero = m_richiesta.numDistinta;
    rid = m_richiesta.rid;
    return {};
}

DatiFormRiBa::RichiestaRiBa ArgomentiRiBa::Richiesta(const QString& nomeFile) const
{
    DatiFormRiBa::RichiestaRiBa r = m_richiesta;
    r.nomeFile = nomeFile;
    // An empty name means the listing alone, so creaFile follows the name given here, not the
    // value set in Controlla.
    r.creaFile = !nomeFile.isEmpty();
    return r;
}

std::optional<DatiFormRiBa::DistintaTrovata> CercaDistintaRiBa(ContestoCbi& c, const ArgomentiRiBa& a)
{
    // Finds the date of the batch numbered numero up to the working date; with none, no batch is
    // read.
    const std::optional<QDate> data = DatiFormRiBa::CercaDistinta(c.db, c.conn, a.numero, c.opz.workDate);
    if (!data)
        return std::nullopt;
    return DatiFormRiBa::LeggiDistinta(c.db, c.conn, a.numero, *data);
}

void ImpostaLavoroRiBa(
    StRiBa& w, ContestoCbi& c, const DatiFormRiBa::RichiestaRiBa& r, const DatiFormRiBa::DistintaTrovata& d)
{
    // Settings are read through the context's Ini; the lambda captures c by reference, so it is
    // used only during this call.
    w.ImpostaParametri(DatiFormRiBa::ParametriLavoro(
        r, d, [&c](const QString& s, const QString& k, const QString& p) { return c.Ini(s, k, p); }));
}
