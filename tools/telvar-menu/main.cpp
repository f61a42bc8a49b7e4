// telvar-menu: plays the suite's menu for telvar-effetti (administrator's guide, "Menu link").
#include "AvvioQt.h"
#include "CanaleMenu.h"
#include "DbMenu.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "OpzioniMenu.h"
#include "ProfiloIni.h"
#include "ServerMenu.h"
#include "VersioneTelvar.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTranslator>
#include <cstdio>
#include <memory>

namespace {

// Writes the text plus a newline and flushes at once, so each line shows up in order even when
// standard output is shared with the launched program's forwarded channels.
void Scrivi(FILE* f, const QString& testo)
{
    std::fprintf(f, "%s\n", qPrintable(testo));
    std::fflush(f);
}

// Turns a reply into printable text: a bool becomes "true" or "false", and a list is flattened
// recursively with one element per line, so [1, [true, "x"]] prints as "1\ntrue\nx". Anything else
// goes through toString, so a null reply prints as an empty line.
QString TestoRisposta(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList righe;
        for (const QVariant& e : v.toList())
            righe.append(TestoRisposta(e));
        return righe.join(QLatin1Char('\n'));
    }
    return v.toString();
}

// Send mode: connects to the channel of the menu named by idMenu, forwards one command, and prints
// the reply on standard output. It returns 0 on success and 1 for any ErroreTelvar, which is
// reported on standard error.
int Invia(const OpzioniMenu& o)
{
    try {
        SocketUnix* socket = SocketUnix::Connetti(PercorsoCanaleMenu(o.idMenu));
        // A null socket is reported as no menu of that name running.
        if (!socket) {
            throw ErroreTelvar(5, QStringLiteral("Nessun menu \"%1\" in esecuzione").arg(o.idMenu));
        }
        CanaleMenu canale(socket);
        if (!canale.Connesso())
            throw ErroreTelvar(5, QStringLiteral("Il menu \"%1\" non è dello stesso utente").arg(o.idMenu));
        // The parameters are sent in one of three shapes: none gives a null QVariant, one gives a
        // plain string, and two or more give a string list.
        QVariant param;
        if (o.parametri.size() == 1)
            param = o.parametri.first();
        else if (o.parametri.size() > 1)
            param = QVariant(o.parametri);
        // The default key "46" set in OpzioniMenu is sent as an empty string, so only a key given
        // explicitly reaches the menu.
        const QString chiave = o.chiave == QLatin1String("46") ? QString() : o.chiave;
        // The argument order is command, parameters, keySec, key, and then param or null when it
        // is empty.
        const QVariant r = canale.Chiama(QStringLiteral("InoltraComando"),
            { o.comando, param, o.keySec, chiave, o.param.isEmpty() ? QVariant() : QVariant(o.param) }, 30000);
        Scrivi(stdout, TestoRisposta(r));
        return 0;
    } catch (const ErroreTelvar& e) {
        Scrivi(stderr, QStringLiteral("telvar-menu: ") + e.Descrizione());
        return 1;
    }
}

// Chooses the program to launch: --programma wins, then telvar-effetti next to this executable,
// then the build-tree path relative to it, then a PATH search. It returns empty when nothing is
// found, which main reports.
QString TrovaProgramma(const OpzioniMenu& o)
{
    if (!o.programma.isEmpty())
        return o.programma;
    const QString qui = QCoreApplication::applicationDirPath();
    for (const QString& c :
        { qui + QStringLiteral("/telvar-effetti"), qui + QStringLiteral("/../../src/app/telvar-effetti") })
        if (QFileInfo(c).isExecutable())
            return QDir::cleanPath(c);
    return QStandardPaths::findExecutable(QStringLiteral("telvar-effetti"));
}

// Where the user's company is configured (the desktop entry's start): the user's configuration folder.
QString CartellaDittaUtente()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/telvar-effetti");
}

