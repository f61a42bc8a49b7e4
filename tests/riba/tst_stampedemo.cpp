// The reports of telvar-cbi on the demo database, as their PDF reads, against reference texts:
// a change in the layout, the wording, the order or the totals of a report shows here, line by
// line. TELVAR_RIGENERA=1 writes the references anew (review them with git diff).
#include "Golden.h"
#include "Processo.h"
#include "TempDir.h"

#include <QTest>

class TstStampeDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (const QString manca = mancaPdftotext(); !manca.isEmpty())
            QSKIP(qPrintable(manca));
        const Esito e
            = esegui(QStringLiteral(TELVAR_CBI), { QStringLiteral("demo-db"), m_dir.path(QStringLiteral("demo.db")) });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
    }

    void testo_data()
    {
        QTest::addColumn<QStringList>("comando");
        QTest::addColumn<QString>("riferimento");
        QTest::newRow("distinta con subtotali")
            << QStringList { "distinta", "--year", "2025", "--subtotals" } << "tests/distinta/golden/distinta-demo.txt";
        QTest::newRow("distinta per nome, indirizzi, CUP e CIG") << QStringList { "distinta", "--year", "2025",
            "--by-name", "--addresses", "--cup-cig" } << "tests/distinta/golden/distinta-demo-nome.txt";
        QTest::newRow("tracciato RiBa") << QStringList { "listing", "--batch", "1", "--created", "31/05/2025" }
                                        << "tests/riba/golden/tracciato-demo-riba.txt";
        QTest::newRow("tracciato RID") << QStringList { "listing", "--batch", "2", "--created", "31/05/2025", "--rid" }
                                       << "tests/riba/golden/tracciato-demo-rid.txt";
    }
    void testo()
    {
        QFETCH(QStringList, comando);
        QFETCH(QString, riferimento);
        const QString pdf = m_dir.path(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            QStringList { "--db", m_dir.path(QStringLiteral("demo.db")), "--work-date", "31/05/2025" } + comando
                + QStringList { "--pdf", pdf });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        VERIFICA_GOLDEN(riferimento, testoPdf(pdf).toUtf8());
    }

private:
    TempDir m_dir;
};

QTEST_MAIN(TstStampeDemo)
#include "tst_stampedemo.moc"
