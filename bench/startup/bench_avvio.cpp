// Time from launching a program to its window being shown: telvar-effetti (through the menu link,
// up to its function form) and a minimal Qt program with an empty window, measured the same way
// (process start to the "mostrata" line on its standard output). A third figure, the same window
// showing one line of text, adds the font database every form with text loads: the start-up is
// set against it. The program runs against a menu offering the one request for the start-up's
// values and against one serving single requests; the requests each served up to the form tell
// what a slow link between them would cost.
// With TELVAR_CALLGRIND=<file> set, one more start-up runs under callgrind, the program dumps its
// profile to <file>.1 when the form shows, and the instructions executed up to then are printed:
// unlike times, that count does not change with the load of the machine.
#include "Database.h"
#include "ServerMenu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// Milliseconds from start to the "mostrata" line; -1 on failure. The event loop keeps running
// meanwhile, so that the menu's side of the link answers the program while it starts.
double Misura(QProcess& p, const QString& programma, const QStringList& argomenti,
    const std::function<void()>& allaForm = {}, int attesaMs = 30000)
{
    QElapsedTimer t;
    QEventLoop ciclo;
    double risultato = -1;
    QByteArray uscita;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &ciclo, [&] {
        uscita += p.readAllStandardOutput();
        if (risultato < 0 && uscita.contains("mostrata")) {
            risultato = double(t.nsecsElapsed()) / 1e6;
            if (allaForm)
                allaForm();
            ciclo.quit();
        }
    });
    QObject::connect(&p, &QProcess::finished, &ciclo, &QEventLoop::quit);
    QTimer::singleShot(attesaMs, &ciclo, &QEventLoop::quit);
    t.start();
    p.start(programma, argomenti);
    ciclo.exec();
    return risultato;
}

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Stampa(const char* nome, std::vector<double> v, const QString& nota = {})
{
    std::sort(v.begin(), v.end());
    if (v.empty()) {
        std::printf("%-40s nessuna misura riuscita\n", nome);
        return;
    }
    std::printf("%-40s mediana %7.1f ms   min %7.1f   max %7.1f   (%zu avvii)%s\n", nome, Mediana(v), v.front(),
        v.back(), v.size(), qPrintable(nota));
}

QString Rapporto(const std::vector<double>& v, const std::vector<double>& base)
{
    const double a = Mediana(v), b = Mediana(base);
    return a > 0 && b > 0 ? QStringLiteral("   %1x la finestra con un testo").arg(a / b, 0, 'f', 2) : QString();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int giri = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const QString id = QStringLiteral("bench%1").arg(QCoreApplication::applicationPid());
    // A company database and the terminal's ini for the program to open, as the menu gives them.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("azienda.db"));
    {
        Database d;
        d.EseguiScript(d.CreaDatabase(db), Database::Schema(QStringLiteral("company.sqlite.sql")));
    }
    QFile ini(dir.filePath(QStringLiteral("telvar.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Parametri Generali]\nOrdIniDBase=telvar.ini\n") < 0)
        return 1;
    ini.close();
    ServerMenu server;
    server.percorsoIni = ini.fileName();
    server.Valori().Imposta(QStringLiteral("NomeDBAzie"), db);
    server.Avvia(id);

    const QStringList argomenti { QStringLiteral("--misura-avvio"), QStringLiteral("--non-interattivo"),
        QStringLiteral("/M:") + id, QStringLiteral("/P:46"), QStringLiteral("/F:FrmStaRiBa") };
    // Ends the program as its menu does, waiting for it to go.
    auto chiudi = [&server](QProcess& p) {
        try {
            server.InviaComandoEAttendi(QStringLiteral("fine"));
        } catch (...) {
        }
        if (p.state() != QProcess::NotRunning) {
            QEventLoop attesa;
            QObject::connect(&p, &QProcess::finished, &attesa, &QEventLoop::quit);
            QTimer::singleShot(60000, &attesa, &QEventLoop::quit);
            if (p.state() != QProcess::NotRunning)
                attesa.exec();
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished();
            }
        }
    };

    std::vector<double> telvar, singole, vuota, etichetta;
    qint64 richieste = -1, richiesteSingole = -1;
    // One start-up against the menu as it is set now; the requests it served up to the form.
    auto avvio = [&](std::vector<double>& tempi, qint64& servite, int giro) {
        QProcess p;
        const qint64 prima = server.RichiesteServite();
        const double ms = Misura(
            p, QStringLiteral(TELVAR_EFFETTI), argomenti, [&] { servite = server.RichiesteServite() - prima; });
        if (ms >= 0)
            tempi.push_back(ms);
        else
            std::fprintf(stderr, "telvar-effetti: avvio %d non misurato\n", giro);
        chiudi(p);
    };
    for (int i = 0; i < giri; ++i) {
        server.offreLetture = true;
        avvio(telvar, richieste, i + 1);
        server.offreLetture = false;
        avvio(singole, richiesteSingole, i + 1);

        QProcess q;
        const double v = Misura(q, QStringLiteral(FINESTRA_VUOTA), {});
        if (v >= 0)
            vuota.push_back(v);
        q.waitForFinished(10000);

        QProcess e;
        const double t = Misura(e, QStringLiteral(FINESTRA_VUOTA), { QStringLiteral("--etichetta") });
        if (t >= 0)
            etichetta.push_back(t);
        e.waitForFinished(10000);
    }
    Stampa("Qt, finestra vuota", vuota);
    Stampa("Qt, finestra con un testo", etichetta);
    Stampa("telvar-effetti (form mostrata)", telvar, Rapporto(telvar, etichetta));
    Stampa("telvar-effetti, menu a richieste singole", singole, Rapporto(singole, etichetta));
    std::printf("%-40s %lld con la richiesta unica dei valori, %lld a richieste singole\n",
        "richieste al menu fino alla form", richieste, richiesteSingole);

    const QString profilo = qEnvironmentVariable("TELVAR_CALLGRIND");
    if (!profilo.isEmpty()) {
        QFile::remove(profilo + QStringLiteral(".1"));
        QProcess p;
        // The program dumps the profile itself the moment its form shows.
        const double ms = Misura(p, QStringLiteral("valgrind"),
            QStringList { QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + profilo }
                + QStringList { QStringLiteral(TELVAR_EFFETTI) } + argomenti,
            {}, 300000);
        chiudi(p);
        // The dump's "totals:" line (or "summary:") holds the instructions executed.
        QFile dump(profilo + QStringLiteral(".1"));
        qlonglong istruzioni = -1;
        if (ms >= 0 && dump.open(QIODevice::ReadOnly))
            while (!dump.atEnd()) {
                const QByteArray riga = dump.readLine().trimmed();
                if (riga.startsWith("totals:") || riga.startsWith("summary:"))
                    istruzioni = riga.mid(riga.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
            }
        if (istruzioni < 0)
            std::printf("%-32s profilo non riuscito\n", "callgrind (fino alla form)");
        else
            std::printf("%-32s %lld istruzioni   (profilo %s)\n", "callgrind (fino alla form)", istruzioni,
                qPrintable(dump.fileName()));
    }
    return telvar.empty() ? 1 : 0;
}
