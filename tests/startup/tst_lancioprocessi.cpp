// The real programs: telvar-effetti launched against the menu's side of the link (in this process
// or the telvar-menu program), driven with the menu's commands.
#include "Database.h"
#include "ServerMenu.h"
#include "TempDir.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The process id plus a fixed tag per test, so each test links to its own menu and concurrent runs
// of this test program do not meet.
QString IdMenu(const char* nome)
{
    return QStringLiteral("t%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(nome));
}

// A company database and the terminal's ini the menu points the program to.
struct Azienda {
    // Declared first, so it is built before db and ini are filled in and destroyed only after
    // them.
    TempDir dir;
    QString db, ini;
    Azienda()
    {
        db = dir.path(QStringLiteral("azienda.db"));
        // The Database is local, so it is gone once the constructor returns, before the menu
        // points any program to the file.
        Database d;
        const QString c = d.CreaDatabase(db);
        d.EseguiScript(c, Database::Schema(QStringLiteral("company.sqlite.sql")));
        ini = dir.scrivi(QStringLiteral("telvar.ini"), "[Parametri Generali]\nOrdIniDBase=telvar.ini\n");
    }
    // Every test calls this before Avvia, so the program's first reads find the ini and the
    // company database.
    void Prepara(ServerMenu& server) const
    {
        server.percorsoIni = ini;
        server.Valori().Imposta(QStringLiteral("NomeDBAzie"), db);
        server.Valori().Imposta(QStringLiteral("DescAzie"), QStringLiteral("Ditta di prova"));
    }
};

// The form is up once it answers "preppassaa" with its pass-to entry (commands may also arrive
// while the program is still starting, and are then served in the middle of the start-up).
bool AttendiForm(ServerMenu& server, const QString& form)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        // Before the link, or while the program is busy starting, the command can throw; the
        // failure is ignored and the loop asks again after 50 ms.
        try {
            server.InviaComandoEAttendi(QStringLiteral("preppassaa"));
        } catch (...) {
        }
        // An entry names the form between vertical bars, as in "Stampa Distinta|FrmStaRiBa|K2";
        // the list is cleared on a match so that later checks see only new entries.
        for (const QString& voce : std::as_const(server.passaA))
            if (voce.contains(QLatin1Char('|') + form + QLatin1Char('|'))) {
                server.passaA.clear();
                return true;
            }
        QTest::qWait(50);
    }
    return false;
}

struct Satellite {
    QProcess processo;
    // The spy is made before start, so a process that ends at once still has its finished signal
    // counted.
    std::unique_ptr<QSignalSpy> finito;
    explicit Satellite(const QStringList& argomenti)
    {
        finito = std::make_unique<QSignalSpy>(&processo, &QProcess::finished);
        processo.start(QStringLiteral(TELVAR_EFFETTI), argomenti);
    }
    // A test that fails early leaves the program running; it is killed here so it does not outlive
    // the test.
    ~Satellite()
    {
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished(5000);
        }
    }
};
} // namespace

class TstLancioProcessi : public QObject {
    Q_OBJECT
private slots:
    void lancioComandiEFine_data();
    void lancioComandiEFine();
    void fineConMascheraModale();
    void senzaMenu();
    void menuScomparso();
    void formInesistente();
    void conIlProgrammaMenu_data();
    void conIlProgrammaMenu();
    void ridSullaMascheraRiBa();
};

void TstLancioProcessi::lancioComandiEFine_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("ricevute") << "FrmStaRiBa";
    QTest::newRow("distinta") << "FrmStaDeffet";
}

