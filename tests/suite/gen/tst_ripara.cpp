// RiparaDatabase on real SQLite files.
#include "Gen.h"

#include "TempDir.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class TstRipara : public QObject {
    Q_OBJECT
private slots:
    // RiparaDatabase returns 0 for a healthy file, 53 for a missing one, and 3343 for a file that
    // is not a database.
    void sanoOMancante()
    {
        TempDir dir;
        const QString nome = dir.path(QStringLiteral("azienda.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("r"));
            db.setDatabaseName(nome);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Monete (Moneta TEXT PRIMARY KEY, NumDec INTEGER)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Monete VALUES ('Euro', 2)")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("r"));
        QCOMPARE(Gen::RiparaDatabase(nome), 0);
        QCOMPARE(Gen::RiparaDatabase(dir.path(QStringLiteral("manca.db"))), 53);
        // Not a database at all: refused, and the file is left as it was.
        const QByteArray spazzatura(4096, 'x');
        const QString falso = dir.scrivi(QStringLiteral("falso.db"), spazzatura);
        QCOMPARE(Gen::RiparaDatabase(falso), 3343);
        QFile f(falso);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bytes read back are compared, which proves that a refused file is not rewritten.
        QCOMPARE(f.readAll(), spazzatura);
    }

    // An index that no longer matches its table is rebuilt; the rows stay.
    void indiceDanneggiato()
    {
        TempDir dir;
        const QString nome = dir.path(QStringLiteral("azienda.db"));
        // Each call opens a new connection "i", runs the statements in order, and appends the
        // first column of every row when a list is given. The connection is closed before
        // removeDatabase, so each call rereads the schema from the file.
        auto esegui = [&](const QStringList& istruzioni, QStringList* risultato = nullptr) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("i"));
                db.setDatabaseName(nome);
                QVERIFY(db.open());
                QSqlQuery q(db);
                for (const QString& s : istruzioni) {
                    QVERIFY2(q.exec(s), qPrintable(s));
                    while (risultato && q.next())
                        risultato->append(q.value(0).toString());
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("i"));
        };
        QStringList prima;
        // 200 rows are indexed on NumProg. writable_schema then rewrites the stored index
        // definition to claim it covers Anno, so the index entries no longer match their declared
        // definition.
        esegui({ QStringLiteral("CREATE TABLE Scadenze (Anno INTEGER, NumProg INTEGER)"),
            QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200) "
                           "INSERT INTO Scadenze SELECT 2024, x FROM n"),
            QStringLiteral("CREATE INDEX iProg ON Scadenze (NumProg)"), QStringLiteral("PRAGMA writable_schema = ON"),
            QStringLiteral(
                "UPDATE sqlite_master SET sql = 'CREATE INDEX iProg ON Scadenze (Anno)' WHERE name = 'iProg'") });
        // integrity_check reports "ok" as its only row for a sound file. Any other first row shows
        // the damage is there before the repair.
        esegui({ QStringLiteral("PRAGMA integrity_check") }, &prima);
        QVERIFY(!prima.isEmpty());
        QVERIFY(prima.first() != QLatin1String("ok"));

        QCOMPARE(Gen::RiparaDatabase(nome), 0);
        QStringList dopo;
        esegui({ QStringLiteral("PRAGMA integrity_check"), QStringLiteral("SELECT COUNT(*) FROM Scadenze") }, &dopo);
        // After the repair the check gives "ok" and the table still holds its 200 rows.
        QCOMPARE(dopo, (QStringList { QStringLiteral("ok"), QStringLiteral("200") }));
    }
};

QTEST_GUILESS_MAIN(TstRipara)
#include "tst_ripara.moc"
