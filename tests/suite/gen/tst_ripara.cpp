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
        QCOMPARE(f.readAll(), spazzatura);
    }
};

QTEST_GUILESS_MAIN(TstRipara)
#include "tst_ripara.moc"
