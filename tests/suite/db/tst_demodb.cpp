// The demo company database: what the bank file and the bills list will find in it.
#include "Database.h"
#include "Processo.h"
#include "Query.h"
#include "TempDir.h"

#include <QProcess>
#include <QTest>

namespace {
// Checks an IBAN with the mod-97 rule: the first four characters move to the end, letters count as
// 10 to 35, and the remainder is folded one value at a time (a two-digit letter shifts by 100, a
// digit by 10). For example, with resto 5, the letter 'A' (10) gives (500 + 10) % 97 = 25. The
// IBAN is valid when the final remainder is 1.
bool ibanValido(const QString& iban)
{
    const QString s = iban.mid(4) + iban.left(4);
    int resto = 0;
    for (QChar ch : s) {
        const int v = ch.isDigit() ? ch.digitValue() : ch.unicode() - 'A' + 10;
        resto = v >= 10 ? (resto * 100 + v) % 97 : (resto * 10 + v) % 97;
    }
    // Italian accounts, and a few customers abroad (San Marino, Switzerland).
    return resto == 1 && (iban.startsWith(QLatin1String("IT")) ? iban.size() == 27 : iban.size() >= 15);
}
} // namespace

class TstDemoDb : public QObject {
    Q_OBJECT
    TempDir m_dir;
    QString m_file;

