#include "ContestoCbi.h"

#include "ErroreTelvar.h"
#include "Gen.h"
#include "ProfiloIni.h"
#include "StRiBa.h"

ContestoCbi::ContestoCbi(const OpzioniGlobali& o)
    : opz(o)
    , menu(o.values, o.workDate, o.ini)
    , msg(InoltroMsgBox(menu))
{
    ini.terminale = opz.ini;
    if (!opz.ini.isEmpty()) {
        // The common file, as the terminal's file names it.
        const ProfiloIni p(opz.ini);
        ini.comune = p.Valore(QStringLiteral("Parametri Generali"), QStringLiteral("OrdIniDBase")).value_or(QString());
    }
    // The program caption and the personal fonts of the printouts come from the menu database.
    menu.ImpostaDbMenu(FileDbMenu());
    const QString nome = !opz.db.isEmpty() ? opz.db : menu.LeggiValore(QStringLiteral("NomeDBAzie"));
    const QString connect = !opz.connect.isEmpty() ? opz.connect : menu.LeggiValore(QStringLiteral("ConnectDBAzie"));
    if (nome.trimmed().isEmpty())
        throw ErroreTelvar(3024,
            QStringLiteral("Database dell'azienda non indicato: usare --db o il valore NomeDBAzie"),
            QStringLiteral("telvar-cbi"));
    conn = db.ApriDatabase(nome, 0, false, false, connect);
    ditta = ImpostaDefaultDitta(menu, db, conn, ini, Gen::SeparatoreDecimale());
}

QString ContestoCbi::Ini(const QString& sezione, const QString& chiave, const QString& predefinito) const
{
    if (ini.terminale.isEmpty())
        return predefinito;
    return LeggiIni(ini, sezione, chiave, predefinito);
}

QString ContestoCbi::FileDbMenu() const
{
    QString nome = Ini(QStringLiteral("Menu"), QStringLiteral("NomeDB"));
    if (!nome.isEmpty() && !nome.startsWith(QLatin1Char('/')))
        nome = Ini(QStringLiteral("Menu"), QStringLiteral("DriveDB")) + nome;
    return PercorsoDaIni(ini.terminale, nome);
}

QString ContestoCbi::Sql(const QVariant& v, int tipo) const { return Gen::ValoreSql(v, tipo, Dialetto()); }

AmbienteRiBa ContestoCbi::Ambiente()
{
    AmbienteRiBa a;
    a.db = &db;
    a.connessione = conn;
    a.messaggi = &msg;
    a.codLira = ditta.osCodLira;
    a.decimaliEuro = ditta.oiDecEuro;
    a.partIvaDitta = menu.LeggiValore(QStringLiteral("ditta.PartIva"));
    a.codFiscDitta = menu.LeggiValore(QStringLiteral("ditta.CodFisc"));
    return a;
}
