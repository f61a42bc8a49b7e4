// telvar-cbi listing: the record layout listing ("Stampa Tracciato") of a batch, to a PDF file.
#include "CollegaIni.h"
#include "ContestoCbi.h"
#include "ContestoStampa.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "OpzSta.h"
#include "Query.h"
#include "StRiBa.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

const QString Titolo = QStringLiteral("Ricevute Bancarie");

int rifiuta(const QString& testo)
{
    QTextStream(stderr) << "telvar-cbi listing: " << testo << "\n";
    return 2;
}

int tracciato(const OpzioniGlobali& opz, const QStringList& args)
{
    QString batch, creata, ref, pdf;
    bool rid = false, sepa = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto valore = [&](QString& dest) {
            if (i + 1 >= args.size())
                return false;
            dest = args[++i];
            return true;
        };
        if (a == QLatin1String("--batch")) {
            if (!valore(batch))
                return rifiuta(QStringLiteral("manca il numero dopo --batch"));
        } else if (a == QLatin1String("--created")) {
            if (!valore(creata))
                return rifiuta(QStringLiteral("manca la data dopo --created"));
        } else if (a == QLatin1String("--ref")) {
            if (!valore(ref))
                return rifiuta(QStringLiteral("manca il testo dopo --ref"));
        } else if (a == QLatin1String("--pdf")) {
            if (!valore(pdf))
                return rifiuta(QStringLiteral("manca il file dopo --pdf"));
        } else if (a == QLatin1String("--rid")) {
            rid = true;
        } else if (a == QLatin1String("--sepa")) {
            sepa = true;
        } else {
            return rifiuta(QStringLiteral("argomento sconosciuto: ") + a);
        }
    }
    const long distinta = static_cast<long>(Gen::ConvertiNumero(batch));
    if (distinta <= 0)
        return rifiuta(QStringLiteral("Obbligatorio indicare il nr. di distinta (--batch N)"));
    if ((sepa || !ref.isEmpty()) && !rid)
        return rifiuta(QStringLiteral("--sepa e --ref valgono solo con --rid"));
    if (pdf.trimmed().isEmpty())
        return rifiuta(QStringLiteral("manca il file PDF da scrivere (--pdf FILE)"));
    if (!QFileInfo(QFileInfo(pdf).absolutePath()).isDir())
        return rifiuta(QStringLiteral("la cartella del file PDF non esiste: ") + QFileInfo(pdf).absolutePath());
    QDate dataCrea = opz.workDate;
    if (!creata.isEmpty()) {
        dataCrea = QDate::fromString(creata, QStringLiteral("dd/MM/yyyy"));
        if (!dataCrea.isValid())
            return rifiuta(
                QStringLiteral("Si prega di inserire la data di creazione del dischetto (--created GG/MM/AAAA): ")
                + creata);
    }

    try {
        ContestoCbi c(opz);
        // The batch as the form finds it: the most recent with that number up to the working year.
        Query q;
        QString k = q.ApriQuery(c.db, c.conn, {},
            QStringLiteral("Select Scadenze.DataDist ") + QStringLiteral(",PagTipi.ProgrEffetti")
                + QStringLiteral(",Banche.AzzContaEff") + QStringLiteral(" FROM ((Scadenze ")
                + QStringLiteral(" LEFT JOIN Banche ON Scadenze.BanPresEffetti = Banche.Banca)")
                + QStringLiteral(" LEFT JOIN Pagamenti ON Scadenze.Pagamento = Pagamenti.Pagamento)")
                + QStringLiteral(" LEFT JOIN PagTipi ON Scadenze.PagTipo = PagTipi.PagTipo")
                + QStringLiteral(" WHERE Scadenze.NumDist = ") + c.Sql(qlonglong(distinta), TipoValore::Lungo)
                + QStringLiteral(" AND year(Scadenze.DataDist) <= ") + c.Sql(opz.workDate.year(), TipoValore::Intero)
                + QStringLiteral(" AND Scadenze.BanPresEffetti is not null")
                + QStringLiteral(" ORDER BY Scadenze.DataDist DESC"),
            false, 4);
        if (q.NessunaRiga(k)) {
            q.ChiudiQuery(k);
            QTextStream(stderr) << Titolo << ": Distinta inesistente (" << distinta << ")\n";
            return 3;
        }
        q.PrimaRiga(k);
        const QDate dataDist = Gen::ConvertiData(q.Campo(k, QStringLiteral("Scadenze.DataDist")));
        const long oldEffe = static_cast<long>(Gen::ConvertiNumero(q.Campo(k, QStringLiteral("PagTipi.ProgrEffetti"))));
        const bool azzera = q.Campo(k, QStringLiteral("Banche.AzzContaEff")).toString().toUpper() == QLatin1String("S");
        q.ChiudiQuery(k);

        ContestoStampa stampa;
        CollegaIni(stampa, c.ini, &c.menu);
        stampa.messaggi = &c.msg;
        stampa.prefissoLavoro = Gen::PrefissoLavoro();
        OpzSta opzSta;
        opzSta.StaVid = OpzSta::Stampante;

        AmbienteRiBa amb = c.Ambiente();
        amb.stampa = &stampa;
        StRiBa w(amb);
        w.oiNumEffe = azzera ? 1 : 0;
        w.oiOldEffe = oldEffe;
        w.osIndirRiba = c.Ini(QStringLiteral("Riba"), QStringLiteral("IndirRiba"));
        w.obRottDopo10
            = c.Ini(QStringLiteral("Riba"), QStringLiteral("RottDopo10"), QStringLiteral("N")) == QLatin1String("S");
        w.obCcDitta
            = c.Ini(QStringLiteral("Riba"), QStringLiteral("CCDitta"), QStringLiteral("N")) == QLatin1String("S");
        w.otDataCrea = dataCrea;
        w.olNumDist = distinta;
        w.otDataDist = dataDist;
        w.osTipoFile = rid ? QStringLiteral("2") : QStringLiteral("1");
        w.obSepa = rid && sepa;
        w.osCodRifMitt = ref;
        w.oiScriviImpoEuro = 0;
        w.ogOpzSta = &opzSta;
        w.ImpostaFilePdfTracciato(QFileInfo(pdf).absoluteFilePath());
        w.oiFile = 0;
        w.oiStampa = 1;
        w.AvviaStampa();
        w.oiStampa = 0;
        switch (w.UltimoEsitoTracciato()) {
        case StRiBa::EsitoTracciato::Stampato:
            QTextStream(stdout) << w.FilePdfTracciato() << "\n";
            return 0;
        case StRiBa::EsitoTracciato::Vuoto:
            return 3;
        default:
            return 2;
        }
    } catch (...) {
        const ErroreTelvar e = ErroreTelvar::Corrente();
        QTextStream(stderr) << "(" << Titolo << ") Errore(" << e.Numero() << "): " << e.Descrizione() << "\n";
        return 2;
    }
}

const RegistraComando registra(
    "listing", "listing --batch N [--created GG/MM/AAAA] [--rid [--sepa] [--ref TESTO]] --pdf FILE", tracciato);

} // namespace
