// Rounding, money units and number formats.
#include "Gen.h"

#include <QTest>

// Each slot ending in _data fills a table, and QTest runs the slot of the same name without the
// suffix once per row, fetching the columns by name.
class TstDenaro : public QObject {
    Q_OBJECT
private slots:
    void unita_data()
    {
        QTest::addColumn<double>("importo");
        QTest::addColumn<int>("decimali");
        QTest::addColumn<qint64>("unita");
        // Halves as written, whatever the nearest double is (0.285 is 0.28499999... in binary).
        QTest::newRow("0.285") << 0.285 << 2 << qint64(29);
        QTest::newRow("2.675") << 2.675 << 2 << qint64(268);
        QTest::newRow("1.005") << 1.005 << 2 << qint64(101);
        // Negative halves round away from zero, so -0.285 becomes -29 units, not -28, and mirrors
        // the positive row.
        QTest::newRow("-0.285") << -0.285 << 2 << qint64(-29);
        QTest::newRow("-2.675") << -2.675 << 2 << qint64(-268);
        // A value really below the half must not be pushed up: 0.284999 gives 28. The correction
        // applies only to halves as written.
        QTest::newRow("0.284999") << 0.284999 << 2 << qint64(28);
        QTest::newRow("1234.50") << 1234.50 << 2 << qint64(123450);
        QTest::newRow("lire") << 1234567.0 << 0 << qint64(1234567);
        // With 0 decimals the unit is one lira, so the half 1000006.5 goes up to 1000007.
        QTest::newRow("lire mezza") << 1000006.5 << 0 << qint64(1000007);
        QTest::newRow("zero") << 0.0 << 2 << qint64(0);
        // The half-cent boundary: 0.004 gives 0 units and 0.005 gives 1, so the half rounds up
        // even at the smallest amounts.
        QTest::newRow("meno di mezzo cent") << 0.004 << 2 << qint64(0);
        QTest::newRow("mezzo cent") << 0.005 << 2 << qint64(1);
        QTest::newRow("molto piccolo") << 0.00049 << 2 << qint64(0);
        // With 3 decimals the unit is a thousandth: 10.0005 × 1000 = 10000.5, which rounds up to
        // 10001.
        QTest::newRow("tre decimali") << 10.0005 << 3 << qint64(10001);
        // 9999999999999 units is above the 32-bit range, which is why the result is a qint64.
        QTest::newRow("grande") << 99999999999.99 << 2 << qint64(9999999999999);
        // 0.1 + 0.2 as doubles is not exactly 0.3, yet it still gives 30 units.
        QTest::newRow("sum of doubles") << (0.1 + 0.2) << 2 << qint64(30);
    }
    void unita()
    {
        QFETCH(double, importo);
        QFETCH(int, decimali);
        QFETCH(qint64, unita);
        // ImportoInUnita returns the amount as a whole count of 10^-decimali units, rounding
        // halves away from zero as the rows above show.
        QCOMPARE(Gen::ImportoInUnita(importo, decimali), unita);
    }

    // A total is the sum of the amounts as written: integer units, exact however many there are.
    void totaleDiUnita()
    {
        // Summing integer units stays exact. 50000 odd i add 10 units (0.1) and 50000 even i add
        // 20 units (0.2): 500000 + 1000000 = 1500000.
        qint64 totale = 0;
        for (int i = 0; i < 100000; ++i)
            totale += Gen::ImportoInUnita(i % 2 ? 0.1 : 0.2, 2);
        QCOMPARE(totale, qint64(1500000));
        // With true, UnitaInTesto groups thousands. Because "," is the decimal mark, "." becomes
        // the group mark: 1500000 units with 2 decimals gives "15.000,00".
        QCOMPARE(Gen::UnitaInTesto(totale, 2, QStringLiteral(","), true), QStringLiteral("15.000,00"));
        // Fewer units than one whole still print a leading 0, and the sign stays in front: -5
        // units gives "-0,05", 7 units at 3 decimals gives "0.007".
        QCOMPARE(Gen::UnitaInTesto(-5, 2, QStringLiteral(",")), QStringLiteral("-0,05"));
        QCOMPARE(Gen::UnitaInTesto(7, 3, QStringLiteral(".")), QStringLiteral("0.007"));
    }

