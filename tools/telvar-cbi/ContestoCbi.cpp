#include "ContestoCbi.h"

#include "ErroreTelvar.h"
#include "Gen.h"
#include "ProfiloIni.h"
#include "StRiBa.h"

#include <QFileInfo>

namespace {

// The files named on the command line, and the common file the terminal's file names, must exist
// before anything runs: read as empty they would send the bank file to the home folder and be
// created by the first key written back.
const OpzioniGlobali& FileEsistenti(const OpzioniGlobali& o)
{
    const QString fonte = QStringLiteral("telvar-cbi");
    if (!o.values.isEmpty() && !QFileInfo(o.values).isFile())
        throw ErroreTelvar(53, QStringLiteral("File dei valori non trovato: %1").arg(o.values), fonte);
    if (o.ini.isEmpty())
        return o;
    if (!QFileInfo(o.ini).isFile())
        throw ErroreTelvar(53, QStringLiteral("File ini non trovato: %1\nSistemare e rieseguire").arg(o.ini), fonte);
    // As the form's start-up: a terminal's file without the key naming the common file is refused
    // (an empty value says there is no common file).
    const std::optional<QString> comune
        = ProfiloIni(o.ini).Valore(QStringLiteral("Parametri Generali"), QStringLiteral("OrdIniDBase"));
    if (!comune)
        throw ErroreTelvar(53,
            QStringLiteral("File di inizializzazione non trovato: %1\no con informazioni non corrette.\n"
                           "Manca la chiave OrdIniDBase nella sezione [Parametri Generali].\n"
                           "Correggere e rieseguire il programma.")
                .arg(o.ini),
            fonte);
    const FileIni ini { o.ini, *comune };
    if (!ini.PercorsoComune().isEmpty() && !QFileInfo(ini.PercorsoComune()).isFile())
        throw ErroreTelvar(53,
            QStringLiteral("File di inizializzazione non trovato: %1\no con informazioni non corrette.\n"
                           "Correggere e rieseguire il programma.")
                .arg(ini.PercorsoComune()),
            fonte);
    return o;
}

} // namespace

ContestoCbi::ContestoCbi(const OpzioniGlobali& o)
    : opz(FileEsistenti(o))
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
    // A data source logs in with the menu's SQL login, as the forms do (asked for nothing here).
    if (ENomeOdbc(nome) && !EStringaConnessione(nome)) {
        db.ScriviProprieta(QStringLiteral("DbSqlPubUID"), menu.LeggiValore(QStringLiteral("SqlLogin")));
        db.ScriviProprieta(QStringLiteral("DbSqlPubPWD"), menu.LeggiValore(QStringLiteral("SqlPwd")));
    }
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
