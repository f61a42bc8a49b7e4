// telvar-effetti: started by the menu with the parameter text "/M:<menu> /P:<key> [<secondary key>]
// /F:<form> /I:<terminal ini>". Options before the parameters:
//   --non-interattivo  messages on standard error, questions answered with their default
//   --misura-avvio     prints "mostrata <ms>" when the function form is shown (benchmark)
#include "Avvio.h"
#include "AvvioConfigurazione.h"
#include "AvvioQt.h"
#include "FinestreStampa.h"
#include "FrmStaDeffet.h"
#include "FrmStaRiBa.h"
#include "FrmVStampa.h"
#include "MessaggiAvvio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(x)
#endif

namespace {
// The program's entry: start-up, then life on window events and menu commands.
int Main(Avvio& avvio, const QString& rigaComando) { return avvio.InizializzaProgramma(46, QString(), rigaComando); }
} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer tempo;
    tempo.start();
    // Our patterns are short and each is matched a few times per run: compiling them to machine
    // code cost about 3 ms of every start and saved nothing measurable in the long runs.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    AvvioQt::PreparaCartellaRuntime();
    QApplication app(argc, argv);
    AvvioQt::CaricaTraduzioniQt();
    QApplication::setApplicationName(QStringLiteral("Telvar Effetti"));
    // The program ends when its main window is unloaded, not when a window happens to close.
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList argomenti = QApplication::arguments().mid(1);
    const bool interattivo = argomenti.removeAll(QStringLiteral("--non-interattivo")) == 0;
    const bool misura = argomenti.removeAll(QStringLiteral("--misura-avvio")) > 0;
    const QString rigaComando = argomenti.join(QLatin1Char(' '));

    Avvio* corrente = nullptr;
    auto messaggi
        = CreaMessaggiAvvio([&corrente] { return corrente ? corrente->Stato().ogMenu : nullptr; }, interattivo);
    Avvio avvio(*messaggi);
    corrente = &avvio;
    RegistraFinestreStampa();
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
