// The terminal's file search and the choice of the common file at start-up.
#include "Gen.h"
#include "IniRicerca.h"
#include "MessaggiConsole.h"

#include "TempDir.h"

#include <QDir>
#include <QTest>

namespace {
// Builds the four search locations under the temporary folder and creates `sistema`,
// `programma/main` and `corrente` so the candidate files can be written there. `programma` itself
// comes from the `mkpath` of `programma/main`. `TelvarInst.ini` is only named here, and each test
// writes it when it needs it.
PercorsiSistema Percorsi(const TempDir& dir)
{
    for (const char* d : { "sistema", "programma/main", "corrente" })
        QDir(dir.path()).mkpath(QString::fromLatin1(d));
    PercorsiSistema p;
    p.fileInstallazione = dir.path(QStringLiteral("TelvarInst.ini"));
    p.cartellaSistema = dir.path(QStringLiteral("sistema"));
    p.cartellaProgramma = dir.path(QStringLiteral("programma"));
    p.cartellaCorrente = dir.path(QStringLiteral("corrente"));
    return p;
}

// `NumIni` says 3 but the list holds only entries 1 and 2, so an answer of 3 names a missing entry
// and the choice falls back to `OrdIniDBase` (row "voce mancante").
const QByteArray terminale = "[Parametri Generali]\r\n"
                             "NumIni=3\r\n"
                             "OrdIniDBase=solito.ini\r\n"
                             "[Lista File Ini]\r\n"
                             "OrdIniDBase1=uno.ini\r\n"
                             "OrdIniDBase2=due.ini\r\n";
} // namespace

class TstIniRicerca : public QObject {
    Q_OBJECT
private slots:
    // Each candidate in turn: remove the winner, the next one is found.
    void cercaFileTerminale()
    {
        TempDir dir;
        const PercorsiSistema p = Percorsi(dir);
        MessaggiConsole msg(nullptr, {}, nullptr);
        // Expected search order from first to last. The loop below deletes each winner after
        // checking it, so each comparison also proves that the earlier candidates outrank the
        // later ones.
        const QStringList ordine { dir.scrivi(QStringLiteral("sistema/telvar.ini"), "[A]\r\n"),
            dir.scrivi(QStringLiteral("programma/main/telvar.ini"), "[A]\r\n"),
            dir.scrivi(QStringLiteral("corrente/telvar.ini"), "[A]\r\n"),
            dir.scrivi(QStringLiteral("programma/telvar.ini"), "[A]\r\n") };
        // The name holds a space, and the call below pads it with spaces on both sides: the
        // argument is trimmed while the inner space is kept.
        const QString daI = dir.scrivi(QStringLiteral("da I.ini"), "[A]\r\n");
        const QString principale = dir.scrivi(QStringLiteral("principale.ini"), "[A]\r\n");
        // The installation file's `[Setup]` `IniPrincipale` points at `principale.ini`, the answer
        // whenever the argument gives no existing file.
        dir.scrivi(QStringLiteral("TelvarInst.ini"), "[Setup]\r\nIniPrincipale=" + principale.toUtf8() + "\r\n");

        QCOMPARE(
            CercaFileTerminale(QStringLiteral("  ") + daI + QStringLiteral(" "), QStringLiteral("telvar.ini"), p, msg),
            daI);
        // I naming a missing file is ignored: the installation file's IniPrincipale
        QCOMPARE(CercaFileTerminale(dir.path(QStringLiteral("manca.ini")), QStringLiteral("telvar.ini"), p, msg),
            principale);
        // With the file named by `IniPrincipale` gone, the search falls through to the folder
        // candidates.
        QFile::remove(principale);
        for (const QString& atteso : ordine) {
            QCOMPARE(CercaFileTerminale({}, QStringLiteral("telvar.ini"), p, msg), atteso);
            QFile::remove(atteso);
        }
        // Nothing is reported while some file is found; only the search that finds nothing shows
        // the message checked below.
        QVERIFY(msg.Mostrati().isEmpty());
        QCOMPARE(CercaFileTerminale({}, QStringLiteral("telvar.ini"), p, msg), QString());
        QCOMPARE(msg.Mostrati(), QStringList { QStringLiteral("File ini non trovato\r\nSistemare e rieseguire") });
    }

