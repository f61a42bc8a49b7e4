// telvar-cbi export: what the bank receipts form does with "Creazione File ASCII" ticked.
#include "ContestoCbi.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "Query.h"
#include "StRiBa.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

const QString Titolo = QStringLiteral("Ricevute Bancarie");

int rifiuta(const QString& testo)
{
    QTextStream(stderr) << "telvar-cbi export: " << testo << "\n";
    return 2;
}

// The name the form composes for the file (ImpostaNomeFile).
QString NomeFile(ContestoCbi& c, long distinta, bool rid, QString& cartella)
{
    QString nomeRiba;
    Query q;
    const QString k = q.ApriQuery(c.db, c.conn, {}, QStringLiteral("Select NomeRiba from TabRiba"), false, 4);
    if (!q.NessunaRiga(k)) {
        q.PrimaRiga(k);
        nomeRiba = q.Campo(k, QStringLiteral("NomeRiba")).toString();
    }
    q.ChiudiQuery(k);
    const QString azienda = c.menu.LeggiValore(QStringLiteral("idazienda"));
    // A batch number of more than four digits is kept whole.
    const QString b = QString::number(distinta).rightJustified(4, QLatin1Char('0'));
    const bool perDistinta = nomeRiba == QLatin1String("D");
    QString nome = rid ? (perDistinta ? azienda + QStringLiteral("D") + b : azienda + QStringLiteral("RID"))
                       : (perDistinta ? azienda + QStringLiteral("R") + b : azienda + QStringLiteral("RIBA"));
    nome += QLatin1Char('.')
        + c.Ini(
            rid ? QStringLiteral("Rid") : QStringLiteral("Riba"), QStringLiteral("Estensione"), QStringLiteral("SEQ"));
    cartella = c.Ini(QStringLiteral("Base"), QStringLiteral("DirRiBa"));
    if (cartella.trimmed().isEmpty())
        cartella = Gen::ComponiPercorso({}, c.Ini(QStringLiteral("Base"), QStringLiteral("DriveDB")),
            c.Ini(QStringLiteral("Base"), QStringLiteral("DirDB")));
    return Gen::ComponiPercorso(nome, {}, cartella);
}

int esporta(const OpzioniGlobali& opz, const QStringList& args)
{
    QString batch, creata, ref, out;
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
        } else if (a == QLatin1String("--out")) {
            if (!valore(out))
                return rifiuta(QStringLiteral("manca il file dopo --out"));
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
        // Batch lookup: the most recent batch with that number up to the working year.
        Query q;
        QString k = q.ApriQuery(c.db, c.conn, {},
            QStringLiteral("Select Scadenze.DataDist ") + QStringLiteral(" FROM Scadenze ")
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
        q.ChiudiQuery(k);

        QString cartella;
        const QString nomeFile = out.isEmpty() ? NomeFile(c, distinta, rid, cartella) : out;
        if (!out.isEmpty())
            cartella = QFileInfo(out).path();

        // Numbering settings of the presenting bank and of the payment type.
        k = q.ApriQuery(c.db, c.conn, {},
            QStringLiteral("Select Scadenze.DataDist ") + QStringLiteral(",Banche.AzzContaEff")
                + QStringLiteral(",PagTipi.ProgrEffetti") + QStringLiteral(" FROM ((Scadenze ")
                + QStringLiteral(" LEFT JOIN Banche ON Scadenze.BanPresEffetti = Banche.Banca)")
                + QStringLiteral(" LEFT JOIN Pagamenti ON Scadenze.Pagamento = Pagamenti.Pagamento)")
                + QStringLiteral(" LEFT JOIN PagTipi ON Scadenze.PagTipo = PagTipi.PagTipo")
                + QStringLiteral(" WHERE Scadenze.NumDist = ") + c.Sql(qlonglong(distinta), TipoValore::Lungo)
                + QStringLiteral(" AND Scadenze.DataDist = ") + c.Sql(dataDist, TipoValore::Data)
                + QStringLiteral(" AND Scadenze.BanPresEffetti is not null"),
            false, 4);
        if (q.NessunaRiga(k)) {
            q.ChiudiQuery(k);
            QTextStream(stderr) << Titolo << ": Distinta inesistente (" << distinta << ")\n";
            return 3;
        }
        q.PrimaRiga(k);
        StRiBa w(c.Ambiente());
        w.oiNumEffe = 0;
        w.oiOldEffe = static_cast<long>(Gen::ConvertiNumero(q.Campo(k, QStringLiteral("PagTipi.ProgrEffetti"))));
        if (q.Campo(k, QStringLiteral("Banche.AzzContaEff")).toString().toUpper() == QLatin1String("S"))
            w.oiNumEffe = 1;
        q.ChiudiQuery(k);

        w.osIndirRiba = c.Ini(QStringLiteral("Riba"), QStringLiteral("IndirRiba"));
        w.obRottDopo10
            = c.Ini(QStringLiteral("Riba"), QStringLiteral("RottDopo10"), QStringLiteral("N")) == QLatin1String("S");
        w.obCcDitta
            = c.Ini(QStringLiteral("Riba"), QStringLiteral("CCDitta"), QStringLiteral("N")) == QLatin1String("S");
        w.otDataCrea = dataCrea;
        w.olNumDist = distinta;
        w.otDataDist = dataDist;
        w.osNomeFile = nomeFile;
        w.osTipoFile = rid ? QStringLiteral("2") : QStringLiteral("1");
        w.obSepa = rid && sepa;
        w.osCodRifMitt = ref;
        w.oiScriviImpoEuro = 0;
        w.oiStampa = 0;
        w.oiFile = 1;
        w.AvviaScarico();
        w.oiFile = 0;

        const StRiBa::Esito esito = w.UltimoEsito();
        if (esito == StRiBa::Esito::Vuoto) {
            QTextStream(stderr) << Titolo << ": nessuna scadenza nella distinta " << distinta << "\n";
            return 3;
        }
        if (esito == StRiBa::Esito::Fermato)
            return 2;
        if (!cartella.trimmed().isEmpty() && !opz.ini.isEmpty())
            AggiornaIni(c.ini, nullptr, QStringLiteral("Base"), QStringLiteral("DirRiBa"), cartella);
        QTextStream(stdout) << nomeFile << "\n";
        return esito == StRiBa::Esito::Segnalato ? 1 : 0;
    } catch (...) {
        const ErroreTelvar e = ErroreTelvar::Corrente();
        QTextStream(stderr) << "(" << Titolo << ") Errore(" << e.Numero() << "): " << e.Descrizione() << "\n";
        return 2;
    }
}

const RegistraComando registra(
    "export", "export --batch N [--created GG/MM/AAAA] [--rid [--sepa] [--ref TESTO]] [--out FILE]", esporta);

} // namespace
