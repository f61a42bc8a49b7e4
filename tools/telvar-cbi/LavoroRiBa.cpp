#include "LavoroRiBa.h"

#include "ContestoCbi.h"
#include "Gen.h"
#include "StRiBa.h"

#include <QCommandLineParser>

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
    ref = p.value(QStringLiteral("ref"));
    rid = p.isSet(QStringLiteral("rid"));
    sepa = p.isSet(QStringLiteral("sepa"));
    sdd = p.isSet(QStringLiteral("sdd"));
    b2b = p.isSet(QStringLiteral("b2b"));
}

QString ArgomentiRiBa::Controlla(const QDate& dataLavoro)
{
    numero = DatiFormRiBa::NumeroDistinta(batch);
    if (numero <= 0)
        return QStringLiteral("Obbligatorio indicare il nr. di distinta (--batch N)");
    if (b2b && !sdd)
        return QStringLiteral("--b2b vale solo con --sdd");
    if (sdd && sepa)
        return QStringLiteral("--sepa vale solo per il RID a lunghezza fissa, non con --sdd");
    // The SEPA Direct Debit file is the RID run's other file kind.
    if (sdd)
        rid = true;
    if ((sepa || !ref.isEmpty()) && !rid)
        return QStringLiteral("--sepa e --ref valgono solo con --rid");
    dataCrea = dataLavoro;
    if (!creata.isEmpty()) {
        dataCrea = QDate::fromString(creata, QStringLiteral("dd/MM/yyyy"));
        if (!dataCrea.isValid())
            return QStringLiteral("Si prega di inserire la data di creazione del dischetto (--created GG/MM/AAAA): ")
                + creata;
    }
    return {};
}

DatiFormRiBa::RichiestaRiBa ArgomentiRiBa::Richiesta(const QString& nomeFile) const
{
    DatiFormRiBa::RichiestaRiBa r;
    r.dataCrea = dataCrea;
    r.numDistinta = numero;
    r.rid = rid;
    r.sepa = sepa;
    r.sdd = sdd;
    r.b2b = b2b;
    r.codRifMitt = ref;
    r.nomeFile = nomeFile;
    r.creaFile = !nomeFile.isEmpty();
    return r;
}

std::optional<DatiFormRiBa::DistintaTrovata> CercaDistintaRiBa(ContestoCbi& c, const ArgomentiRiBa& a)
{
    const std::optional<QDate> data = DatiFormRiBa::CercaDistinta(c.db, c.conn, a.numero, c.opz.workDate);
    if (!data)
        return std::nullopt;
    return DatiFormRiBa::LeggiDistinta(c.db, c.conn, a.numero, *data);
}

void ImpostaLavoroRiBa(
    StRiBa& w, ContestoCbi& c, const DatiFormRiBa::RichiestaRiBa& r, const DatiFormRiBa::DistintaTrovata& d)
{
    w.ImpostaParametri(DatiFormRiBa::ParametriLavoro(
        r, d, [&c](const QString& s, const QString& k, const QString& p) { return c.Ini(s, k, p); }));
}
