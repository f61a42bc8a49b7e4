/*
 * Checks TraduttoreJet against a table of Jet-style SQL fragments, each paired with a target
 * dialect and the exact text Traduci must return for it. The rows cover IIf turned into CASE,
 * year(), & concatenation, #m/d/y# dates, True/False, brackets, Mid and UCase. They also cover
 * comparisons against a whole day, which become half-open ranges. Other rows hold text that must
 * come back unchanged: literals, qualified names, Jet joins and positional ORDER BY. vociSelect
 * separately checks how VociSelect splits a select list into its items.
 */
#include "TraduttoreJet.h"

#include <QTest>

// Registers DialettoSql so that QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(DialettoSql)

class TstTraduttoreJet : public QObject {
    Q_OBJECT
private slots:
    void traduci_data()
    {
        QTest::addColumn<DialettoSql>("dialetto");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("atteso");
        const auto L = DialettoSql::SQLite;
        const auto P = DialettoSql::PostgreSQL;
        const auto S = DialettoSql::SqlServer;
        const QString iif = QStringLiteral("IIf(Scadenze.RagRB Is Null,'N',Scadenze.RagRB) AS RagRB");
        const QString caso
            = QStringLiteral("(CASE WHEN Scadenze.RagRB Is Null THEN 'N' ELSE Scadenze.RagRB END) AS RagRB");
        QTest::newRow("iif sqlite") << L << iif << caso;
        QTest::newRow("iif sql server") << S << iif << caso;
        QTest::newRow("year sqlite") << L << QStringLiteral("WHERE year(Scadenze.DataDist) = 2024")
                                     << QStringLiteral(
                                            "WHERE CAST(strftime('%Y', Scadenze.DataDist) AS INTEGER) = 2024");
        QTest::newRow("year postgres") << P << QStringLiteral("AND year(Scadenze.DataDist)<=2024")
                                       << QStringLiteral(
                                              "AND CAST(EXTRACT(YEAR FROM Scadenze.DataDist) AS INTEGER)<=2024");
        QTest::newRow("year sql server") << S << QStringLiteral("year(DataDist)") << QStringLiteral("YEAR(DataDist)");
        QTest::newRow("nested iif with year")
            << P << QStringLiteral("IIf(a>0, IIf(year(d)=2024,'x','y'), 'z')")
            << QStringLiteral("(CASE WHEN a>0 THEN (CASE WHEN CAST(EXTRACT(YEAR FROM d) AS INTEGER)=2024 THEN 'x' ELSE "
                              "'y' END) ELSE 'z' END)");
        // The comma and parenthesis inside the quoted literals must not split the IIf arguments or
        // close the call early.
        QTest::newRow("iif comma inside literal") << L << QStringLiteral("IIf(x = 'a,b', 'c)', 'd')")
                                                  << QStringLiteral("(CASE WHEN x = 'a,b' THEN 'c)' ELSE 'd' END)");
        QTest::newRow("concat postgres") << P << QStringLiteral("Prefisso & '/' & NumDoc")
                                         << QStringLiteral("Prefisso || '/' || NumDoc");
        QTest::newRow("concat sql server")
            << S << QStringLiteral("Prefisso & '/' & NumDoc") << QStringLiteral("Prefisso + '/' + NumDoc");
        // Jet dates are month first, so #3/5/2024# is 5 March and becomes '2024-03-05'.
        QTest::newRow("jet date") << L << QStringLiteral("DataDist >= #3/5/2024#")
                                  << QStringLiteral("DataDist >= '2024-03-05'");
        // The time gains a leading zero and seconds: 8:05 becomes 08:05:00.
        QTest::newRow("jet date and time")
            << S << QStringLiteral("d = #12/31/2023 8:05#") << QStringLiteral("d = '2023-12-31 08:05:00'");
        // "<= a day" becomes "< the next day", so rows later that day still match: 3/1/2026 gives
        // < '2026-03-02'.
        QTest::newRow("day <= sqlite") << L << QStringLiteral("Scadenze.DataScad <=#3/1/2026# AND x")
                                       << QStringLiteral("Scadenze.DataScad < '2026-03-02' AND x");
        // "= a day" becomes the range from that day up to the next; 2026-12-31 rolls over into
        // 2027-01-01.
        QTest::newRow("day = postgres") << P << QStringLiteral("WHERE Scadenze.DataDist = DATE '2026-12-31' ORDER BY 1")
                                        << QStringLiteral("WHERE (Scadenze.DataDist >= DATE '2026-12-31' AND "
                                                          "Scadenze.DataDist < DATE '2027-01-01') ORDER BY 1");
        // "> a day" becomes ">= the next day"; 2026 is not a leap year, so 20260228 is followed by
        // 20260301.
        QTest::newRow("day > sql server") << S << QStringLiteral("d > CONVERT(DATETIME,'20260228',112)")
                                          << QStringLiteral("d >= CONVERT(DATETIME,'20260301',112)");
        // Between keeps both ends inclusive, so the upper end 2/28 turns into < 3/1.
        QTest::newRow("day between") << L << QStringLiteral("D Between #2/1/2026# And #2/28/2026#")
                                     << QStringLiteral("(D >= '2026-02-01' AND D < '2026-03-01')");
        // Strict < and >= already cover whole days and are left as written.
        QTest::newRow("day < and >= unchanged") << L << QStringLiteral("D < '2026-03-01' OR D >= '2026-03-01'")
                                                << QStringLiteral("D < '2026-03-01' OR D >= '2026-03-01'");
        // Only the comparison in the WHERE clause is widened; the = of the SET assignment stays an
        // assignment.
        QTest::newRow("update assigns as written")
            << L << QStringLiteral("Update Scadenze set DataEffetto = '2026-03-02' where DataDist = '2026-03-01'")
            << QStringLiteral("Update Scadenze set DataEffetto = '2026-03-02' where (DataDist >= '2026-03-01' AND "
                              "DataDist < '2026-03-02')");
        QTest::newRow("date in a text literal untouched")
            << L << QStringLiteral("x = 'D <= 2026-03-01'") << QStringLiteral("x = 'D <= 2026-03-01'");
        // SQLite gets True and False as 1 and 0, while PostgreSQL keeps TRUE, as the next row
        // shows.
        QTest::newRow("true false") << L << QStringLiteral("Flag = True OR Altro = false")
                                    << QStringLiteral("Flag = 1 OR Altro = 0");
        QTest::newRow("true false postgres")
            << P << QStringLiteral("IIf(True,1,2)") << QStringLiteral("(CASE WHEN TRUE THEN 1 ELSE 2 END)");
        QTest::newRow("qualified names untouched")
            << L << QStringLiteral("T.True, T.year, Tabella.IIf") << QStringLiteral("T.True, T.year, Tabella.IIf");
        QTest::newRow("literals untouched") << P << QStringLiteral("'IIf(a,b,c) & year(x) #1/1/2000# True'")
                                            << QStringLiteral("'IIf(a,b,c) & year(x) #1/1/2000# True'");
        QTest::newRow("double-quoted literal")
            << P << QStringLiteral("Moneta = \"L.\"") << QStringLiteral("Moneta = 'L.'");
        // Brackets are dropped; a column name with a space becomes a lowercase quoted identifier,
        // while the table name stays bare.
        QTest::newRow("brackets postgres")
            << P << QStringLiteral("[Scadenze].[Num Dist]") << QStringLiteral("Scadenze.\"num dist\"");
        QTest::newRow("jet joins and positional order unchanged")
            << P << QStringLiteral("FROM ((A LEFT JOIN B ON (A.x = B.x)) LEFT JOIN C ON A.y = C.y) ORDER BY A.x,16")
            << QStringLiteral("FROM ((A LEFT JOIN B ON (A.x = B.x)) LEFT JOIN C ON A.y = C.y) ORDER BY A.x,16");
        QTest::newRow("mid sql server") << S << QStringLiteral("Mid(Iban,6,5)")
                                        << QStringLiteral("SUBSTRING(Iban, 6, 5)");
        QTest::newRow("ucase sqlite") << L << QStringLiteral("UCase(AzzContaEff)")
                                      << QStringLiteral("UPPER(AzzContaEff)");
    }
    void traduci()
    {
        QFETCH(DialettoSql, dialetto);
        QFETCH(QString, jet);
        QFETCH(QString, atteso);
        QCOMPARE(TraduttoreJet::Traduci(jet, dialetto), atteso);
    }

