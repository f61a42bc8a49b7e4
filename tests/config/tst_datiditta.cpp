// Company defaults: currencies and decimals from Monete, lire/Euro conversions, the maximised
// window list, colours.
#include "DatiDitta.h"
#include "SupportoConnessione.h"
#include "TempDir.h"

#include <QTest>

class TstDatiDitta : public QObject {
    Q_OBJECT
    TempDir m_dir;
    // m_db and m_conn are shared by every slot and are filled once in initTestCase.
    Database m_db;
    QString m_conn;

private slots:
    void initTestCase()
    {
        m_conn = m_db.CreaDatabase(m_dir.path(QStringLiteral("azienda.db")));
        m_db.EseguiScript(m_conn, Database::Schema(QStringLiteral("company.sqlite.sql")));
        // Four currencies are stored: Euro, two lira codes that differ in decimals and operator,
        // and YEN with NULL decimals and Cee 'N'.
        m_db.EseguiScript(m_conn,
            QStringLiteral(
                "INSERT INTO Monete (Moneta, NumDec, NumDecGest, Operatore, Cee) VALUES ('Euro', 2, 4, '/', 'S');"
                "INSERT INTO Monete (Moneta, NumDec, NumDecGest, Operatore, Cee) VALUES ('L.', 0, 0, '/', 'S');"
                "INSERT INTO Monete (Moneta, NumDec, NumDecGest, Operatore, Cee) VALUES ('LIT', 0, 1, '*', 'S');"
                "INSERT INTO Monete (Moneta, NumDec, NumDecGest, Operatore, Cee) VALUES ('YEN', NULL, NULL, '*', "
                "'N');"));
    }

