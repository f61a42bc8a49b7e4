// telvar-effetti: started by the menu with the parameter text "/M:<menu> /P:<key> [<secondary key>]
// /F:<form> /I:<terminal ini>", after the options of UsoProgramma().
#include "Avvio.h"
#include "AvvioConfigurazione.h"
#include "AvvioQt.h"
#include "FinestreStampa.h"
#include "FrmStaDeffet.h"
#include "FrmStaRiBa.h"
#include "FrmVStampa.h"
#include "MessaggiAvvio.h"
#include "UscitaStampante.h"

#include "VersioneTelvar.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(x)
#endif

namespace {
const char* const Uso
    = "Uso: telvar-effetti [OPZIONI] /M:MENU /P:CHIAVE [CHIAVE-SECONDARIA] [/F:FORM] [/I:FILE-INI]\n"
      "\n"
      "Funzioni di Telvar Effetti (file ricevute bancarie, distinta effetti), lanciate dal menu.\n"
      "\n"
      "Parametri (li compone il menu: telvar-menu --lancia FORM):\n"
      "  /M:MENU            identificativo del menu a cui collegarsi\n"
      "  /P:CHIAVE [SEC]    chiave del programma (46) e, dopo un blank, la chiave secondaria\n"
      "  /F:FORM            la funzione: FrmStaRiBa (ricevute bancarie) o FrmStaDeffet (distinta effetti)\n"
      "  /I:FILE-INI        il file di inizializzazione del terminale, se il menu non lo indica\n"
      "\n"
      "Opzioni:\n"
      "  --non-interattivo  messaggi su standard error, le domande prendono la risposta predefinita\n"
      "  --misura-avvio     scrive \"mostrata FORM MS\" su standard output quando la form compare\n"
      "  -h, --help         mostra questo aiuto ed esce\n"
      "  --version          mostra la versione ed esce\n"
      "Accetta anche le opzioni standard di Qt (-platform, -display, -style, ...).\n"
      "\n"
      "Stato di uscita:\n"
      "  0  fine normale\n"
      "  1  avvio non riuscito (menu assente, database non aperto, ...)\n"
      "  2  riga di comando non valida\n";

// The options Qt's application object takes for itself: they go on to it untouched.
void OpzioniQt(QCommandLineParser& parser)
{
    for (const char* nome : { "platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
             "qwindowgeometry", "qwindowicon", "qwindowtitle", "title", "style", "stylesheet", "session", "name",
             "fontengine", "qmljsdebugger" }) {
        QCommandLineOption o(QString::fromLatin1(nome), QString(), QStringLiteral("valore"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* nome : { "reverse", "widgetcount", "nograb", "dograb", "sync" }) {
        QCommandLineOption o(QString::fromLatin1(nome));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
}

// The program's entry: start-up, then life on window events and menu commands.
int Main(Avvio& avvio, const QString& rigaComando) { return avvio.InizializzaProgramma(46, QString(), rigaComando); }
} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer tempo;
    tempo.start();
    // The command line is read before the application object, so --help and a wrong option
    // need no display.
    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption aiuto(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    const QCommandLineOption versione(QStringLiteral("version"));
    const QCommandLineOption nonInterattivo(QStringLiteral("non-interattivo"));
    const QCommandLineOption misuraAvvio(QStringLiteral("misura-avvio"));
    parser.addOptions({ aiuto, versione, nonInterattivo, misuraAvvio });
    OpzioniQt(parser);
    if (!parser.parse(argomenti)) {
        const QStringList ignote = parser.unknownOptionNames();
        static const QRegularExpression senzaValore(QStringLiteral("^Missing value after '(.*)'"));
        const QRegularExpressionMatch m = senzaValore.match(parser.errorText());
        const QString errore = m.hasMatch() ? QStringLiteral("manca il valore di %1").arg(m.captured(1))
            : ignote.isEmpty()
            ? parser.errorText()
            : QStringLiteral("opzione sconosciuta: %1%2")
                  .arg(ignote.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), ignote.first());
        std::fprintf(stderr, "telvar-effetti: %s (telvar-effetti --help per l'uso)\n", qPrintable(errore));
        return 2;
    }
    if (parser.isSet(aiuto)) {
        std::fputs(Uso, stdout);
        return 0;
    }
    if (parser.isSet(versione)) {
        std::printf("telvar-effetti %s\n", TELVAR_VERSIONE);
        return 0;
    }
    // Our patterns are short and each is matched a few times per run: compiling them to machine
    // code cost about 3 ms of every start and saved nothing measurable in the long runs.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    AvvioQt::PreparaCartellaRuntime();
    QApplication app(argc, argv);
    AvvioQt::CaricaTraduzioniQt();
    QApplication::setApplicationName(QStringLiteral("Telvar Effetti"));
    QApplication::setApplicationVersion(QStringLiteral(TELVAR_VERSIONE));
    // Qt's own dialogs and buttons in the user's language (package qt6-translations-l10n).
    QTranslator traduzioneQt;
    if (traduzioneQt.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduzioneQt);
    // The program ends when its main window is unloaded, not when a window happens to close.
    QApplication::setQuitOnLastWindowClosed(false);

    const bool interattivo = !parser.isSet(nonInterattivo);
    const bool misura = parser.isSet(misuraAvvio);
    const QString rigaComando = parser.positionalArguments().join(QLatin1Char(' '));

    Avvio* corrente = nullptr;
    auto messaggi
        = CreaMessaggiAvvio([&corrente] { return corrente ? corrente->Stato().ogMenu : nullptr; }, interattivo);
    Avvio avvio(*messaggi);
    corrente = &avvio;
    RegistraFinestreStampa();
    RegistraStampante();
    avvio.RegistraForm(QStringLiteral("FrmStaRiBa"), [](Avvio& a) {
        auto* f = new FrmStaRiBa(a);
        f->scaricaAnteprima = ScaricaAnteprima;
        return f;
    });
    avvio.RegistraForm(QStringLiteral("FrmStaDeffet"), [](Avvio& a) {
        auto* f = new FrmStaDeffet(a);
        f->scaricaAnteprima = ScaricaAnteprima;
        return f;
    });
    CollegaConfigurazione(avvio);

    int esito = 0;
    QObject::connect(
        &avvio, &Avvio::Terminato, &app, [&esito] { QCoreApplication::exit(esito); }, Qt::QueuedConnection);
    if (misura)
        QObject::connect(&avvio, &Avvio::FormMostrata, &app, [&tempo](const QString& nome) {
            // Under callgrind the profile up to here is written now (nothing happens otherwise).
            CALLGRIND_DUMP_STATS_AT("form mostrata");
            std::printf("mostrata %s %lld\n", qPrintable(nome), static_cast<long long>(tempo.elapsed()));
            std::fflush(stdout);
        });
    QTimer::singleShot(0, &app, [&] {
        if (Main(avvio, rigaComando) != 0)
            esito = 1;
    });
    return QApplication::exec();
}
