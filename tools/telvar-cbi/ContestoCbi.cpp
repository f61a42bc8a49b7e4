#include "ContestoCbi.h"

#include "ErroreTelvar.h"
#include "Gen.h"
#include "ProfiloIni.h"
#include "Query.h"
#include "StRiBa.h"

ContestoCbi::ContestoCbi(const OpzioniGlobali& o)
    : opz(o)
    , menu(o.values, o.workDate, o.ini)
    , msg(&menu)
{
    ini.terminale = opz.ini;
    if (!opz.ini.isEmpty()) {
        // The common file, as the terminal's file names it.
        const ProfiloIni p(opz.ini);
        ini.comune = p.Valore(QStringLiteral("Parametri Generali"), QStringLiteral("OrdIniDBase")).value_or(QString());
    }
    const QString nome = !opz.db.isEmpty() ? opz.db : menu.LeggiValore(QStringLiteral("NomeDBAzie"));
    const QString connect = !opz.connect.isEmpty() ? opz.connect : menu.LeggiValore(QStringLiteral("ConnectDBAzie"));
    if (nome.trimmed().isEmpty())
        throw ErroreTelvar(3024,
            QStringLiteral("Database dell'azienda non indicato: usare --db o il valore NomeDBAzie"),
            QStringLiteral("telvar-cbi"));
    conn = db.ApriDatabase(nome, 0, false, false, connect);
}

QString ContestoCbi::Ini(const QString& sezione, const QString& chiave, const QString& predefinito) const
{
    if (ini.terminale.isEmpty())
        return predefinito;
    return LeggiIni(ini, sezione, chiave, predefinito);
}

QString ContestoCbi::Sql(const QVariant& v, int tipo) const { return Gen::ValoreSql(v, tipo, Dialetto()); }

AmbienteRiBa ContestoCbi::Ambiente()
{
    AmbienteRiBa a;
    a.db = &db;
    a.connessione = conn;
    a.messaggi = &msg;
    const QString lira = menu.LeggiValore(QStringLiteral("Ditta.CodLira"));
    a.codLira = Gen::Vuoto(lira) ? QStringLiteral("L.") : lira;
    QString euro = menu.LeggiValore(QStringLiteral("Ditta.CodEuro"));
    if (Gen::Vuoto(euro))
        euro = QStringLiteral("Euro");
    // Decimals of the Euro from the currencies table; 2 when the code is not there.
    Query q;
    const QString k = q.ApriQuery(
        db, conn, {}, QStringLiteral("Select * from Monete where moneta = ") + Sql(euro, TipoValore::Testo), false, 4);
    a.decimaliEuro = 2;
    if (!q.NessunaRiga(k)) {
        q.PrimaRiga(k);
        a.decimaliEuro = Gen::ConvertiIntero(q.Campo(k, QStringLiteral("NumDec")));
    }
    q.ChiudiQuery(k);
    a.partIvaDitta = menu.LeggiValore(QStringLiteral("ditta.PartIva"));
    a.codFiscDitta = menu.LeggiValore(QStringLiteral("ditta.CodFisc"));
    return a;
}