    // A code with no row, a code holding a quote, and a row whose decimals are NULL all give the
    // defaults 2, 2, "/" and "N". For the quote, this means the code does not break the lookup.
    void leggiMoneta_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<int>("dec");
        QTest::addColumn<int>("decGest");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("cee");
        QTest::newRow("euro") << "Euro" << 2 << 4 << "/"
                              << "S";
        QTest::newRow("lira") << "L." << 0 << 0 << "/"
                              << "S";
        QTest::newRow("other lira code") << "LIT" << 0 << 1 << "*"
                                         << "S";
        QTest::newRow("missing code") << "XYZ" << 2 << 2 << "/"
                                      << "N";
        QTest::newRow("quote in code") << "L'" << 2 << 2 << "/"
                                       << "N";
        QTest::newRow("no decimals stored") << "YEN" << 2 << 2 << "*"
                                            << "N";
    }
    void leggiMoneta()
    {
        QFETCH(QString, codice);
        QFETCH(int, dec);
        QFETCH(int, decGest);
        QFETCH(QString, oper);
        QFETCH(QString, cee);
        // The -1 starting values show that every output parameter is written, on the default cases
        // too.
        int d = -1, g = -1;
        QString o, c;
        // LeggiMoneta returns the same decimal count it writes into d.
        QCOMPARE(LeggiMoneta(m_db, m_conn, codice, d, g, o, c), dec);
        QCOMPARE(d, dec);
        QCOMPARE(g, decGest);
        QCOMPARE(o, oper);
        QCOMPARE(c, cee);
    }

    void impostaDefaultDitta()
    {
        MenuProva menu;
        menu.dataLavoro = QDate(2025, 3, 31);
        menu.terminale = QStringLiteral("T2");
        menu.Imposta(QStringLiteral("DescAzie"), QStringLiteral("Officine Meccaniche Brianza"));
        menu.Imposta(QStringLiteral("Ditta.CodLira"), QStringLiteral("LIT"));
        menu.Imposta(QStringLiteral("ColBackGotFocus"), QStringLiteral("&H0000FFFF"));
        menu.Imposta(QStringLiteral("Personal.Tutti.§Massimizzato"), QStringLiteral("T1,t2"));
        menu.Imposta(QStringLiteral("Personal.Tutti.§ColBackForm"), QStringLiteral("12632256"));
        // FormatData comes from [Configurazioni] in the terminal's file, and there is no common
        // file.
        const QString ini = m_dir.scrivi(QStringLiteral("telvar.ini"), "[Configurazioni]\nFormatData=dd-mm-yy\n");
        FileIni file { ini, {} };
        const DatiDitta d = ImpostaDefaultDitta(menu, m_db, m_conn, file, QStringLiteral(","));
        QCOMPARE(d.otDataLavoro, QDate(2025, 3, 31));
        QCOMPARE(d.osDescAzie, QStringLiteral("Officine Meccaniche Brianza"));
        QCOMPARE(d.osMoneta, QStringLiteral("Euro"));
        QCOMPARE(d.osCodLira, QStringLiteral("LIT"));
        // The default lire-per-Euro rate is written with the decimal separator passed as the last
        // argument, here ",".
        QCOMPARE(d.osCambioLiraEuro, QStringLiteral("1936,27"));
        QCOMPARE(d.oiDecLira, 0);
        QCOMPARE(d.oiDecGestLira, 1);
        QCOMPARE(d.oiDecEuro, 2);
        QCOMPARE(d.oiDecGestEuro, 4);
        QCOMPARE(d.olColFocus, 0x0000FFFFu);
        QCOMPARE(d.olColNoFocus, 0x80000005u);
        QCOMPARE(d.olColForm, 12632256);
        QCOMPARE(d.osMaxForm, QStringLiteral("2")); // terminal T2 is in the list
        QCOMPARE(d.osFormatData, QStringLiteral("dd-mm-yy"));
        QCOMPARE(d.osDecodHelpAbil, QStringLiteral("N"));
        QCOMPARE(d.osSepDec, QStringLiteral(","));
    }

    void conversioni_data()
    {
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("cambio");
        QTest::addColumn<bool>("versoEuro");
        QTest::addColumn<double>("importo");
        QTest::addColumn<bool>("arrotonda");
        QTest::addColumn<int>("decimali"); // -1 = the currency's own
        QTest::addColumn<double>("atteso");
        // 1,000,000 / 1936.27 = 516.4569…, which rounds to the Euro's 2 decimals as 516.46.
        QTest::newRow("lire to euro, default rate") << "/"
                                                    << "1936,27" << true << 1000000.0 << true << -1 << 516.46;
        // 516.46 × 1936.27 = 1,000,006.0042 when not rounded. The next row rounds it to the lira's
        // 0 decimals, giving 1,000,006.
        QTest::newRow("euro to lire, not rounded") << "/"
                                                   << "1936,27" << false << 516.46 << false << -1 << 1000006.0042;
        QTest::newRow("euro to lire, 0 decimals") << "/"
                                                  << "1936,27" << false << 516.46 << true << -1 << 1000006.0;
        // With operator "*" the rate multiplies going to Euro and divides coming back: 150 × 2 =
        // 300 and 150 / 2 = 75.
        QTest::newRow("operator * doubles") << "*"
                                            << "2" << true << 150.0 << false << -1 << 300.0;
        QTest::newRow("operator * halves back") << "*"
                                                << "2" << false << 150.0 << false << -1 << 75.0;
        // A rate of 0, or a blank rate, leaves the amount unchanged in both directions.
        QTest::newRow("rate 0 leaves lire") << "/"
                                            << "0" << true << 1234.0 << false << -1 << 1234.0;
        QTest::newRow("blank rate leaves lire") << "/"
                                                << "" << true << 1234.0 << false << -1 << 1234.0;
        QTest::newRow("blank rate: euro to lire by 1") << "/"
                                                       << "" << false << 12.5 << false << -1 << 12.5;
        // Given decimals override the currency's 2: 516.4569… rounds to 516.
        QTest::newRow("given decimals") << "/"
                                        << "1936,27" << true << 1000000.0 << true << 0 << 516.0;
        // The double nearest 2.675 lies slightly below it, yet 2.68 is expected, so rounding must
        // not follow the binary value.
        QTest::newRow("half away from zero") << "/"
                                             << "1" << true << 2.675 << true << 2 << 2.68;
    }
    void conversioni()
    {
        QFETCH(QString, oper);
        QFETCH(QString, cambio);
        QFETCH(bool, versoEuro);
        QFETCH(double, importo);
        QFETCH(bool, arrotonda);
        QFETCH(int, decimali);
        QFETCH(double, atteso);
        DatiDitta d;
        d.osOperCambio = oper;
        d.osCambioLiraEuro = cambio;
        d.oiDecLira = 0;
        d.oiDecEuro = 2;
        // A -1 in the table becomes nullopt, which means the currency's own decimals are used.
        const std::optional<int> dec = decimali < 0 ? std::nullopt : std::optional<int>(decimali);
        const double v
            = versoEuro ? d.LireInEuro(importo, false, arrotonda, dec) : d.EuroInLire(importo, false, arrotonda, dec);
        // The tolerance 1e-6 allows for floating-point error. On failure the value is printed with
        // six decimals.
        QVERIFY2(qAbs(v - atteso) < 1e-6, qPrintable(QString::number(v, 'f', 6)));
    }

    void finestraMassimizzata_data()
    {
        QTest::addColumn<QString>("elenco");
        QTest::addColumn<QString>("terminale");
        QTest::addColumn<QString>("atteso");
        // "tutti" in any case, with or without a trailing comma, matches every terminal. Otherwise
        // the terminal must appear in the comma list, in any case. "2" means maximised and ""
        // means not.
        QTest::newRow("all, capitals") << "TUTTI"
                                       << "T3"
                                       << "2";
        QTest::newRow("all, with comma") << "tutti,"
                                         << "T3"
                                         << "2";
        QTest::newRow("listed") << "T1,T2"
                                << "T2"
                                << "2";
        QTest::newRow("listed, any case") << "t1,t2,"
                                          << "T1"
                                          << "2";
        QTest::newRow("not listed") << "T1,T2"
                                    << "T3"
                                    << "";
        QTest::newRow("empty list") << ""
                                    << "T3"
                                    << "";
        // "tutti" only counts when it stands alone. Mixed into a list it matches no terminal.
        QTest::newRow("all among others") << "T1,tutti"
                                          << "T3"
                                          << "";
    }
    void finestraMassimizzata()
    {
        QFETCH(QString, elenco);
        QFETCH(QString, terminale);
        QFETCH(QString, atteso);
        QCOMPARE(OverrideFinestra(elenco, terminale), atteso);
    }

    void colori_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<quint32>("atteso");
        QTest::newRow("blank") << "" << 0x00FFFF80u;
        // 16777088 is 0xFFFF80 in decimal.
        QTest::newRow("decimal") << "16777088" << 0x00FFFF80u;
        // -2147483643 read as an unsigned 32-bit value is 4294967296 - 2147483643 = 2147483653,
        // which is 0x80000005.
        QTest::newRow("system colour as negative") << "-2147483643" << 0x80000005u;
        // The "&H" prefix is read as hex, and the trailing "&" is accepted.
        QTest::newRow("hex") << "&H000000FF&" << 0x000000FFu;
    }
    void colori()
    {
        QFETCH(QString, testo);
        QFETCH(quint32, atteso);
        QCOMPARE(ColoreDaTesto(testo, 0x00FFFF80u), atteso);
        // ColoreRgb reverses the byte order, so 0x0000FF becomes 0xFF0000.
        QCOMPARE(DatiDitta::ColoreRgb(0x000000FF), 0xFF0000u); // blue-green-red: red
    }
};

QTEST_GUILESS_MAIN(TstDatiDitta)
#include "tst_datiditta.moc"