    void arrotonda_data()
    {
        QTest::addColumn<double>("valore");
        QTest::addColumn<QString>("modo");
        QTest::addColumn<int>("passo");
        QTest::addColumn<int>("potenza");
        QTest::addColumn<double>("atteso");
        // Arrotonda rounds to a multiple of passo × 10^potenza. "A" goes to the nearest multiple,
        // "E" rounds up, "D" rounds down. For example, passo 5 with potenza -2 is a step of 0.05,
        // so 1.23 becomes 1.25.
        QTest::newRow("A 2 dec") << 2.675 << "A" << 1 << -2 << 2.68;
        QTest::newRow("A 2 dec neg") << -0.285 << "A" << 1 << -2 << -0.29;
        QTest::newRow("A lire->euro") << 516.4568990 << "A" << 1 << -2 << 516.46;
        QTest::newRow("A 0 dec") << 1000006.0042 << "A" << 1 << 0 << 1000006.0;
        // A positive potenza rounds left of the decimal point: step 10^1 turns 1234 into 1230.
        QTest::newRow("A decine") << 1234.0 << "A" << 1 << 1 << 1230.0;
        QTest::newRow("E eccesso") << 1.231 << "E" << 1 << -2 << 1.24;
        QTest::newRow("D difetto") << 1.239 << "D" << 1 << -2 << 1.23;
        QTest::newRow("passo 5") << 1.23 << "A" << 5 << -2 << 1.25;
        // A value already on the step, 1.28, comes back unchanged rather than drifting by one step
        // through double arithmetic.
        QTest::newRow("fattore schermo") << 1.28 << "A" << 1 << -2 << 1.28;
    }
    void arrotonda()
    {
        QFETCH(double, valore);
        QFETCH(QString, modo);
        QFETCH(int, passo);
        QFETCH(int, potenza);
        QFETCH(double, atteso);
        QCOMPARE(Gen::Arrotonda(valore, modo, passo, potenza), atteso);
    }

    void formattaNumero_data()
    {
        QTest::addColumn<double>("importo");
        QTest::addColumn<int>("decimali");
        QTest::addColumn<QString>("modello");
        QTest::addColumn<QString>("separatore");
        QTest::addColumn<QString>("atteso");
        // FormattaNumero prints with the given decimals and the given decimal mark. Model "0" adds
        // no grouping. Model "#,###" groups thousands with the other mark: "." when the decimal
        // mark is ",", and "," when it is ".".
        QTest::newRow("virgola") << 1234.5 << 2 << "0"
                                 << ","
                                 << "1234,50";
        QTest::newRow("punto") << 1234.5 << 2 << "0"
                               << "."
                               << "1234.50";
        // Rounding follows ImportoInUnita: the half 0.285 prints as 0,29 and -2.675 prints as
        // -2,68.
        QTest::newRow("arrotonda") << 0.285 << 2 << "0"
                                   << ","
                                   << "0,29";
        QTest::newRow("negativo") << -2.675 << 2 << "0"
                                  << ","
                                  << "-2,68";
        QTest::newRow("lire") << 1234567.0 << 0 << "0"
                              << ","
                              << "1234567";
        QTest::newRow("migliaia virgola") << 1234567.891 << 2 << "#,###"
                                          << ","
                                          << "1.234.567,89";
        QTest::newRow("migliaia punto") << 1234567.891 << 2 << "#,###"
                                        << "."
                                        << "1,234,567.89";
        QTest::newRow("migliaia piccolo") << 999.0 << 2 << "#,###"
                                          << ","
                                          << "999,00";
        QTest::newRow("migliaia neg") << -1234.0 << 0 << "#,###"
                                      << ","
                                      << "-1.234";
        // Under "#,###", amounts below one still keep their 0 before the decimal mark.
        QTest::newRow("sotto l'unità") << 0.05 << 2 << "#,###"
                                       << ","
                                       << "0,05";
        QTest::newRow("zero") << 0.0 << 2 << "0"
                              << ","
                              << "0,00";
        // -0.004 rounds to zero units, and zero prints as "0,00" with no minus sign.
        QTest::newRow("meno di mezzo") << -0.004 << 2 << "0"
                                       << ","
                                       << "0,00";
    }
    void formattaNumero()
    {
        QFETCH(double, importo);
        QFETCH(int, decimali);
        QFETCH(QString, modello);
        QFETCH(QString, separatore);
        QFETCH(QString, atteso);
        QCOMPARE(Gen::FormattaNumero(importo, decimali, modello, separatore), atteso);
    }

    // The bank file's amount field: formatted, separator removed, zero-filled.
    void importoCampoBanca()
    {
        // 1234.50 formats to "1234,50", then the "," is removed to give "123450" in cents. Allinea
        // with "D" pads on the left with zeros up to 13 characters.
        const QString s = Gen::SostituisciTesto(
            Gen::FormattaNumero(1234.50, 2, QStringLiteral("0"), QStringLiteral(",")), QStringLiteral(","), QString());
        QCOMPARE(Gen::Allinea(s, 13, QLatin1Char('0'), QStringLiteral("D")), QStringLiteral("0000000123450"));
    }
};

QTEST_GUILESS_MAIN(TstDenaro)
#include "tst_denaro.moc"