    // The select list has six items, and the commas inside IIf do not split it. Qualified columns
    // fill tabella and colonna, an AS alias (in either case) fills alias, and a bare NumDec fills
    // only colonna. count(*) with no alias leaves both colonna and alias empty, and Table.* sets
    // stella.
    void vociSelect()
    {
        const auto v = TraduttoreJet::VociSelect(QStringLiteral(
            "SELECT Scadenze.NumEffetto, IIf(x Is Null,'N',x) AS RagRB,Banche.Descrizione, Banca1.ABI as BanPresABI, "
            "NumDec, count(*) FROM (Scadenze LEFT JOIN Banche ON Scadenze.BancaCF = Banche.Banca)"));
        QCOMPARE(v.size(), 6);
        QCOMPARE(v[0].tabella + u'.' + v[0].colonna, QStringLiteral("Scadenze.NumEffetto"));
        QCOMPARE(v[1].alias, QStringLiteral("RagRB"));
        QCOMPARE(v[2].tabella + u'.' + v[2].colonna, QStringLiteral("Banche.Descrizione"));
        QCOMPARE(v[3].alias, QStringLiteral("BanPresABI"));
        QCOMPARE(v[4].colonna, QStringLiteral("NumDec"));
        QVERIFY(v[5].colonna.isEmpty() && v[5].alias.isEmpty());
        QVERIFY(TraduttoreJet::VociSelect(QStringLiteral("SELECT IndSped.* FROM IndSped"))[0].stella);
    }
};

QTEST_GUILESS_MAIN(TstTraduttoreJet)
#include "tst_traduttorejet.moc"