    void sceltaComune_data()
    {
        QTest::addColumn<QByteArray>("dati");
        QTest::addColumn<QStringList>("risposte");
        QTest::addColumn<int>("esito");
        QTest::addColumn<QString>("comune");
        QTest::addColumn<int>("domande"); // input boxes shown
        // `esito` is the return value and `comune` the file picked. Answers 0, empty, a missing
        // entry and a non-number all keep the default `OrdIniDBase`.
        QTest::newRow("risposta 2") << terminale << QStringList { "2" } << 0 << "due.ini" << 1;
        QTest::newRow("risposta 0") << terminale << QStringList { "0" } << 0 << "solito.ini" << 1;
        QTest::newRow("risposta vuota") << terminale << QStringList { "" } << 0 << "solito.ini" << 1;
        QTest::newRow("voce mancante") << terminale << QStringList { "3" } << 0 << "solito.ini" << 1;
        QTest::newRow("non un numero") << terminale << QStringList { "due" } << 0 << "solito.ini" << 1;
        // Without `NumIni` no question is asked and the default is taken as it is.
        QTest::newRow("senza NumIni") << QByteArray("[Parametri Generali]\r\nOrdIniDBase=solito.ini\r\n")
                                      << QStringList {} << 0 << "solito.ini" << 0;
        // An empty `OrdIniDBase` still succeeds, with an empty common file.
        QTest::newRow("OrdIniDBase vuoto")
            << QByteArray("[Parametri Generali]\r\nOrdIniDBase=\r\n") << QStringList {} << 0 << "" << 0;
        // A missing `OrdIniDBase` fails with -1 and shows the error text checked in
        // `sceltaComune`.
        QTest::newRow("OrdIniDBase mancante")
            << QByteArray("[Parametri Generali]\r\nNumIni=0\r\n") << QStringList {} << -1 << "" << 0;
    }
    void sceltaComune()
    {
        QFETCH(QByteArray, dati);
        QFETCH(QStringList, risposte);
        QFETCH(int, esito);
        QFETCH(QString, comune);
        QFETCH(int, domande);
        TempDir dir;
        FileIni f { dir.scrivi(QStringLiteral("telvar.ini"), dati), {} };
        MessaggiConsole msg(nullptr, risposte, nullptr);
        // `ScegliFileComune` fills `f.comune`, so the field is read only after the call.
        QCOMPARE(ScegliFileComune(f, msg, QStringLiteral("azienda.db"), QString()), esito);
        QCOMPARE(f.comune, comune);
        // Only the choice prompts are counted, since the same console may also show other boxes.
        const auto input = std::count_if(msg.Mostrati().cbegin(), msg.Mostrati().cend(),
            [](const QString& s) { return s.startsWith(QLatin1String("Numero di ini scelto")); });
        QCOMPARE(int(input), domande);
        if (esito < 0)
            QCOMPARE(msg.Mostrati().last(),
                QStringLiteral("File di inizializzazione non trovato\no con informazioni non corrette.\n"
                               "Correggere e rieseguire il programma."));
    }

    void promptDellaScelta()
    {
        TempDir dir;
        FileIni f { dir.scrivi(QStringLiteral("telvar.ini"), terminale), {} };
        MessaggiConsole msg(nullptr, { QStringLiteral("1") }, nullptr);
        QCOMPARE(ScegliFileComune(f, msg, {}, {}), 0);
        // The prompt gives the range 0 to `NumIni` and lists each numbered entry. Entry 3 has no
        // name and shows as "3 -> " with nothing after it.
        QCOMPARE(msg.Mostrati().first(),
            QStringLiteral("Numero di ini scelto\r\n(da 0 a 3)\r\n1 -> uno.ini\r\n2 -> due.ini\r\n3 -> "));
    }

    // "VisParam": No chooses again, Yes goes on, Cancel fails.
    void visParam()
    {
        TempDir dir;
        // `VisParam` is inserted right after `NumIni` in `[Parametri Generali]`, which turns on
        // the confirmation box after each choice.
        FileIni f { dir.scrivi(QStringLiteral("telvar.ini"),
                        QByteArray(terminale).replace("NumIni=3\r\n", "NumIni=3\r\nVisParam=db1\r\n")),
            {} };
        {
            // Answers are consumed in order: choose 1, refuse with "no", choose 2, accept with
            // "si". That makes four boxes, prompt, summary, prompt, summary, and index 3 is the
            // second summary.
            MessaggiConsole msg(nullptr,
                { QStringLiteral("1"), QStringLiteral("no"), QStringLiteral("2"), QStringLiteral("si") }, nullptr);
            // The box is shown to whoever sits at the terminal: passwords are masked.
            QCOMPARE(ScegliFileComune(f, msg, QStringLiteral("DRIVER={PostgreSQL Unicode};PWD=Segreto1"),
                         QStringLiteral("ODBC;DSN=x;UID=anna;PWD=Segreto99")),
                0);
            QCOMPARE(f.comune, QStringLiteral("due.ini"));
            QCOMPARE(msg.Mostrati().size(), 4);
            QCOMPARE(msg.Mostrati().at(3),
                QStringLiteral("Parametri letti:\r\nFile dei parametri: due.ini\r\n"
                               "Database: DRIVER={PostgreSQL Unicode};PWD=***\r\n"
                               "Tipo Connessione: ODBC;DSN=x;UID=anna;PWD=***\r\n"));
        }
        // The same `f` is used again: choosing 0 and then cancelling the summary makes the whole
        // choice return -1.
        MessaggiConsole msg(nullptr, { QStringLiteral("0"), QStringLiteral("annulla") }, nullptr);
        QCOMPARE(ScegliFileComune(f, msg, {}, {}), -1);
    }
};

// Runs without a GUI application, matching the console messages built with null parents.
QTEST_GUILESS_MAIN(TstIniRicerca)
#include "tst_ini_ricerca.moc"
