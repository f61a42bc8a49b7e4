// Start-up steps 7 and 8: the company database named by the menu opened and the company
// defaults set, or the failure's message and the close.
#include "AvvioDatabase.h"
#include "SupportoConnessione.h"
#include "TempDir.h"

#include <QTest>

class TstAvvioDb : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the name to open, the expected result (0 when the open succeeds, -1 when it
    // fails) and the text that the single failure message must start with. The message column is
    // only checked on failure rows.
    void apertura_data()
    {
        QTest::addColumn<QString>("nome"); // "@" = the temporary folder
        QTest::addColumn<int>("esito");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("company file") << "@/azienda.db" << 0 << "";
        QTest::newRow("missing file") << "@/manca.db" << -1 << "MsgErrfrm: Errore(3024)";
        QTest::newRow("not a database") << "@/telvar.ini" << -1 << "MsgErrfrm: Errore(3343)";
        QTest::newRow("unreachable data source")
            << "ODBC;DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=x;UID=telvar;PWD=nascosta" << -1
            << "MsgErrfrm: Errore(3151)";
        // An empty name fails the same way a missing file does, with error 3024.
        QTest::newRow("no name") << "" << -1 << "MsgErrfrm: Errore(3024)";
    }
    void apertura()
    {
        QFETCH(QString, nome);
        QFETCH(int, esito);
        QFETCH(QString, messaggio);
        TempDir dir;
        {
            Database db;
            const QString c = db.CreaDatabase(dir.path(QStringLiteral("azienda.db")));
            db.EseguiScript(c, Database::Schema(QStringLiteral("company.sqlite.sql")));
            db.Esegui(c, QStringLiteral("INSERT INTO Monete (Moneta, NumDec, NumDecGest) VALUES ('L.', 0, 0)"));
        }
        ParametriAvvioDb p;
        // The row's "@" is replaced by the folder of this run, because that folder is only known
        // once TempDir exists.
        p.nomeDb = nome.replace(QLatin1String("@"), dir.path());
        // OrdIniDBase names telvar.ini itself, so the terminal's file also serves as the common
        // settings file.
        p.fileIniTerminale = dir.scrivi(QStringLiteral("telvar.ini"), "[Parametri Generali]\nOrdIniDBase=telvar.ini\n");
        MenuProva menu;
        menu.Imposta(QStringLiteral("DescAzie"), QStringLiteral("Ditta di prova"));
        MessaggiProva msg;
        FinestraRegistrata finestra;
        int chiusure = 0;
        // The lambda stands for the program's close and only counts how often it is called.
        const EsitoAvvioDb r = AvviaDatabaseDitta(p, menu, msg, &finestra, [&] { ++chiusure; });
        QCOMPARE(r.esito, esito);
        // The connection window is shown exactly once, both when the open succeeds and on every
        // failure row.
        QCOMPARE(finestra.eventi, QStringList { QStringLiteral("Mostra Connessione primaria al database") });
        if (esito == 0) {
            QVERIFY(msg.registro.isEmpty());
            QVERIFY(r.ditta);
            QCOMPARE(r.ditta->osDescAzie, QStringLiteral("Ditta di prova"));
            QCOMPARE(r.ditta->oiDecLira, 0);
            QCOMPARE(r.ditta->oiDecEuro, 2); // Euro missing from Monete
            QVERIFY(r.connessione->ogDaoDitta && r.connessione->ogDaoDitta->Db().isOpen());
        } else {
            QVERIFY(!r.ditta);
            QVERIFY2(msg.registro.size() == 1 && msg.registro[0].startsWith(messaggio),
                qPrintable(msg.registro.join(u'\n')));
            QVERIFY(!msg.registro[0].contains(QLatin1String("nascosta")));
            // After a failed open the connection text is either empty or an "Err: " code, never an
            // open "Conn" name.
            QVERIFY(r.connessione->osConnessione.isEmpty()
                || r.connessione->osConnessione.startsWith(QLatin1String("Err: ")));
        }
        QCOMPARE(chiusure, 0); // the failures of the open itself leave the close to the start-up
    }
};

QTEST_GUILESS_MAIN(TstAvvioDb)
#include "tst_avviodb.moc"