// What to configure, one paragraph an item: plain on standard error, laid out in the message box.
QStringList TestoPrimoAvvio(const QString& cartella)
{
    // Each path item starts with '/', which MostraPrimoAvvio uses to tell paths from prose.
    return {
        QStringLiteral("Nessuna ditta configurata per questo utente."),
        QStringLiteral("Telvar Effetti parte dal menu della suite Telvar. Per aprirlo dal menu del desktop "
                       "servono due file:"),
        cartella + QStringLiteral("/valori.ini"),
        QStringLiteral("i valori che il menu darebbe (sezione [Valori]: NomeDBAzie con il database della ditta, "
                       "ConnectDBAzie, SqlLogin, ...);"),
        cartella + QStringLiteral("/telvar.ini"),
        QStringLiteral("il file di inizializzazione del terminale (sezione [Parametri Generali], chiave "
                       "OrdIniDBase con il file comune, anche vuota), se manca quello di sistema "
                       "/etc/telvar/telvar.ini."),
        QStringLiteral("Per provare con la ditta dimostrativa: telvar-cbi demo-db ~/telvar-demo.db, poi in "
                       "valori.ini NomeDBAzie= con il percorso completo di telvar-demo.db e in telvar.ini "
                       "OrdIniDBase= (esempi in /usr/share/telvar-effetti/demo)."),
        QStringLiteral("Guida dell'amministratore: /usr/share/doc/telvar-effetti/admin-guide.md"),
    };
}

// In headless mode the paragraphs go to standard error, one per line; otherwise they are shown as
// rich text in a modal box.
void MostraPrimoAvvio(const QString& cartella, bool headless)
{
    const QStringList testo = TestoPrimoAvvio(cartella);
    if (headless) {
        Scrivi(stderr, testo.join(QStringLiteral("\n")));
        return;
    }
    QStringList html;
    // Every item is HTML-escaped; items beginning with '/' are indented and set in monospace.
    for (int i = 0; i < testo.size(); ++i)
        html << (testo[i].startsWith(QLatin1Char('/'))
                ? QStringLiteral("<p style='margin-left:16px'><tt>%1</tt></p>").arg(testo[i].toHtmlEscaped())
                : QStringLiteral("<p>%1</p>").arg(testo[i].toHtmlEscaped()));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Telvar Effetti"), html.join(QString()));
    box.setTextFormat(Qt::RichText);
    // Wide enough for the paths: the box would otherwise wrap every line of it.
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: 34em; }"));
    box.exec();
}

// The help file installed with the program, for a launch that names none (letter H).
QString AiutoInstallato()
{
    // The path is resolved against ../share from the executable's folder. It returns empty when
    // the file is absent, so no H parameter gets added.
    const QString f = QDir::cleanPath(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/telvar-effetti/aiuto/telvar-effetti.chm"));
    return QFileInfo::exists(f) ? f : QString();
}

} // namespace