void TstLancioProcessi::lancioComandiEFine()
{
    QFETCH(QString, form);
    const QString id = IdMenu(QTest::currentDataTag());
    Azienda azienda;
    ServerMenu server;
    azienda.Prepara(server);
    // The menu's own launch parameters name the same form the program is told to open.
    server.datiLancio.osParam = QStringLiteral("/F:") + form;
    server.Avvia(id);
    // Made after Avvia but before the program starts, so the link cannot happen before the spy
    // listens.
    QSignalSpy collegato(&server, &ServerMenu::Collegato);
    Satellite s({ QStringLiteral("--non-interattivo"), QStringLiteral("/M:") + id, QStringLiteral("/P:46 sec uno"),
        QStringLiteral("/F:") + form });
    QVERIFY(collegato.wait(15000));
    // The second argument of Collegato carries the text after the first word of /P:, here "sec
    // uno" from "/P:46 sec uno".
    QCOMPARE(collegato.first().value(1).toString(), QStringLiteral("sec uno"));
    QVERIFY(AttendiForm(server, form));

    QCOMPARE(server.InviaComandoEAttendi(QStringLiteral("esiste")), QVariant(true));

    // Re-activated by another program with a new secondary key.
    server.datiLancio.osChiLancia = QStringLiteral("12");
    // The new launcher key is already in the menu when "attiva" arrives with the secondary key K2;
    // the answer is an empty string and the menu logs the key.
    QCOMPARE(server.InviaComandoEAttendi(QStringLiteral("attiva"), {}, QStringLiteral("K2")), QVariant(QString()));
    QVERIFY(server.Registro().contains(QStringLiteral("AttivaChiave K2")));
    server.InviaComandoEAttendi(QStringLiteral("preppassaa"));
    // Exactly one entry now, carrying the key K2 sent with "attiva".
    QCOMPARE(server.passaA, QStringList { QStringLiteral("Stampa Distinta|%1|K2").arg(form) });

    QCOMPARE(server.InviaComandoEAttendi(QStringLiteral("Fine")), QVariant(QString()));
    // finished may already have fired, and wait() would then wait for a second emission, so the
    // count is checked first.
    QVERIFY(s.finito->count() == 1 || s.finito->wait(10000));
    QCOMPARE(s.processo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(s.processo.exitCode(), 0);
    // The program unlinked under its /P: number and did not ask the menu to show itself again.
    QVERIFY(server.Registro().contains(QStringLiteral("Disconnetti 46")));
    QVERIFY(!server.Registro().contains(QStringLiteral("MostraMenu Tutti")));
}

// Started without --non-interattivo, so the message window really opens and stays up.
void TstLancioProcessi::fineConMascheraModale()
{
    const QString id = IdMenu("modale");
    Azienda azienda;
    ServerMenu server;
    azienda.Prepara(server);
    server.Avvia(id);
    QSignalSpy collegato(&server, &ServerMenu::Collegato);
    Satellite s({ QStringLiteral("/M:") + id, QStringLiteral("/P:46"), QStringLiteral("/F:FrmStaDeffet") });
    QVERIFY(collegato.wait(15000));
    QVERIFY(AttendiForm(server, QStringLiteral("FrmStaDeffet")));
    // "FEInvio" opens the message window (modal) and waits for the operator.
    bool risposto = false;
    // Sent without waiting: the callback would run only on the answer, which the open window holds
    // back.
    server.InviaComando(QStringLiteral("FEInvio"), QVariantList { QStringLiteral("Inviate: 2") }, {}, {},
        [&risposto](bool, const QVariant&) { risposto = true; });
    // "fine" is refused with this answer while a modal window is up, and the program keeps running
    // and stays linked.
    QCOMPARE(server.InviaComandoEAttendi(QStringLiteral("fine")), QVariant(QStringLiteral("Maschera Modal")));
    QVERIFY(!risposto);
    QCOMPARE(server.InviaComandoEAttendi(QStringLiteral("esiste")), QVariant(true));
    QCOMPARE(s.processo.state(), QProcess::Running);
    QVERIFY(!server.Registro().contains(QStringLiteral("Disconnetti 46")));
}

// No menu is started under this name, so the program cannot link: it ends on its own with code 1
// and the message on standard error.
void TstLancioProcessi::senzaMenu()
{
    Satellite s({ QStringLiteral("--non-interattivo"), QStringLiteral("/M:") + IdMenu("assente"),
        QStringLiteral("/P:46"), QStringLiteral("/F:FrmStaRiBa") });
    QVERIFY(s.finito->wait(15000));
    QCOMPARE(s.processo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(s.processo.exitCode(), 1);
    const QString errore = QString::fromUtf8(s.processo.readAllStandardError());
    QVERIFY2(errore.contains(QStringLiteral("Il menu principale non è in esecuzione\n"
                                            "Questo programma non può essere eseguito autonomamente")),
        qPrintable(errore));
}

void TstLancioProcessi::menuScomparso()
{
    const QString id = IdMenu("scomparso");
    Azienda azienda;
    // Held through a pointer so the menu can be destroyed in the middle of the test.
    auto server = std::make_unique<ServerMenu>();
    azienda.Prepara(*server);
    server->Avvia(id);
    QSignalSpy collegato(server.get(), &ServerMenu::Collegato);
    Satellite s({ QStringLiteral("--non-interattivo"), QStringLiteral("/M:") + id, QStringLiteral("/P:46"),
        QStringLiteral("/F:FrmStaDeffet") });
    QVERIFY(collegato.wait(15000));
    QVERIFY(AttendiForm(*server, QStringLiteral("FrmStaDeffet")));
    // The menu goes away: the program closes by itself instead of staying orphaned.
    server.reset();
    QVERIFY(s.finito->wait(15000));
    QCOMPARE(s.processo.exitStatus(), QProcess::NormalExit);
    // Losing the menu is a normal end, with exit code 0.
    QCOMPARE(s.processo.exitCode(), 0);
}

void TstLancioProcessi::formInesistente()
{
    const QString id = IdMenu("inesistente");
    Azienda azienda;
    ServerMenu server;
    azienda.Prepara(server);
    server.Avvia(id);
    // The form name is unknown; the program still links first, as the disconnection in the menu's
    // log shows.
    Satellite s({ QStringLiteral("--non-interattivo"), QStringLiteral("/M:") + id, QStringLiteral("/P:46"),
        QStringLiteral("/F:FrmStaRiBaX") });
    QVERIFY(s.finito->wait(15000));
    QCOMPARE(s.processo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(s.processo.exitCode(), 1);
    const QString errore = QString::fromUtf8(s.processo.readAllStandardError());
    QVERIFY2(errore.contains(QStringLiteral("La form richiesta e' inesistente")), qPrintable(errore));
    QVERIFY(server.Registro().contains(QStringLiteral("Disconnetti 46")));
}

void TstLancioProcessi::conIlProgrammaMenu_data()
{
    QTest::addColumn<QStringList>("opzioni");
    // An empty list adds no option, so telvar-menu serves the single request for the start-up
    // values.
    QTest::newRow("una richiesta per i valori dell'avvio") << QStringList {};
    // As a menu that serves single requests only: the program falls back to them.
    QTest::newRow("richieste singole") << QStringList { QStringLiteral("--richieste-singole") };
}

void TstLancioProcessi::conIlProgrammaMenu()
{
    QFETCH(QStringList, opzioni);
    const QString id = IdMenu(opzioni.isEmpty() ? "menu" : "menu-singole");
    Azienda azienda;
    const QString valori = azienda.dir.scrivi(QStringLiteral("valori.ini"),
        QStringLiteral("[Valori]\nNomeDBAzie=%1\nDescAzie=Ditta di prova\n").arg(azienda.db).toUtf8());
    QProcess menu;
    // --key-sec gives the secondary key that shows up in the menu's log as "Connetti <id> 46 k 1".
    menu.start(QStringLiteral(TELVAR_MENU),
        QStringList { QStringLiteral("--headless"), QStringLiteral("--id"), id, QStringLiteral("--values"), valori,
            QStringLiteral("--ini"), azienda.ini, QStringLiteral("--param"), QStringLiteral("/J:Rid"),
            QStringLiteral("--lancia"), QStringLiteral("FrmStaRiBa"), QStringLiteral("--key-sec"),
            QStringLiteral("k 1"), QStringLiteral("--opzione-satellite"), QStringLiteral("--non-interattivo") }
            + opzioni);
    QVERIFY(menu.waitForStarted(5000));
    // Runs telvar-menu's send command against this menu, waits up to 30 s, keeps the trimmed
    // standard output and returns the exit code.
    const auto invia = [&id](const QStringList& argomenti, QString* uscita) {
        QProcess p;
        p.start(QStringLiteral(TELVAR_MENU),
            QStringList { QStringLiteral("send"), QStringLiteral("--id"), id } + argomenti);
        p.waitForFinished(30000);
        *uscita = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitCode();
    };
    QString uscita;
    // Until the program has linked, the menu says there is nobody to talk to.
    QTRY_VERIFY_WITH_TIMEOUT(invia({ QStringLiteral("esiste") }, &uscita) == 0, 15000);
    // QTRY repeated the send until it exited with 0, for at most 15 s; the answer of that last try
    // is checked here.
    QCOMPARE(uscita, QStringLiteral("true"));
    QCOMPARE(invia({ QStringLiteral("paramprgclie") }, &uscita), 0);
    QCOMPARE(uscita, QStringLiteral("$Default$"));
    QCOMPARE(invia({ QStringLiteral("fine") }, &uscita), 0);
    QCOMPARE(uscita, QString());
    // "fine" closes the program, and the menu then ends by itself with code 0; its log is read
    // only after that.
    QVERIFY(menu.waitForFinished(15000));
    QCOMPARE(menu.exitCode(), 0);
    const QString registro = QString::fromUtf8(menu.readAllStandardOutput());
    QVERIFY2(registro.contains(QStringLiteral("Connetti %1 46 k 1").arg(id)), qPrintable(registro));
    QVERIFY2(registro.contains(QStringLiteral("Disconnetti 46")), qPrintable(registro));
    // Nobody left: a command fails with a clear message.
    QCOMPARE(invia({ QStringLiteral("esiste") }, &uscita), 1);
}

// The menu launches the bank receipts form for RiBa, then the same program again for RID (and
// back): the open form must serve the kind asked for, never stay as it was.
void TstLancioProcessi::ridSullaMascheraRiBa()
{
    const QString id = IdMenu("rid");
    Azienda azienda;
    const QString valori = azienda.dir.scrivi(QStringLiteral("valori.ini"),
        QStringLiteral("[Valori]\nNomeDBAzie=%1\nDescAzie=Ditta di prova\n").arg(azienda.db).toUtf8());
    QProcess menu;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Turns on the info messages of the telvar.form category, which carry the caricata and
    // riattivata lines waited for below.
    ambiente.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("telvar.form.info=true"));
    menu.setProcessEnvironment(ambiente);
    // Merged, so those messages arrive through readAll whether they are written to standard output
    // or to standard error.
    menu.setProcessChannelMode(QProcess::MergedChannels);
    menu.start(QStringLiteral(TELVAR_MENU),
        QStringList { QStringLiteral("--headless"), QStringLiteral("--id"), id, QStringLiteral("--values"), valori,
            QStringLiteral("--ini"), azienda.ini, QStringLiteral("--lancia"), QStringLiteral("FrmStaRiBa"),
            QStringLiteral("--opzione-satellite"), QStringLiteral("--non-interattivo") });
    QVERIFY(menu.waitForStarted(5000));
    const auto invia = [&id](const QStringList& argomenti) {
        QProcess p;
        p.start(QStringLiteral(TELVAR_MENU),
            QStringList { QStringLiteral("send"), QStringLiteral("--id"), id } + argomenti);
        p.waitForFinished(30000);
        return p.exitCode();
    };
    QString registro;
    // registro grows across calls, so each wait must look for a line not seen before: caricata
    // first, then riattivata with RID, then riattivata with RiBa.
    const auto attendi = [&](const QString& riga) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            registro += QString::fromUtf8(menu.readAll());
            if (registro.contains(riga))
                return true;
            menu.waitForReadyRead(100);
        }
        return false;
    };
    QVERIFY2(
        attendi(QStringLiteral("caricata FrmStaRiBa Preparazione file RiBa - Ditta di prova")), qPrintable(registro));
    // /J:Rid asks the open form for RID; the empty /J: at the next step brings it back to RiBa.
    QCOMPARE(invia({ QStringLiteral("--param"), QStringLiteral("/J:Rid"), QStringLiteral("attiva") }), 0);
    QVERIFY2(
        attendi(QStringLiteral("riattivata FrmStaRiBa Preparazione file RID - Ditta di prova")), qPrintable(registro));
    QCOMPARE(invia({ QStringLiteral("--param"), QStringLiteral("/J:"), QStringLiteral("attiva") }), 0);
    QVERIFY2(
        attendi(QStringLiteral("riattivata FrmStaRiBa Preparazione file RiBa - Ditta di prova")), qPrintable(registro));
    QCOMPARE(invia({ QStringLiteral("fine") }), 0);
    QVERIFY(menu.waitForFinished(15000));
    QCOMPARE(menu.exitCode(), 0);
}

QTEST_MAIN(TstLancioProcessi)
#include "tst_lancioprocessi.moc"
