// Two telvar-cbi exports at once, of two batches with the same payment type: their numbers never
// overlap (each run takes the counter under a lock), or one of them is refused with the message.
#include "FixtureRiBa.h"
#include "FonteDatiPg.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>

class TstConcorrenza : public QObject {
    Q_OBJECT
private slots:
    void dueEsportazioni_data() { righeMotori(); }
    void dueEsportazioni()
    {
        APRI_DB(p);
        FixtureRiBa f(p);
        f.base(41);
        const int perDistinta = 400;
        for (int d = 0; d < 2; ++d)
            for (int i = 1; i <= perDistinta; ++i) {
                ScadenzaProva s;
                s.numProg = d * perDistinta + i;
                s.numDist = 7 + d;
                s.dataScad = QStringLiteral("2026-04-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
                f.scadenza(s);
            }
        p.dir.scrivi("valori.ini", "[Valori]\nidazienda=01\n");
        p.dir.scrivi("telvar.ini", "[Parametri Generali]\nOrdIniDBase=\n[Riba]\nRottDopo10=N\n");
        // The other process reaches the test's private schema through the connect string.
        const QString db = p.schemaPg.isEmpty() ? p.dir.path("azienda.db")
                                                : DbProva::odbcPg() + ";ConnSettings=SET search_path TO " + p.schemaPg;
        QProcess corse[2];
        for (int d = 0; d < 2; ++d)
            corse[d].start(QStringLiteral(TELVAR_CBI),
                { "--db", db, "--values", p.dir.path("valori.ini"), "--ini", p.dir.path("telvar.ini"), "--work-date",
                    "30/04/2026", "export", "--batch", QString::number(7 + d), "--created", "02/03/2026", "--out",
                    p.dir.path(QStringLiteral("R%1.SEQ").arg(7 + d)) });
        int scritti = 0;
        for (int d = 0; d < 2; ++d) {
            QVERIFY(corse[d].waitForFinished(120000));
            const QString err = QString::fromUtf8(corse[d].readAllStandardError());
            if (corse[d].exitCode() == 0) {
                ++scritti;
                QVERIFY(QFile::exists(p.dir.path(QStringLiteral("R%1.SEQ").arg(7 + d))));
            } else {
                QCOMPARE(corse[d].exitCode(), 2);
                QVERIFY2(err.contains("numerazione in uso da un'altra elaborazione"), qPrintable(err));
                QVERIFY2(err.contains("del numeratore\nErrore(3260)"), qPrintable(err));
                QVERIFY(!QFile::exists(p.dir.path(QStringLiteral("R%1.SEQ").arg(7 + d))));
            }
        }
        QVERIFY(scritti >= 1);
        // Every number handed out once, and they follow on from the counter without a gap.
        Query q;
        const QString k = q.ApriQuery(p.db, p.conn, {},
            "SELECT NumEffetto, NumDist FROM Scadenze WHERE NumEffetto IS NOT NULL AND NumEffetto > 0");
        QSet<long> numeri;
        int righe = 0;
        for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
            numeri.insert(static_cast<long>(Gen::ConvertiNumero(q.Campo(k, "NumEffetto"))));
            ++righe;
        }
        q.ChiudiQuery(k);
        QCOMPARE(righe, scritti * perDistinta);
        QCOMPARE(numeri.size(), righe);
        for (long n = 42; n < 42 + righe; ++n)
            QVERIFY2(numeri.contains(n), qPrintable(QString::number(n)));
        QCOMPARE(f.valore("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = 'RB'").toLongLong(), 41LL + righe);
        const QStringList resti = QDir(p.dir.path()).entryList({ ".*" }, QDir::Files | QDir::Hidden);
        QCOMPARE(resti, QStringList());
    }

    // A clerk's script on a data source of odbc.ini: the login comes from the menu's values
    // ("SqlLogin", "SqlPwd"), the other settings from "ConnectDBAzie", as for the forms.
    void fonteDatiDelMenu_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }
    void fonteDatiDelMenu()
    {
        APRI_DB(p);
        FixtureRiBa f(p);
        f.base(41);
        ScadenzaProva s;
        s.numProg = 1;
        s.numDist = 7;
        f.scadenza(s);
        const QString odbcIni = ScriviOdbcIniPg(p.dir, QStringLiteral("DittaProva"));
        QVERIFY(!odbcIni.isEmpty());
        // The test server trusts its users: a password that braces must keep whole is enough.
        p.dir.scrivi("valori.ini",
            QStringLiteral("[Valori]\nidazienda=01\nNomeDBAzie=DittaProva\nSqlLogin=telvar\nSqlPwd=a;b}c\n"
                           "ConnectDBAzie=ODBC;ConnSettings=SET search_path TO %1\n")
                .arg(p.schemaPg)
                .toUtf8());
        p.dir.scrivi("telvar.ini", "[Parametri Generali]\nOrdIniDBase=\n[Riba]\nRottDopo10=N\n");
        QProcess corsa;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ODBCINI"), odbcIni);
        corsa.setProcessEnvironment(env);
        corsa.start(QStringLiteral(TELVAR_CBI),
            { "--values", p.dir.path("valori.ini"), "--ini", p.dir.path("telvar.ini"), "--work-date", "30/04/2026",
                "export", "--batch", "7", "--created", "02/03/2026", "--out", p.dir.path("R7.SEQ") });
        QVERIFY(corsa.waitForFinished(120000));
        const QString err = QString::fromUtf8(corsa.readAllStandardError());
        QVERIFY2(corsa.exitCode() == 0, qPrintable(err));
        QVERIFY(QFile::exists(p.dir.path("R7.SEQ")));
        QCOMPARE(f.valore("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = 'RB'").toLongLong(), 42LL);
        QVERIFY2(!err.contains(QLatin1String("a;b}c")), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TstConcorrenza)
#include "tst_concorrenza.moc"
