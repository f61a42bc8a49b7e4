// SQL literals per dialect: types, NULLs and texts that try to leave their literal.
#include "Gen.h"

#include "TempDir.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class TstValoreSql : public QObject {
    Q_OBJECT
private slots:
    void letterali_data()
    {
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::addColumn<QString>("sqlserver");
        // For type 3, text is trimmed and converted as ConvertiNumero does. Empty text becomes
        // NULL, and text that is not a number becomes 0, so "1 OR 1=1" never reaches the SQL.
        QTest::newRow("lungo") << QVariant("  42 ") << 3 << "42"
                               << "42"
                               << "42";
        QTest::newRow("lungo zero") << QVariant(0) << 3 << "0"
                                    << "0"
                                    << "0";
        QTest::newRow("lungo vuoto") << QVariant("") << 3 << "NULL"
                                     << "NULL"
                                     << "NULL";
        QTest::newRow("lungo iniettato") << QVariant("1 OR 1=1") << 3 << "0"
                                         << "0"
                                         << "0";
        QTest::newRow("intero") << QVariant(2024) << 2 << "2024"
                                << "2024"
                                << "2024";
        // Doubles are always written with ".", even when the input uses ",", as in "1936,27".
        QTest::newRow("doppio") << QVariant(0.285) << 5 << "0.285"
                                << "0.285"
                                << "0.285";
        QTest::newRow("doppio virgola") << QVariant("1936,27") << 5 << "1936.27"
                                        << "1936.27"
                                        << "1936.27";
        // Dates are accepted as QDate or text. SQLite gets a plain ISO string, PostgreSQL a DATE
        // literal, and SQL Server CONVERT with style 112 on yyyymmdd.
        QTest::newRow("data") << QVariant(QDate(2024, 1, 31)) << 7 << "'2024-01-31'"
                              << "DATE '2024-01-31'"
                              << "CONVERT(DATETIME,'20240131',112)";
        QTest::newRow("data testo") << QVariant("31/01/2024") << 7 << "'2024-01-31'"
                                    << "DATE '2024-01-31'"
                                    << "CONVERT(DATETIME,'20240131',112)";
        // A date that does not convert becomes NULL rather than a string.
        QTest::newRow("data invalida") << QVariant("31/02/2024") << 7 << "NULL"
                                       << "NULL"
                                       << "NULL";
        // SQL Server text gets the N prefix. Empty text stays '' rather than NULL, unlike an empty
        // number.
        QTest::newRow("testo") << QVariant("Euro") << 8 << "'Euro'"
                               << "'Euro'"
                               << "N'Euro'";
        QTest::newRow("testo vuoto") << QVariant("") << 8 << "''"
                                     << "''"
                                     << "N''";
        // Each apostrophe is doubled, so the text cannot close its literal early: "x');" stays
        // inside the quotes.
        QTest::newRow("apostrofo") << QVariant("D'Angelo") << 8 << "'D''Angelo'"
                                   << "'D''Angelo'"
                                   << "N'D''Angelo'";
        QTest::newRow("fuga") << QVariant("x'); DROP TABLE Scadenze; --") << 8 << "'x''); DROP TABLE Scadenze; --'"
                              << "'x''); DROP TABLE Scadenze; --'"
                              << "N'x''); DROP TABLE Scadenze; --'";
        // In PostgreSQL the literal becomes E'' with the backslash doubled, so the backslash
        // cannot swallow the doubled quote. The other dialects keep the backslash as it is and
        // only double the apostrophe.
        QTest::newRow("backslash") << QVariant("a\\' OR 1=1 --") << 8 << "'a\\'' OR 1=1 --'"
                                   << "E'a\\\\'' OR 1=1 --'"
                                   << "N'a\\'' OR 1=1 --'";
        // NUL characters are dropped from text: "a", NUL, "b" gives 'ab'.
        QTest::newRow("nul") << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << 8 << "'ab'"
                             << "'ab'"
                             << "N'ab'";
        QTest::newRow("nullo") << QVariant() << 8 << "NULL"
                               << "NULL"
                               << "NULL";
        // Type 11 writes TRUE in PostgreSQL and 1 in the other two dialects.
        QTest::newRow("booleano") << QVariant(true) << 11 << "1"
                                  << "TRUE"
                                  << "1";
    }
    void letterali()
    {
        QFETCH(QVariant, valore);
        QFETCH(int, tipo);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QFETCH(QString, sqlserver);
        // Each row is checked in all three dialects at once.
        QCOMPARE(Gen::ValoreSql(valore, tipo, DialettoSql::SQLite), sqlite);
        QCOMPARE(Gen::ValoreSql(valore, tipo, DialettoSql::PostgreSQL), postgres);
        QCOMPARE(Gen::ValoreSql(valore, tipo, DialettoSql::SqlServer), sqlserver);
    }

    // A real SQLite engine reads back exactly the text given, whatever it holds.
    void sqliteLeggeIlTestoIntatto()
    {
        TempDir dir;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vs"));
            db.setDatabaseName(dir.path(QStringLiteral("t.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            const QStringList testi { QStringLiteral("D'Angelo"), QStringLiteral("x'); DROP TABLE t; --"),
                QStringLiteral("a\\' OR '1'='1"), QStringLiteral("''''"), QStringLiteral("àèì €") };
            for (const QString& t : testi) {
                // The literal is run as a SELECT. Reading back exactly the original text shows the
                // quoting holds on the real engine, accented and euro characters included.
                QVERIFY(q.exec(QStringLiteral("SELECT ") + Gen::ValoreSql(t, TipoValore::Testo, DialettoSql::SQLite)));
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toString(), t);
                // Exactly one row comes back, so nothing in the text split it into another
                // statement.
                QVERIFY(!q.next());
            }
            // The SQLite date literal is ISO text, the same form date() returns, so the comparison
            // gives 1.
            QVERIFY(q.exec(QStringLiteral("SELECT ")
                + Gen::ValoreSql(QDate(2024, 1, 31), TipoValore::Data, DialettoSql::SQLite)
                + QStringLiteral(" = date('2024-01-31')")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        // This comes after the block that held db and q, so the connection is already closed.
        QSqlDatabase::removeDatabase(QStringLiteral("vs"));
    }
};

QTEST_GUILESS_MAIN(TstValoreSql)
#include "tst_valoresql.moc"