// Exit codes: 2 for a bad command line, 0 for help or version, 1 for setup, launch or send
// failures, and otherwise whatever the event loop returns.
int main(int argc, char** argv)
{
    QStringList argomenti;
    for (int i = 1; i < argc; ++i)
        argomenti.append(QString::fromLocal8Bit(argv[i]));
    OpzioniMenu o = LeggiOpzioni(argomenti);
    if (!o.errore.isEmpty()) {
        Scrivi(stderr, QStringLiteral("telvar-menu: %1 (telvar-menu --help per l'uso)").arg(o.errore));
        return 2;
    }
    if (o.aiuto) {
        std::fputs(qPrintable(UsoMenu()), stdout);
        return 0;
    }
    if (o.versione) {
        Scrivi(stdout, QStringLiteral("telvar-menu " TELVAR_VERSIONE));
        return 0;
    }
    // This runs before any application object is created.
    AvvioQt::PreparaCartellaRuntime();
    std::unique_ptr<QCoreApplication> app;
    // Send and headless modes need no widgets, so they get a plain QCoreApplication; only the
    // windowed mode creates a QApplication.
    if (o.invia || o.headless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(TELVAR_VERSIONE));
    AvvioQt::CaricaTraduzioniQt();
    // Send mode leaves before any server is set up.
    if (o.invia)
        return Invia(o);

    if (o.dittaUtente) {
        const QString cartella = CartellaDittaUtente();
        const QString valori = cartella + QStringLiteral("/valori.ini");
        const QString ini = cartella + QStringLiteral("/telvar.ini");
        // Without a terminal's file of the user's or of the system the program would not start.
        const bool conIni = QFileInfo(ini).isFile() || QFileInfo::exists(QStringLiteral("/etc/telvar/telvar.ini"))
            || QFileInfo::exists(QStringLiteral("/etc/telvar/TelvarInst.ini"));
        // The values file must exist in the user's folder. The terminal's file may be the user's
        // own or either system file.
        if (!QFileInfo(valori).isFile() || !conIni) {
            MostraPrimoAvvio(cartella, o.headless);
            return 1;
        }
        // Options given on the command line are kept; the folder's files only fill the ones left
        // empty.
        if (o.valori.isEmpty())
            o.valori = valori;
        // Only the user's telvar.ini is set here. With just a system file, percorsoIni stays
        // empty.
        if (o.percorsoIni.isEmpty() && QFileInfo(ini).isFile())
            o.percorsoIni = ini;
        if (o.lancia.isEmpty())
            o.lancia = QStringLiteral("FrmStaRiBa");
        const QString aiuto = AiutoInstallato();
        // H is appended only when param lacks one. trimmed drops the leading space when param was
        // empty.
        if (!aiuto.isEmpty() && Gen::EstraiParametro(o.param, QLatin1Char('H')).isEmpty())
            o.param = (o.param + QLatin1Char(' ') + Gen::ComponiParametro(QLatin1Char('H'), aiuto)).trimmed();
    }

    ServerMenu server;
    QPlainTextEdit* finestra = nullptr;
    // Log lines go to the window once it exists, and to standard output with a "menu: " prefix
    // before that or when headless. finestra is captured by reference, so the later assignment is
    // seen.
    const auto registra = [&](const QString& riga) {
        if (finestra)
            finestra->appendPlainText(riga);
        else
            Scrivi(stdout, QStringLiteral("menu: ") + riga);
    };
    try {
        if (!o.valori.isEmpty())
            server.Valori().Carica(o.valori);
        server.percorsoIni = o.percorsoIni;
        server.offreLetture = !o.richiesteSingole;
        QString dbMenu = o.dbMenu;
        // This lookup happens only when no menu database was given explicitly.
        if (dbMenu.isEmpty() && !o.percorsoIni.isEmpty()) {
            // As the suite finds it: key NomeDB of [Menu], relative to the terminal's file.
            const ProfiloIni ini(o.percorsoIni);
            const QString nome = ini.Valore(QStringLiteral("Menu"), QStringLiteral("NomeDB")).value_or(QString());
            // Backslashes become slashes and the name is resolved against the terminal file's
            // folder, so NomeDB "db\menu.db" beside /etc/telvar/telvar.ini gives
            // /etc/telvar/db/menu.db.
            if (!nome.isEmpty())
                dbMenu = QFileInfo(o.percorsoIni)
                             .dir()
                             .filePath(QString(nome).replace(QLatin1Char('\\'), QLatin1Char('/')));
        }
        // Without a menu database every query finds nothing, as on an empty one.
        server.queryMenu = [dbMenu](const QString& richiesta) {
            return dbMenu.isEmpty() ? QVariant() : InterrogaDbMenu(dbMenu, richiesta);
        };
        server.dataLavoro = o.dataLavoro;
        // An unset terminal name falls back to the machine's host name.
        server.terminale = o.terminale.isEmpty() ? QSysInfo::machineHostName() : o.terminale;
        // The launch data name the launched form too ("attiva" reads it back).
        QString param = o.param;
        // F is appended only if param does not already name a form, after a space.
        if (!o.lancia.isEmpty() && Gen::EstraiParametro(param, QLatin1Char('F')).isEmpty())
            param = (param + QLatin1Char(' ') + Gen::ComponiParametro(QLatin1Char('F'), o.lancia)).trimmed();
        server.datiLancio = { param, o.chiLancia, o.keySecLancia, o.paramLancia, o.tipoForm };
        // Avvia runs last, after every field is set; a failure here is caught below like one from
        // loading the values file.
        server.Avvia(o.idMenu);
    } catch (const ErroreTelvar& e) {
        Scrivi(stderr, QStringLiteral("telvar-menu: ") + e.Descrizione());
        // Started from the desktop, nobody reads standard error.
        if (!o.headless)
            QMessageBox::critical(nullptr, QStringLiteral("Menu Telvar"), e.Descrizione());
        return 1;
    }
    // Only the windowed mode creates the log window. A menu request from the launched side brings
    // it back to the front.
    if (!o.headless) {
        finestra = new QPlainTextEdit;
        finestra->setReadOnly(true);
        finestra->setWindowTitle(QStringLiteral("Menu Telvar (%1)").arg(o.idMenu));
        finestra->resize(640, 360);
        finestra->show();
        QObject::connect(&server, &ServerMenu::MenuRichiesto, finestra, [finestra] {
            finestra->showNormal();
            finestra->raise();
            finestra->activateWindow();
        });
    }
    QObject::connect(&server, &ServerMenu::Registrato, &server, [&](const QString& riga) {
        // Lines beginning with "MsgBox " are kept out of the log; the Messaggio handler below
        // shows message text instead.
        if (!riga.startsWith(QLatin1String("MsgBox ")))
            registra(riga);
    });
    QObject::connect(&server, &ServerMenu::Messaggio, &server, [&](const QString& testo) {
        if (finestra) {
            // The box is opened without blocking and deletes itself on close, so the event loop
            // keeps serving requests while it is up.
            auto* box = new QMessageBox(
                QMessageBox::Information, QStringLiteral("Menu Telvar"), testo, QMessageBox::Ok, finestra);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        } else {
            // CRLF pairs are turned into plain newlines for terminal output.
            Scrivi(stdout,
                QStringLiteral("MsgBox: ") + QString(testo).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        }
    });
    registra(QStringLiteral("In ascolto sul canale \"%1\"").arg(o.idMenu));

    QProcess satellite;
    // A satellite is started only when there is a form to launch; otherwise the menu just serves
    // until the loop ends.
    if (!o.lancia.isEmpty()) {
        const QString programma = TrovaProgramma(o);
        if (programma.isEmpty()) {
            Scrivi(stderr, QStringLiteral("telvar-menu: telvar-effetti non trovato (usare --programma)"));
            return 1;
        }
        QStringList a = o.opzioniSatellite;
        a << Gen::ComponiParametro(QLatin1Char('M'), o.idMenu)
          << Gen::ComponiParametro(
                 QLatin1Char('P'), o.keySec.isEmpty() ? o.chiave : o.chiave + QLatin1Char(' ') + o.keySec)
          << Gen::ComponiParametro(QLatin1Char('F'), o.lancia);
        if (!o.iniTerminale.isEmpty())
            a << Gen::ComponiParametro(QLatin1Char('I'), o.iniTerminale);
        satellite.setProcessChannelMode(QProcess::ForwardedChannels);
        // The satellite's end ends the menu: a crash exits with 1, a normal exit with the child's
        // own code.
        QObject::connect(&satellite, &QProcess::finished, app.get(), [&](int codice, QProcess::ExitStatus stato) {
            registra(QStringLiteral("telvar-effetti terminato (codice %1%2)")
                         .arg(codice)
                         .arg(stato == QProcess::CrashExit ? QStringLiteral(", interrotto") : QString()));
            QCoreApplication::exit(stato == QProcess::CrashExit ? 1 : codice);
        });
        satellite.start(programma, a);
        // If the process has not started within 5000 ms, the menu exits with 1 before entering the
        // loop.
        if (!satellite.waitForStarted(5000)) {
            Scrivi(stderr, QStringLiteral("telvar-menu: %1 non avviato: %2").arg(programma, satellite.errorString()));
            return 1;
        }
        registra(QStringLiteral("Lanciato %1 %2").arg(programma, a.join(QLatin1Char(' '))));
    }
    const int esito = QCoreApplication::exec();
    // The window has no parent, so it is deleted here once the loop has returned.
    delete finestra;
    return esito;
}
