#include "LavoroRiBa.h"

#include "ContestoCbi.h"
#include "Gen.h"
#include "StRiBa.h"

bool ArgomentiRiBa::Leggi(const QStringList& args, int& i, QString& errore)
{
    const QString& a = args[i];
    auto valore = [&](QString& dest, const char* manca) {
        if (i + 1 >= args.size()) {
            errore = QString::fromLatin1(manca);
            return true;
        }
        dest = args[++i];
        return true;
    };
    if (a == QLatin1String("--batch"))
        return valore(batch, "manca il numero dopo --batch");
    if (a == QLatin1String("--created"))
        return valore(creata, "manca la data dopo --created");
    if (a == QLatin1String("--ref"))
        return valore(ref, "manca il testo dopo --ref");
    if (a == QLatin1String("--rid")) {
        rid = true;
        return true;
    }
    if (a == QLatin1String("--sepa")) {
        sepa = true;
        return true;
    }
    if (a == QLatin1String("--sdd")) {
        sdd = true;
        return true;
    }
    if (a == QLatin1String("--b2b")) {
        b2b = true;
        return true;
    }
    return false;
}

QString ArgomentiRiBa::Controlla(const QDate& dataLavoro)
{
    if (Gen::ConvertiNumero(batch) <= 0)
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

std::optional<DistintaRiBa> CercaDistintaRiBa(ContestoCbi& c, const ArgomentiRiBa& a, bool creaFile)
{
    const std::optional<QDate> data = DatiFormRiBa::CercaDistinta(c.db, c.conn, a.batch, c.opz.workDate);
    if (!data)
        return std::nullopt;
    const auto trovata = DatiFormRiBa::LeggiDistinta(c.db, c.conn, a.batch, *data);
    if (!trovata)
        return std::nullopt;
    return DistintaRiBa { trovata->dataDist, DatiFormRiBa::NumerazioneDistinta(*trovata, a.batch, creaFile) };
}

void ImpostaLavoroRiBa(StRiBa& w, ContestoCbi& c, const ArgomentiRiBa& a, const DistintaRiBa& d)
{
    const DatiFormRiBa::ImpostazioniRiba imp = DatiFormRiBa::LeggiImpostazioniRiba(
        [&c](const QString& s, const QString& k, const QString& p) { return c.Ini(s, k, p); });
    w.oiNumEffe = d.numerazione.oiNumEffe;
    w.oiOldEffe = d.numerazione.oiOldEffe;
    w.osIndirRiba = imp.osIndirRiba;
    w.obRottDopo10 = imp.obRottDopo10;
    w.obCcDitta = imp.obCcDitta;
    w.otDataCrea = a.dataCrea;
    w.olNumDist = static_cast<long>(DatiFormRiBa::NumeroDistinta(a.batch));
    w.otDataDist = d.dataDist;
    w.osTipoFile = a.rid ? DatiFormRiBa::TipoRid : DatiFormRiBa::TipoRiba;
    w.obSepa = a.rid && a.sepa;
    w.obSdd = a.sdd;
    w.obB2b = a.sdd && a.b2b;
    w.osCodRifMitt = a.ref;
    w.oiScriviImpoEuro = 0;
}