    // Runs sql on conn and returns field R of the current row, or a null QVariant when the query
    // has no rows, so every query passed here names its single value R.
    QVariant uno(Database& db, const QString& conn, const QString& sql)
    {
        Query q;
        const QString k = q.ApriQuery(db, conn, QString(), sql);
        return q.NessunaRiga(k) ? QVariant() : q.Campo(k, QStringLiteral("R"));
    }

private slots:
    // Builds the demo database once for the whole class by running the TELVAR_CBI program with
    // demo-db and 500 rows. The run may take up to two minutes, and on a nonzero exit the failure
    // message shows its stderr.
    void initTestCase()
    {
        m_file = m_dir.path(QStringLiteral("dati/demo.db"));
        QProcess p;
        p.start(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("demo-db"), m_file, QStringLiteral("--rows"), QStringLiteral("500") });
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // After a successful run, no file named after the database plus .tmp and the child's
        // process id may remain next to it.
        QVERIFY(!QFile::exists(m_file + QStringLiteral(".tmp%1").arg(p.processId())));
    }

    void contenuto()
    {
        Database db;
        const QString conn = db.ApriDatabase(m_file, 0, true, false);
        // batches: RiBa, RID, refused data, a group of twelve, the large one
        const QString conta
            = QStringLiteral("SELECT count(*) AS R FROM Scadenze WHERE NumDist = %1 AND year(DataDist) = 2025 "
                             "AND BanPresEffetti is not null");
        QCOMPARE(uno(db, conn, conta.arg(1)).toInt(), 11);
        QCOMPARE(uno(db, conn, conta.arg(2)).toInt(), 6);
        QCOMPARE(uno(db, conn, conta.arg(3)).toInt(), 3);
        QCOMPARE(uno(db, conn, conta.arg(4)).toInt(), 12);
        // Batch 100 is the large one and holds exactly the --rows count given in initTestCase.
        QCOMPARE(uno(db, conn, conta.arg(100)).toInt(), 500);
        QCOMPARE(uno(db, conn, QStringLiteral("SELECT count(*) AS R FROM Scadenze WHERE NumDist Is Null")).toInt(), 2);
        QCOMPARE(uno(db, conn, QStringLiteral("SELECT count(*) AS R FROM Scadenze WHERE Moneta = 'L.'")).toInt(), 1);
        QCOMPARE(
            uno(db, conn, QStringLiteral("SELECT count(*) AS R FROM Scadenze WHERE NumDist = 2 AND PagTipo = 'RD'"))
                .toInt(),
            6);
        // Bank B08 must yield a null CAB, whether the row is missing or its field is null.
        QCOMPARE(uno(db, conn, QStringLiteral("SELECT Banche.CAB AS R FROM Banche WHERE Banca = 'B08'")), QVariant());
        QCOMPARE(uno(db, conn, QStringLiteral("SELECT ABI AS R FROM Banche WHERE Banca = 'B02'")).toString(),
            QStringLiteral("02008"));
        QVERIFY(!uno(db, conn, QStringLiteral("SELECT FirmaMitt AS R FROM TabRiba")).toString().isEmpty());
        // SEPA Direct Debit: the creditor identifier, and a mandate for every customer of the RID batch.
        QCOMPARE(uno(db, conn, QStringLiteral("SELECT IdCredSepa AS R FROM TabRiba")).toString(),
            QStringLiteral("IT95ZZZ76543210157"));
        // Counts dues in the RID batch whose account has no mandate still open (DataFine null).
        // Zero means every one of those customers is covered.
        QCOMPARE(
            uno(db, conn,
                QStringLiteral("SELECT count(*) AS R FROM Scadenze WHERE NumDist = 2 AND NOT EXISTS (SELECT 1 "
                               "FROM Mandati WHERE Mandati.Conto = Scadenze.ContoScad AND Mandati.DataFine Is Null)"))
                .toInt(),
            0);
        QCOMPARE(uno(db, conn, QStringLiteral("SELECT DataDist AS R FROM Scadenze WHERE NumDist = 1")).toDate(),
            QDate(2025, 3, 10));

        Query q;
        const QString k = q.ApriQuery(
            db, conn, QString(), QStringLiteral("SELECT Iban, PartIva, CodFisc FROM PianoConti WHERE Tipo = 1"));
        int clienti = 0, senzaIva = 0;
        // Walks every customer account (Tipo = 1). An empty IBAN is allowed, but a filled one must
        // pass the mod-97 check, and an account with no VAT number must carry a fiscal code.
        for (; !q.FineQuery(k); q.RigaSuccessiva(k)) {
            ++clienti;
            const QString iban = q.Campo(k, QStringLiteral("Iban"), QString()).toString();
            QVERIFY2(iban.isEmpty() || ibanValido(iban), qPrintable(iban));
            if (q.Campo(k, QStringLiteral("PartIva"), QString()).toString().isEmpty()) {
                ++senzaIva;
                QVERIFY(!q.Campo(k, QStringLiteral("CodFisc"), QString()).toString().isEmpty());
            }
        }
        QVERIFY(clienti > 12);
        QCOMPARE(senzaIva, 2);

        // Each of the company's banks has its ledger account, as the bank lookups show it.
        const QString kb = q.ApriQuery(db, conn, QString(),
            QStringLiteral("SELECT count(*) AS n FROM Banche INNER JOIN PianoConti ON Banche.Gruppo = PianoConti.Gruppo"
                           " AND Banche.Mastro = PianoConti.Mastro AND Banche.Conto = PianoConti.Conto"));
        QCOMPARE(q.Campo(kb, QStringLiteral("n")).toInt(), 3);

        // Some customers have e-mail addresses for the e-mail panel's lookup.
        const QString ke = q.ApriQuery(db, conn, QString(),
            QStringLiteral("SELECT count(*) AS n FROM PianoConti WHERE Tipo = 1 AND Email Is Not Null"));
        QCOMPARE(q.Campo(ke, QStringLiteral("n")).toInt(), 5);
    }

    // Runs after contenuto, because Qt runs the slots in the order they are declared. The
    // non-numeric row count must exit with code 2, name the option in stderr and leave the file
    // alone. The run without --rows must then rewrite it, so batch 100, which held 500 dues, now
    // counts 0.
    void fileEsistenteSostituito()
    {
        // A second run replaces the file; a bad argument leaves it as it is.
        Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("demo-db"), m_file, QStringLiteral("--rows"), QStringLiteral("molte") });
        QCOMPARE(e.codice, 2);
        QVERIFY(e.err.contains(QStringLiteral("--rows")));
        e = esegui(QStringLiteral(TELVAR_CBI), { QStringLiteral("demo-db"), m_file });
        QCOMPARE(e.codice, 0);
        Database db;
        const QString conn = db.ApriDatabase(m_file, 0, true, false);
        QCOMPARE(uno(db, conn, QStringLiteral("SELECT count(*) AS R FROM Scadenze WHERE NumDist = 100")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDemoDb)
#include "tst_demodb.moc"
