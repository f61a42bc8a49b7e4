// Parameter texts, conversions, date formats, Allinea, the range check and the error text.
#include "ErroreTelvar.h"
#include "Gen.h"

#include <QTest>

class TstGen : public QObject {
    Q_OBJECT
private slots:
    void estraiParametro_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("lettera");
        QTest::addColumn<QString>("atteso");
        const QString riga
            = QStringLiteral("/M:menu1 /P:STA  secondaria con blank /F:FrmStaRiBa /I:/home/u v/telvar.ini");
        QTest::newRow("M") << riga << "M"
                           << "menu1";
        QTest::newRow("P con blank") << riga << "P"
                                     << "STA  secondaria con blank";
        QTest::newRow("F") << riga << "F"
                           << "FrmStaRiBa";
        QTest::newRow("percorso con / e blank") << riga << "I"
                                                << "/home/u v/telvar.ini";
        // The letter matches in either case: "f" finds "/F:", and "J" finds "/j:".
        QTest::newRow("minuscola") << riga << "f"
                                   << "FrmStaRiBa";
        QTest::newRow("assente") << riga << "H"
                                 << "";
        QTest::newRow("vuoto") << ""
                               << "M"
                               << "";
        // An empty value stays empty. The following "/H:aiuto.chm" is a tag of its own, not the
        // value of J.
        QTest::newRow("valore vuoto") << "/J: /H:aiuto.chm"
                                      << "J"
                                      << "";
        QTest::newRow("lettera minuscola nel testo") << "/j:Rid"
                                                     << "J"
                                                     << "Rid";
        // When a letter appears twice, the first occurrence is returned.
        QTest::newRow("primo vince") << "/F:a /F:b"
                                     << "F"
                                     << "a";
        // A slash inside a value does not end it unless a blank comes before it. "/F:" glued to
        // "abc" is not at a word start, so it is not a tag and F is not found.
        QTest::newRow("slash nel valore") << "/P:A/B /X:1"
                                          << "P"
                                          << "A/B";
        QTest::newRow("non all'inizio di parola") << "/P:abc/F:x"
                                                  << "F"
                                                  << "";
    }
    void estraiParametro()
    {
        QFETCH(QString, testo);
        QFETCH(QString, lettera);
        QFETCH(QString, atteso);
        // The letter travels as a QString column, and only its first character is passed.
        QCOMPARE(Gen::EstraiParametro(testo, lettera.at(0)), atteso);
    }

    void componiEstraiAndataRitorno()
    {
        const QString valore = QStringLiteral("chiave seconda chiave con blank");
        // Whatever ComponiParametro writes, EstraiParametro must read back unchanged, including a
        // value with blanks followed by another tag.
        const QString testo = Gen::ComponiParametro(QLatin1Char('P'), valore) + QLatin1Char(' ')
            + Gen::ComponiParametro(QLatin1Char('F'), QStringLiteral("FrmStaDeffet"));
        QCOMPARE(Gen::EstraiParametro(testo, QLatin1Char('P')), valore);
        QCOMPARE(Gen::EstraiParametro(testo, QLatin1Char('F')), QStringLiteral("FrmStaDeffet"));
    }

    void convertiNumeri_data()
    {
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<qint64>("numero");
        QTest::addColumn<double>("reale");
        // ConvertiNumero and ConvertiIntero drop the fraction (1936.27 gives 1936, 2.5 gives 2),
        // while ConvertiReale keeps it. Blanks around the digits are ignored.
        QTest::newRow("intero") << QVariant("42") << qint64(42) << 42.0;
        QTest::newRow("blank") << QVariant("  7 ") << qint64(7) << 7.0;
        QTest::newRow("virgola") << QVariant("1936,27") << qint64(1936) << 1936.27;
        QTest::newRow("punto") << QVariant("1936.27") << qint64(1936) << 1936.27;
        // When both marks appear, the last one is the decimal mark: "1.234,5" and "1,234.5" both
        // give 1234.5. A repeated "." with no "," is a thousands mark, so "1.234.567" gives
        // 1234567.
        QTest::newRow("italiano migliaia") << QVariant("1.234,5") << qint64(1234) << 1234.5;
        QTest::newRow("inglese migliaia") << QVariant("1,234.5") << qint64(1234) << 1234.5;
        QTest::newRow("più punti") << QVariant("1.234.567") << qint64(1234567) << 1234567.0;
        QTest::newRow("negativo") << QVariant("-12") << qint64(-12) << -12.0;
        // Text that is not wholly a number gives 0 rather than its leading digits: "12abc" gives
        // 0. So do empty, null, and text where both marks repeat.
        QTest::newRow("lettere") << QVariant("12abc") << qint64(0) << 0.0;
        QTest::newRow("solo lettere") << QVariant("abc") << qint64(0) << 0.0;
        QTest::newRow("vuoto") << QVariant("") << qint64(0) << 0.0;
        QTest::newRow("nullo") << QVariant() << qint64(0) << 0.0;
        QTest::newRow("double") << QVariant(2.5) << qint64(2) << 2.5;
        QTest::newRow("due separatori decimali") << QVariant("1,2,3.4.5") << qint64(0) << 0.0;
    }
    void convertiNumeri()
    {
        QFETCH(QVariant, valore);
        QFETCH(qint64, numero);
        QFETCH(double, reale);
        QCOMPARE(Gen::ConvertiNumero(valore), numero);
        QCOMPARE(Gen::ConvertiReale(valore), reale);
        // ConvertiIntero is cast to qint64 so that the same column checks it.
        QCOMPARE(qint64(Gen::ConvertiIntero(valore)), numero);
    }

    void convertiData_data()
    {
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<QDate>("atteso");
        // Day-first formats with "/" or "-" are accepted, with one- or two-digit day and month, as
        // well as compact ddmmyyyy/ddmmyy, ISO, and ISO with a time. A QDate passes through.
        QTest::newRow("italiana") << QVariant("31/01/2024") << QDate(2024, 1, 31);
        QTest::newRow("un cifra") << QVariant("1/2/2024") << QDate(2024, 2, 1);
        // Two-digit years are placed in a century: 24 gives 2024 and 95 gives 1995.
        QTest::newRow("anno corto") << QVariant("05/03/24") << QDate(2024, 3, 5);
        QTest::newRow("anno corto 900") << QVariant("05/03/95") << QDate(1995, 3, 5);
        QTest::newRow("compatta") << QVariant("31012024") << QDate(2024, 1, 31);
        QTest::newRow("compatta corta") << QVariant("310124") << QDate(2024, 1, 31);
        QTest::newRow("iso") << QVariant("2024-01-31") << QDate(2024, 1, 31);
        QTest::newRow("iso con ora") << QVariant("2024-01-31 00:00:00") << QDate(2024, 1, 31);
        QTest::newRow("trattini") << QVariant("31-01-2024") << QDate(2024, 1, 31);
        QTest::newRow("data") << QVariant(QDate(2023, 12, 1)) << QDate(2023, 12, 1);
        // An impossible day such as 31 February is refused, not moved into March. Every failure,
        // including null and empty, gives QDate(100, 1, 1) rather than an invalid QDate.
        QTest::newRow("31 febbraio") << QVariant("31/02/2024") << QDate(100, 1, 1);
        QTest::newRow("testo") << QVariant("domani") << QDate(100, 1, 1);
        QTest::newRow("vuoto") << QVariant("") << QDate(100, 1, 1);
        QTest::newRow("nullo") << QVariant() << QDate(100, 1, 1);
    }
    void convertiData()
    {
        QFETCH(QVariant, valore);
        QFETCH(QDate, atteso);
        QCOMPARE(Gen::ConvertiData(valore), atteso);
    }

    void vuoto_data()
    {
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("atteso");
        // Blank-only text is empty. For type 3 a numeric zero is empty, but for type 8 the text
        // "0" is not. For type 7 the date 100-01-01, the value ConvertiData returns on failure, is
        // empty. An invalid QDate is empty even with type 0.
        QTest::newRow("nullo") << QVariant() << 0 << true;
        QTest::newRow("blank") << QVariant("   ") << 0 << true;
        QTest::newRow("testo") << QVariant(" a ") << 0 << false;
        QTest::newRow("zero testo") << QVariant("0") << 8 << false;
        QTest::newRow("zero lungo") << QVariant(qint64(0)) << 3 << true;
        QTest::newRow("numero lungo") << QVariant(12) << 3 << false;
        QTest::newRow("data nulla") << QVariant(QDate(100, 1, 1)) << 7 << true;
        QTest::newRow("data") << QVariant(QDate(2024, 1, 1)) << 7 << false;
        QTest::newRow("data invalida") << QVariant(QDate()) << 0 << true;
    }
    void vuoto()
    {
        QFETCH(QVariant, valore);
        QFETCH(int, tipo);
        QFETCH(bool, atteso);
        QCOMPARE(Gen::Vuoto(valore, tipo), atteso);
    }

    void formattaData_data()
    {
        QTest::addColumn<QString>("modello");
        QTest::addColumn<QString>("atteso");
        // The same date and time, 5 March 2024 at 09:07:02, is formatted with each model. Letters
        // are read in either case, and single letters give no leading zero.
        QTest::newRow("italiana") << "dd/mm/yyyy"
                                  << "05/03/2024";
        QTest::newRow("banca") << "ddmmyy"
                               << "050324";
        QTest::newRow("rovescia") << "yyyymmdd"
                                  << "20240305";
        // "mmmm" gives the Italian month name and "mmm" its short form.
        QTest::newRow("lunga") << "dd mmmm yyyy"
                               << "05 marzo 2024";
        QTest::newRow("abbreviata") << "dd mmm yyyy"
                                    << "05 mar 2024";
        // "nn" is the minutes. "mm" is the month in date models but the minutes between "hh" and
        // "ss", so "hh:mm:ss" gives 09:07:02.
        QTest::newRow("ora") << "hhnn"
                             << "0907";
        QTest::newRow("ora con mm") << "hh:mm:ss"
                                    << "09:07:02";
        QTest::newRow("maiuscole") << "DD/MM/YYYY"
                                   << "05/03/2024";
        QTest::newRow("corta") << "d/m/yy"
                               << "5/3/24";
    }
    void formattaData()
    {
        QFETCH(QString, modello);
        QFETCH(QString, atteso);
        QCOMPARE(Gen::FormattaData(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)), modello), atteso);
    }

    void allinea_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("larghezza");
        QTest::addColumn<QString>("riempi");
        QTest::addColumn<QString>("lato");
        QTest::addColumn<QString>("atteso");
        // Side "D" pads on the left so the text sits right, and "S" pads on the right. The side
        // letter is read in either case. Text already as long or longer than the width comes back
        // uncut, and empty text becomes all fill.
        QTest::newRow("destra zeri") << "35" << 4 << "0"
                                     << "D"
                                     << "0035";
        QTest::newRow("sinistra blank") << "Ft.Nr.:" << 10 << " "
                                        << "S"
                                        << "Ft.Nr.:   ";
        QTest::newRow("lato minuscolo") << "1" << 3 << "0"
                                        << "d"
                                        << "001";
        QTest::newRow("esatta") << "abc" << 3 << " "
                                << "S"
                                << "abc";
        QTest::newRow("più lunga resta") << "abcdef" << 3 << " "
                                         << "D"
                                         << "abcdef";
        QTest::newRow("vuoto") << "" << 2 << "0"
                               << "D"
                               << "00";
    }
    void allinea()
    {
        QFETCH(QString, testo);
        QFETCH(int, larghezza);
        QFETCH(QString, riempi);
        QFETCH(QString, lato);
        QFETCH(QString, atteso);
        QCOMPARE(Gen::Allinea(testo, larghezza, riempi.at(0), lato), atteso);
    }

    void sostituisci()
    {
        // Every occurrence of the searched text is replaced, not only the first. An empty search
        // string returns the text unchanged instead of inserting at each position.
        QCOMPARE(Gen::SostituisciTesto(QStringLiteral("§Terminale§_§Data§_§Terminale§"), QStringLiteral("§Terminale§"),
                     QStringLiteral("T1")),
            QStringLiteral("T1_§Data§_T1"));
        QCOMPARE(Gen::SostituisciTesto(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    }

    void intervallo_data()
    {
        QTest::addColumn<QVariant>("da");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("atteso");
        // ControllaIntervallo returns 1 only when both bounds are present and "da" is greater than
        // "a". An empty or blank bound skips the check and gives 0. Equal bounds are accepted.
        QTest::newRow("numeri in ordine") << QVariant("2") << QVariant("10") << 3 << 0;
        // Type 3 compares as numbers, so "10" > "2" even though it is smaller as text.
        QTest::newRow("numeri invertiti") << QVariant("10") << QVariant("2") << 3 << 1;
        QTest::newRow("numeri uguali") << QVariant("5") << QVariant("5") << 3 << 0;
        QTest::newRow("numero da vuoto") << QVariant("") << QVariant("2") << 3 << 0;
        QTest::newRow("numero a vuoto") << QVariant("10") << QVariant("") << 3 << 0;
        // Type 7 compares converted dates, not text, so 01/02/2024 after 31/01/2024 is an inverted
        // range.
        QTest::newRow("date invertite") << QVariant("01/02/2024") << QVariant("31/01/2024") << 7 << 1;
        QTest::newRow("date in ordine") << QVariant("31/12/2023") << QVariant("01/01/2024") << 7 << 0;
        QTest::newRow("data vuota") << QVariant("01/02/2024") << QVariant("") << 7 << 0;
        // Type 8 compares codes ignoring case: "UNI" > "bpm" is inverted, while "bpm" and "BPM"
        // are equal.
        QTest::newRow("codici invertiti") << QVariant("UNI") << QVariant("bpm") << 8 << 1;
        QTest::newRow("codici maiuscole") << QVariant("bpm") << QVariant("BPM") << 8 << 0;
        QTest::newRow("codice vuoto") << QVariant("ZZZ") << QVariant("  ") << 8 << 0;
    }
    void intervallo()
    {
        QFETCH(QVariant, da);
        QFETCH(QVariant, a);
        QFETCH(int, tipo);
        QFETCH(int, atteso);
        QCOMPARE(Gen::ControllaIntervallo(da, a, tipo), atteso);
    }

    void componiPercorso_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("cartella");
        QTest::addColumn<QString>("atteso");
        // ComponiPercorso joins drive, folder and name with "/". An absolute folder replaces the
        // drive. A trailing slash is not doubled. An empty name leaves no trailing slash.
        // Backslashes become "/".
        QTest::newRow("tutto") << "a.ini"
                               << "/srv"
                               << "telvar"
                               << "/srv/telvar/a.ini";
        QTest::newRow("cartella assoluta") << "a.ini"
                                           << "/srv"
                                           << "/opt/x/"
                                           << "/opt/x/a.ini";
        QTest::newRow("senza nome") << ""
                                    << "/srv"
                                    << "img"
                                    << "/srv/img";
        QTest::newRow("backslash") << ""
                                   << ""
                                   << "img\\loghi"
                                   << "img/loghi";
    }
    void componiPercorso()
    {
        QFETCH(QString, nome);
        QFETCH(QString, drive);
        QFETCH(QString, cartella);
        QFETCH(QString, atteso);
        QCOMPARE(Gen::ComponiPercorso(nome, drive, cartella), atteso);
    }

    // The standard error text and the two description rules.
    void testoErrore()
    {
        try {
            throw ErroreTelvar(3021, QStringLiteral("Nessun record corrente"), QStringLiteral("StRiBa"));
        } catch (...) {
            // The first four arguments are description, number, text before and text after. When
            // the description and number are empty, they come from the error being caught. A
            // prefix ending in blanks is joined directly to "Errore(n): description - source".
            QCOMPARE(
                Gen::TestoErroreCorrente({}, {}, QStringLiteral("(Ricevute) Errore durante la stampa  "), {}, false),
                QStringLiteral("(Ricevute) Errore durante la stampa  Errore(3021): Nessun record corrente - StRiBa"));
            // With true, the source takes the place of the description: "Errore(3021): StRiBa".
            QCOMPARE(Gen::TestoErroreCorrente({}, {}, {}, {}, true), QStringLiteral("Errore(3021): StRiBa"));
            // A step without a blank at its end never runs into the error's own text.
            QCOMPARE(Gen::TestoErroreCorrente({}, {},
                         QStringLiteral("(Ricevute) Errore durante l'aggiornamento delle scadenze e del numeratore"),
                         {}, false),
                QStringLiteral("(Ricevute) Errore durante l'aggiornamento delle scadenze e del numeratore\r\n"
                               "Errore(3021): Nessun record corrente - StRiBa"));
            // A description and number passed in are used in place of the caught ones. Even with
            // true the text shows the description ("altro"), and the suffix is appended as given.
            QCOMPARE(
                Gen::TestoErroreCorrente(QStringLiteral("altro"), 5L, QStringLiteral("P "), QStringLiteral(" S"), true),
                QStringLiteral("P Errore(5): altro S"));
        }
        try {
            // The number is built as -2147221504 + 1001 and shown as 1001.
            throw ErroreTelvar(-2147221504L + 1001, QStringLiteral("Menu assente"));
        } catch (...) {
            QCOMPARE(Gen::TestoErroreCorrente({}, {}, {}, {}, false), QStringLiteral("Errore(1001): Menu assente"));
            // With no source, both forms show the description, so true falls back to it.
            QCOMPARE(Gen::TestoErroreCorrente({}, {}, {}, {}, true), QStringLiteral("Errore(1001): Menu assente"));
        }
    }
};

QTEST_GUILESS_MAIN(TstGen)
#include "tst_gen.moc"
