// telvar-cbi distinta on the demo database: the PDF's text has, per batch, the page header,
// the bank line, the column headings, the bills, the subtotals when asked and the totals.
#include "CodaCups.h"
#include "Processo.h"
#include "StampaSegnalata.h"
#include "TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

// Test class that drives the telvar-cbi executable as a separate process and checks its exit
// codes, its standard output and error, and the PDF, PNG, CSV or print-queue output it leaves;
// most cases run against the demo database that initTestCase creates in m_dir.
class TstCbiDistinta : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // When pdftotext is missing, the whole class is skipped, because most cases read the PDF
        // back as text.
        if (const QString manca = mancaPdftotext(); !manca.isEmpty())
            QSKIP(qPrintable(manca));
        // Builds the demo database once in the shared folder; every later case that names demo.db
        // relies on this step having succeeded.
        const Esito e
            = esegui(QStringLiteral(TELVAR_CBI), { QStringLiteral("demo-db"), m_dir.path(QStringLiteral("demo.db")) });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
    }

    void dettaglio()
    {
        // The PDF goes into the shared folder; --subtotals asks for the "Totale Cliente" and
        // per-date subtotal lines that the loop below requires on each page.
        const QString pdf = m_dir.path(QStringLiteral("distinta.pdf"));
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("--db"), m_dir.path(QStringLiteral("demo.db")), QStringLiteral("distinta"),
                QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--subtotals"),
                QStringLiteral("--pdf"), pdf });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        const QString t = testoPdf(pdf);
        // Pages come back separated by form feeds; empty parts are dropped so a trailing form feed
        // does not count as a page.
        const QStringList pagine = t.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        const QRegularExpression titolo(QStringLiteral("Distinta Effetti Nr\\. (\\d+) del \\d\\d/\\d\\d/\\d{4}"));
        QStringList distinte;
        // Only pages with a batch title are checked; on each, the number after "Nr." is collected
        // for the duplicate test at the end.
        for (const QString& p : pagine) {
            const auto m = titolo.match(p);
            if (!m.hasMatch())
                continue;
            distinte << m.captured(1);
            // Page numbers are zero-padded to three digits, so the early pages of a batch read
            // "Pag. 001" and so on.
            QVERIFY(p.contains(QStringLiteral("Pag. 00")));
            QVERIFY2(p.contains(QRegularExpression(QStringLiteral("ABI: \\d{5}\\s+CAB: \\d{5}"))), qPrintable(p));
            QVERIFY(
                p.contains(QRegularExpression(QStringLiteral("Nr\\.Effetto\\s+Dt\\.Scad\\.\\s+Importo\\s+Debitore\\s+"
                                                             "Tipo Pag\\s+Nr\\.Doc\\.\\s+Dt\\.Doc\\.\\s+Banca "
                                                             "d'appoggio\\s+ABI\\s+CAB"))));
            QVERIFY(p.contains(QStringLiteral("Totale Cliente")));
            // The per-date subtotal needs a dd/mm/yyyy date followed by an amount in Italian
            // format, with dots for thousands and a comma before two decimals, e.g. "1.234,56".
            QVERIFY(p.contains(QRegularExpression(QStringLiteral("Totale \\d\\d/\\d\\d/\\d{4}\\s+[\\d.]+,\\d\\d"))));
            QVERIFY(p.contains(QRegularExpression(QStringLiteral("Totale Euro\\s+[\\d.]+,\\d\\d"))));
            QVERIFY(p.contains(QRegularExpression(QStringLiteral("Nr\\.Effetti\\s+\\d+"))));
        }
        // At least two batches must appear, or the duplicate check below would prove nothing.
        QVERIFY2(distinte.size() >= 2, qPrintable(t));
        // removeDuplicates returns how many entries it dropped, so 0 means no batch number heads
        // two pages, i.e. each batch in the demo fits on a single page.
        QCOMPARE(distinte.removeDuplicates(), 0);
    }

    // Due dates stored with a time part (as imported databases have them) on the last day of the
    // due-date range stay in the list and its totals; the public body's IBAN, CUP and CIG are
    // printed whole.
    void scadenzeConOraECig()
    {
        // Needs the sqlite3 command-line tool to edit a copy of the demo database.
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("sqlite3 non installato");
        const QString db = m_dir.path(QStringLiteral("ore.db"));
        // QFile::copy fails when the target exists, so any copy left by an earlier run is removed
        // first.
        QFile::remove(db);
        QVERIFY(QFile::copy(m_dir.path(QStringLiteral("demo.db")), db));
        // Batch 1: the public body's bill at midnight, another bill in the afternoon of the last due day.
        const Esito u = esegui(QStringLiteral("sqlite3"),
            { db,
                QStringLiteral(
                    "UPDATE Scadenze SET DataScad = DataScad || ' 00:00:00' WHERE NumDist = 1 AND CIG IS NOT "
                    "NULL; UPDATE Scadenze SET DataScad = '2025-05-31 16:45:00' WHERE NumDist = 1 AND "
                    "DataScad = '2025-05-31' AND RagRB = 'N' AND CIG IS NULL AND ImportoScad < 1000") });
        // Both UPDATEs change only batch 1: the first appends a midnight time to the bills that
        // have a CIG, the second moves matching small bills on 2025-05-31 to 16:45 that afternoon.
        QVERIFY2(u.codice == 0, qPrintable(u.err));
        // Runs the list for batch 1 with CUP/CIG printing, adding the given filter. On success it
        // returns the PDF text, otherwise the error text, so a failed run shows up in the message
        // of the first check that does not match.
        auto lista = [&](const QStringList& filtro) {
            const QString pdf = m_dir.path(QStringLiteral("ore.pdf"));
            const Esito e = esegui(QStringLiteral(TELVAR_CBI),
                QStringList { QStringLiteral("--db"), db, QStringLiteral("distinta"), QStringLiteral("--year"),
                    QStringLiteral("2025"), QStringLiteral("--batch-from"), QStringLiteral("1"),
                    QStringLiteral("--batch-to"), QStringLiteral("1"), QStringLiteral("--cup-cig"),
                    QStringLiteral("--pdf"), pdf }
                    + filtro);
            return e.codice == 0 ? testoPdf(pdf) : e.err;
        };
        // Three runs of the same batch: no due-date filter, up to the last day, and from the last
        // day.
        const QString tutte = lista({});
        const QString finoAl = lista({ QStringLiteral("--due-to"), QStringLiteral("31/05/2025") });
        const QString dalGiorno = lista({ QStringLiteral("--due-from"), QStringLiteral("31/05/2025") });
        const QRegularExpression totale(QStringLiteral("Totale Euro\\s+([\\d.]+,\\d\\d)"));
        const QRegularExpression effetti(QStringLiteral("Nr\\.Effetti\\s+(\\d+)"));
        QVERIFY2(totale.match(tutte).hasMatch(), qPrintable(tutte));
        // With the range ending on 31/05/2025, the total and the bill count must equal the
        // unfiltered run's, so the bill timed 16:45 that day is still included.
        QCOMPARE(totale.match(finoAl).captured(1), totale.match(tutte).captured(1));
        QCOMPARE(effetti.match(finoAl).captured(1), effetti.match(tutte).captured(1));
        QVERIFY2(finoAl.contains(QStringLiteral("975,80")), qPrintable(finoAl));
        // Starting the range on the last day must still pick up both timed amounts.
        QVERIFY2(dalGiorno.contains(QStringLiteral("975,80")) && dalGiorno.contains(QStringLiteral("640,00")),
            qPrintable(dalGiorno));
        // The line is whole: the CIG of a public body is not cut.
        const QString riga
            = QStringLiteral("(Iban: IT91M0103015000000000090012) (CUP: J51B19000120004) (CIG: Z4A1B2C3D4)");
        // simplified() folds line breaks and runs of spaces into single spaces, so the
        // IBAN/CUP/CIG group matches however the text extraction spaced it.
        QVERIFY2(finoAl.simplified().contains(riga), qPrintable(finoAl));
    }

    void soloTotali()
    {
        // --totals-only gives the one-page summary checked below.
        const QString pdf = m_dir.path(QStringLiteral("totali.pdf"));
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("--db"), m_dir.path(QStringLiteral("demo.db")), QStringLiteral("distinta"),
                QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--totals-only"),
                QStringLiteral("--pdf"), pdf });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        const QString info = esegui(QStringLiteral("pdfinfo"), { pdf }).out;
        // The trailing \n makes the pattern match exactly one page, not 10 or 11.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        // 595 x 842 points is A4 portrait, because 210 mm and 297 mm at 72 points per inch round
        // to those values.
        QVERIFY2(info.contains(QStringLiteral("595 x 842")), qPrintable(info)); // A4 portrait
        QVERIFY(testoPdf(pdf).contains(QRegularExpression(QStringLiteral("Totale distinte:\\s+[\\d.]+,\\d\\d"))));
    }

    void paginePng()
    {
        // The pages the preview would show: landscape A4 at the factor, as the PDF has them.
        const QString pdf = m_dir.path(QStringLiteral("png.pdf"));
        // These arguments are shared by the PDF run and the PNG runs, so both render the same
        // list.
        const QStringList base { QStringLiteral("--db"), m_dir.path(QStringLiteral("demo.db")),
            QStringLiteral("distinta"), QStringLiteral("--year"), QStringLiteral("2025") };
        Esito e = esegui(QStringLiteral(TELVAR_CBI), base + QStringList { QStringLiteral("--pdf"), pdf });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        const QString info = esegui(QStringLiteral("pdfinfo"), { pdf }).out;
        // The page count of the PDF is the number of PNG files each preview run must write.
        const int pagine = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
        // Both factors must be accepted. Width is 297 mm / 25.4 * 96 dpi * f, so 1.5 gives about
        // 1683.8 px and 0.67 about 752.1 px; height with 210 mm gives about 1190.6 and 531.8 px. A
        // difference of up to 1 px is allowed for rounding.
        for (double f : { 0.67, 1.5 }) {
            const QString dir = m_dir.path(QStringLiteral("png-%1").arg(f));
            e = esegui(QStringLiteral(TELVAR_CBI),
                base
                    + QStringList {
                        QStringLiteral("--preview-png"), dir, QStringLiteral("--factor"), QString::number(f) });
            QVERIFY2(e.codice == 0, qPrintable(e.err));
            // The preview command prints the output folder on standard output.
            QCOMPARE(e.out.trimmed(), dir);
            const QStringList file = QDir(dir).entryList({ QStringLiteral("pagina-*.png") });
            QCOMPARE(file.size(), pagine);
            // Only the first PNG is measured; the file count check above covers the rest.
            const QImage img(QDir(dir).filePath(file.first()));
            QVERIFY(std::abs(img.width() - 297 / 25.4 * 96 * f) <= 1);
            QVERIFY(std::abs(img.height() - 210 / 25.4 * 96 * f) <= 1);
        }
        // Factor 9 must be refused with exit code 2 before the output folder is created.
        e = esegui(QStringLiteral(TELVAR_CBI),
            base
                + QStringList { QStringLiteral("--preview-png"), m_dir.path(QStringLiteral("x")),
                    QStringLiteral("--factor"), QStringLiteral("9") });
        QCOMPARE(e.codice, 2);
        QVERIFY2(e.err.contains(QStringLiteral("fattore di visualizzazione non valido")), qPrintable(e.err));
        QVERIFY(!QFileInfo::exists(m_dir.path(QStringLiteral("x"))));
    }

    // The personal fonts of the menu database: one not installed stops the job only when a style
    // takes it. (Without mail data the e-mail path makes and keeps the PDF: status 4.) A plain PDF
    // reads them through the menu values, as the program does.
    void fontPersonali_data()
    {
        QTest::addColumn<QString>("progr"); // the personal font CorpoCampo takes; empty: none
        QTest::addColumn<bool>("email");
        QTest::addColumn<int>("codice");
        QTest::addColumn<QString>("nelPdf"); // a font of the PDF
        // A font the settings name that is not installed never stops the job: the style keeps its
        // own font, and the run says so once.
        QTest::addColumn<bool>("avviso");
        // Columns in order: progr, whether to send by e-mail, expected exit code, a font that must
        // appear in the PDF, and whether the not-installed warning is expected.
        QTest::newRow("non installato, non usato")
            << QString() << true << 4 << QStringLiteral("LiberationSans") << false;
        QTest::newRow("installato e usato")
            << QStringLiteral("2") << true << 4 << QStringLiteral("LiberationMono") << false;
        QTest::newRow("non installato e usato")
            << QStringLiteral("3") << true << 4 << QStringLiteral("LiberationSans") << true;
        QTest::newRow("pdf, installato e usato")
            << QStringLiteral("2") << false << 0 << QStringLiteral("LiberationMono") << false;
        QTest::newRow("pdf, non installato e usato")
            << QStringLiteral("3") << false << 0 << QStringLiteral("LiberationSans") << true;
        // "=": the font named by the styles' own keys, as settings carried over from Windows give it;
        // two styles ask for it, one warning.
        QTest::newRow("pdf, nome non installato")
            << QStringLiteral("=Tahoma Telvar") << false << 0 << QStringLiteral("LiberationSans") << true;
        QTest::newRow("pdf, nome installato")
            << QStringLiteral("=Courier New") << false << 0 << QStringLiteral("LiberationMono") << false;
    }
    void fontPersonali()
    {
        // Each row builds its own folder, databases and ini files, so no state is carried from one
        // row to the next or from the shared folder.
        QFETCH(QString, progr);
        QFETCH(bool, email);
        QFETCH(int, codice);
        QFETCH(QString, nelPdf);
        QFETCH(bool, avviso);
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("sqlite3 non installato");
        TempDir dir;
        // Creates a fresh demo database and also the menu database that holds the personal-font
        // table.
        Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("demo-db"), dir.path(QStringLiteral("demo.db")), QStringLiteral("--menu"),
                dir.path(QStringLiteral("menu.db")) });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        // Rows 1 and 2 of the demo are installed fonts; no computer here has this one.
        e = esegui(QStringLiteral("sqlite3"),
            { dir.path(QStringLiteral("menu.db")),
                QStringLiteral("INSERT INTO StaLasFontPers VALUES (3, 'Tahoma Telvar', 9, 0, 0, 0, 0)") });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        // telvar.ini only points to comune.ini; both ini files use CRLF line endings.
        dir.scrivi(QStringLiteral("telvar.ini"), "[Parametri Generali]\r\nOrdIniDBase=comune.ini\r\n");
        QString comune = QStringLiteral("[Menu]\r\nNomeDB=%1\r\n").arg(dir.path(QStringLiteral("menu.db")));
        // A leading "=" sets the font by name for two style codes, CorpoCampo and CorpoLab. Any
        // other non-empty progr makes CorpoCampo take that row of the personal-font table. An
        // empty progr writes no print options at all.
        if (progr.startsWith(QLatin1Char('=')))
            comune += QStringLiteral("[Opzioni Stampa]\r\nFontPersCor=2\r\nCodiceFontCor1=CorpoCampo\r\n"
                                     "CodiceFontCor2=CorpoLab\r\nCorpoCampo_Name=%1\r\nCorpoCampo_Size=9\r\n"
                                     "CorpoLab_Name=%1\r\n")
                          .arg(progr.mid(1));
        else if (!progr.isEmpty())
            comune += QStringLiteral("[Opzioni Stampa]\r\nFontPersCor=1\r\nCodiceFontCor1=CorpoCampo\r\n"
                                     "CorpoCampo_Progr=")
                + progr + QStringLiteral("\r\n");
        dir.scrivi(QStringLiteral("comune.ini"), comune.toUtf8());
        // The values file names the company database and the PDF file name prefix, which the
        // e-mail path uses to place the PDF it makes and keeps.
        dir.scrivi(QStringLiteral("valori.ini"),
            QStringLiteral("[Valori]\nNomeDBAzie=%1\nUsaPdfCreator=S\nPdfNomeFile=%2\n")
                .arg(dir.path(QStringLiteral("demo.db")), dir.path(QStringLiteral("pdf/distinta")))
                .toUtf8());
        // The pdf folder must exist before the run writes into it.
        QVERIFY(QDir().mkpath(dir.path(QStringLiteral("pdf"))));
        // The e-mail rows send to the bank address and expect exit 4, since the test supplies no
        // mail data. The PDF rows write to a fixed path and expect exit 0.
        e = esegui(QStringLiteral(TELVAR_CBI),
            QStringList { QStringLiteral("--values"), dir.path(QStringLiteral("valori.ini")), QStringLiteral("--ini"),
                dir.path(QStringLiteral("telvar.ini")), QStringLiteral("distinta"), QStringLiteral("--year"),
                QStringLiteral("2025") }
                + (email ? QStringList { QStringLiteral("--email"), QStringLiteral("banca@example.com") }
                         : QStringList { QStringLiteral("--pdf"), dir.path(QStringLiteral("pdf/distinta.pdf")) }));
        QVERIFY2(e.codice == codice, qPrintable(e.err));
        // The exact warning must appear once when expected. The second check makes sure no other
        // message mentions the print font, so a duplicate warning worded differently would also
        // fail.
        QCOMPARE(e.err.count(QStringLiteral("Il carattere di stampa \"Tahoma Telvar\" indicato nelle impostazioni non "
                                            "è installato: si stampa con il carattere previsto dal programma.")),
            avviso ? 1 : 0);
        QVERIFY2(e.err.count(QStringLiteral("carattere di stampa"), Qt::CaseInsensitive) == (avviso ? 1 : 0),
            qPrintable(e.err));
        // The program prints the PDF path on standard output. Only the prefix is checked, since
        // the e-mail path may add to the file name.
        const QString pdf = e.out.trimmed();
        QVERIFY2(
            pdf.startsWith(dir.path(QStringLiteral("pdf/distinta"))) && QFileInfo(pdf).size() > 0, qPrintable(pdf));
        QVERIFY(testoPdf(pdf).contains(QStringLiteral("Distinta Effetti Nr. 1")));
        const QString font = esegui(QStringLiteral("pdffonts"), { pdf }).out;
        QVERIFY2(font.contains(nelPdf), qPrintable(font));
        // Only the program's fonts, never a stand-in the system found for a missing one.
        const QStringList righe = font.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(!righe.isEmpty());
        // Every embedded font must be a Liberation font, whatever font the settings asked for.
        for (const QString& r : righe)
            QVERIFY2(r.contains(QStringLiteral("Liberation")), qPrintable(font));
    }

    void argomentiErrati()
    {
        const QString pdf = m_dir.path(QStringLiteral("nulla.pdf"));
        const QString db = m_dir.path(QStringLiteral("demo.db"));
        // A missing --year is refused with exit code 2.
        Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("--db"), db, QStringLiteral("distinta"), QStringLiteral("--pdf"), pdf });
        QCOMPARE(e.codice, 2);
        QVERIFY(e.err.contains(QStringLiteral("Si prega di inserire l'anno della distinta")));
        // A batch range given in descending order, 4 to 2, is also exit code 2.
        e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("--db"), db, QStringLiteral("distinta"), QStringLiteral("--year"), QStringLiteral("2025"),
                QStringLiteral("--batch-from"), QStringLiteral("4"), QStringLiteral("--batch-to"), QStringLiteral("2"),
                QStringLiteral("--pdf"), pdf });
        QCOMPARE(e.codice, 2);
        QVERIFY(e.err.contains(QStringLiteral("Si prega di inserire i numeri distinta in ordine crescente")));
        // A year with no batches exits with code 3 and must not create the PDF.
        e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("--db"), db, QStringLiteral("distinta"), QStringLiteral("--year"), QStringLiteral("1999"),
                QStringLiteral("--pdf"), pdf });
        QCOMPARE(e.codice, 3);
        QVERIFY(e.err.contains(QStringLiteral("Non ci sono dati nell'intervallo richiesto")));
        QVERIFY(!QFile::exists(pdf));
    }

    // Numbers wider than the form's fields are refused, not wrapped into another year or no copies;
    // a mistyped initialisation file stops the list too. Nothing is printed.
    void fuoriMisura_data()
    {
        // Each row gives the arguments after the command and a piece of the error text that must
        // be printed.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("messaggio");
        const QString anno = QStringLiteral("--year");
        const QString copie = QStringLiteral("--copies");
        // 67561 and 32768 are both wider than four digits and must be refused, not reduced to
        // another year.
        QTest::newRow("anno 67561") << QStringList { anno, QStringLiteral("67561") }
                                    << QStringLiteral("anno della distinta non valido dopo --year: 67561");
        QTest::newRow("anno 32768") << QStringList { anno, QStringLiteral("32768") }
                                    << QStringLiteral("(al massimo 4 cifre)");
        QTest::newRow("anno negativo") << QStringList { anno, QStringLiteral("-2025") }
                                       << QStringLiteral("anno della distinta non valido dopo --year: -2025");
        // 65536 and 1000 copies exceed three digits; 0 copies has its own message.
        QTest::newRow("copie 65536") << QStringList { anno, QStringLiteral("2025"), copie, QStringLiteral("65536") }
                                     << QStringLiteral("nr. di copie non valido dopo --copies: 65536");
        QTest::newRow("copie 1000") << QStringList { anno, QStringLiteral("2025"), copie, QStringLiteral("1000") }
                                    << QStringLiteral("(al massimo 3 cifre)");
        QTest::newRow("copie 0") << QStringList { anno, QStringLiteral("2025"), copie, QStringLiteral("0") }
                                 << QStringLiteral("Obbligatorio indicare il nr. di copie da stampare.");
        // %T stands for the row's temporary folder and is replaced in both the arguments and the
        // message.
        QTest::newRow("ini mancante") << QStringList { QStringLiteral("--ini"), QStringLiteral("%T/nope.ini"), anno,
            QStringLiteral("2025") } << QStringLiteral("File ini non trovato: %T/nope.ini");
    }
    void fuoriMisura()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, messaggio);
        TempDir t;
        const QString pdf = t.path(QStringLiteral("distinta.pdf"));
        for (QString& a : args)
            a.replace(QStringLiteral("%T"), t.path());
        messaggio.replace(QStringLiteral("%T"), t.path());
        // Global options go before the command.
        QStringList globali { QStringLiteral("--db"), m_dir.path(QStringLiteral("demo.db")) };
        // --ini is a global option, so its name and value are moved ahead of the command; the two
        // takeAt(0) calls take the flag, then the path that has shifted into index 0.
        if (args.first() == QLatin1String("--ini"))
            globali << args.takeAt(0) << args.takeAt(0);
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            globali + QStringList { QStringLiteral("distinta") } + args + QStringList { QStringLiteral("--pdf"), pdf });
        // Every row must exit with code 2, print nothing on standard output and leave the folder
        // empty, so not even a partial PDF is written.
        QCOMPARE(e.codice, 2);
        QVERIFY2(e.err.contains(messaggio), qPrintable(e.err));
        QVERIFY(e.out.isEmpty());
        QVERIFY(QDir(t.path()).isEmpty());
    }

    // A TERM (or Ctrl-C) in the middle of a long list stops the job as the operator's button does:
    // the command says so, and neither the file nor its temporary file is left in the folder.
    void terminataSenzaResidui_data()
    {
        QTest::addColumn<QStringList>("uscita");
        QTest::addColumn<int>("segnale");
        // Each row names an output and the signal sent while the list is being written; relative
        // "d." names are turned into paths in the row's folder.
        QTest::newRow("xlsx TERM") << QStringList { "--out", "d.xlsx", "--format", "xlsx" } << int(SIGTERM);
        QTest::newRow("xlsx INT") << QStringList { "--out", "d.xlsx", "--format", "xlsx" } << int(SIGINT);
        QTest::newRow("csv TERM") << QStringList { "--out", "d.csv", "--format", "csv" } << int(SIGTERM);
        QTest::newRow("fissa TERM") << QStringList { "--out", "d.txt", "--format", "fixed" } << int(SIGTERM);
        QTest::newRow("pdf TERM") << QStringList { "--pdf", "d.pdf" } << int(SIGTERM);
        // A kill cannot be handled: the temporary file has no name to leave behind.
        QTest::newRow("xlsx KILL") << QStringList { "--out", "d.xlsx", "--format", "xlsx" } << int(SIGKILL);
        QTest::newRow("csv KILL") << QStringList { "--out", "d.csv", "--format", "csv" } << int(SIGKILL);
    }
    void terminataSenzaResidui()
    {
        QFETCH(QStringList, uscita);
        QFETCH(int, segnale);
        // Batch 100 of the large company makes the run last long enough to be interrupted during
        // the output.
        const QString grande = Grande();
        QVERIFY(!grande.isEmpty());
        TempDir cartella;
        // Only the file arguments starting with "d." are rewritten; the flags and format names
        // stay as they are.
        for (QString& a : uscita)
            if (a.startsWith(QLatin1String("d.")))
                a = cartella.path(a);
        // The helper is given the command, the folder that holds the output and the signal to
        // send.
        InterrompiConSegnale(QStringLiteral(TELVAR_CBI),
            QStringList { QStringLiteral("--db"), grande, QStringLiteral("distinta"), QStringLiteral("--year"),
                QStringLiteral("2025"), QStringLiteral("--batch-from"), QStringLiteral("100"),
                QStringLiteral("--batch-to"), QStringLiteral("100") }
                + uscita,
            cartella.path(), segnale);
    }

    // --printer: a TERM or Ctrl-C once the pages are going into the job's spool file (in the run's
    // private folder) delivers nothing to the queue, and the command says so; the same list of a
    // smaller company run to its end reaches the queue whole. No spool file is left after either.
    void stampanteTerminata_data()
    {
        QTest::addColumn<int>("segnale");
        QTest::newRow("TERM") << int(SIGTERM);
        QTest::newRow("INT") << int(SIGINT);
    }
    void stampanteTerminata()
    {
        QFETCH(int, segnale);
        // Skipped when no CUPS setup is available for capturing jobs.
        if (const QString manca = mancaCups(); !manca.isEmpty())
            QSKIP(qPrintable(manca));
        const QString grande = Grande();
        QVERIFY(!grande.isEmpty());
        const QString piccola = m_dir.path(QStringLiteral("piccola.db"));
        // The smaller company, with 3000 rows, is made once and kept in the shared folder for both
        // rows.
        if (!QFile::exists(piccola)) {
            const Esito e = esegui(
                QStringLiteral(TELVAR_CBI), { QStringLiteral("demo-db"), piccola, QStringLiteral("--rows"), "3000" });
            QVERIFY2(e.codice == 0, qPrintable(e.err));
        }
        TempDir runtime;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // Pointing XDG_RUNTIME_DIR at a private folder puts the run's spool file there, so the
        // scan at the end can prove nothing is left behind.
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        const QStringList lista { QStringLiteral("distinta"), QStringLiteral("--year"), QStringLiteral("2025"),
            QStringLiteral("--batch-from"), QStringLiteral("100"), QStringLiteral("--batch-to"), QStringLiteral("100"),
            QStringLiteral("--printer"), QStringLiteral("cattura3") };
        // Jobs already in the queue are recorded so that only jobs added by this test are
        // examined.
        const QStringList prima = lavoriCups();
        const QString err = InterrompiConSegnale(QStringLiteral(TELVAR_CBI),
            QStringList { QStringLiteral("--db"), grande } + lista, runtime.path(), segnale, ambiente);
        QVERIFY2(err.contains(QStringLiteral("Stampa interrotta: nulla è stato consegnato alla stampante.")),
            qPrintable(err));
        // The complete run of the small company must succeed and report the printer on standard
        // output.
        const Esito e
            = esegui(QStringLiteral(TELVAR_CBI), QStringList { QStringLiteral("--db"), piccola } + lista, {}, ambiente);
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QCOMPARE(e.out, QStringLiteral("stampante cattura3\n"));
        // Batch 100 of either company; the complete one was queued after anything of the stopped
        // run, so once it is there a job of the stopped run would be there too.
        const auto nostro = [](const QString& lavoro) {
            return opzioniLavoroCups(lavoro).value(QStringLiteral("title")) == QLatin1String("Stampa Distinta")
                && testoPdf(lavoro + QStringLiteral(".data"), { QStringLiteral("-l"), QStringLiteral("1") })
                       .contains(QStringLiteral("Distinta Effetti Nr. 100 del 31/05/2025"));
        };
        QString lavoro;
        // Waits up to 30 seconds for a new job of ours to reach the queue. Since the complete run
        // was queued after the stopped one, any job from the stopped run would already be there by
        // then.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QString& n : lavoriCups())
                             if (!prima.contains(n) && nostro(cartellaCups() + QLatin1Char('/') + n))
                                 lavoro = cartellaCups() + QLatin1Char('/') + n;
                         return !lavoro.isEmpty();
                     },
                     30000),
            "la distinta completa non è arrivata alla coda");
        QStringList nostri;
        for (const QString& n : lavoriCups())
            if (!prima.contains(n) && nostro(cartellaCups() + QLatin1Char('/') + n))
                nostri << n;
        // Exactly one new job of ours may exist, the complete one; a second would mean the
        // interrupted run delivered pages.
        QCOMPARE(nostri, QStringList { QFileInfo(lavoro).fileName() });
        const QStringList pagine
            = testoPdf(lavoro + QStringLiteral(".data")).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // The complete list must run past 50 pages, and its last page must carry its own
        // zero-padded number, e.g. "Pag. 057" for 57 pages, plus a total.
        QVERIFY(pagine.size() > 50);
        QVERIFY2(pagine.last().contains(QStringLiteral("Pag. %1").arg(pagine.size(), 3, 10, QLatin1Char('0'))),
            qPrintable(pagine.last()));
        QVERIFY(pagine.last().contains(QStringLiteral("Totale")));
        QStringList rimasti;
        // Hidden files and subfolders are included so that a hidden or nested spool file would
        // also be found.
        for (QDirIterator it(runtime.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            rimasti << it.next();
        QCOMPARE(rimasti, QStringList());
    }

    // More receipts than a 16-bit counter holds: "Nr.Effetti" is their number, not a wrapped one.
    void numeroEffettiGrande()
    {
        // The large company has more than 32767 bills in batch 100, the largest value a signed
        // 16-bit counter holds.
        const QString grande = Grande();
        QVERIFY(!grande.isEmpty());
        const QString csv = m_dir.path(QStringLiteral("grande.csv"));
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("--db"), grande, QStringLiteral("distinta"), QStringLiteral("--year"),
                QStringLiteral("2025"), QStringLiteral("--batch-from"), QStringLiteral("100"),
                QStringLiteral("--batch-to"), QStringLiteral("100"), QStringLiteral("--out"), csv,
                QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--qualifier"),
                QStringLiteral("none") });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A bill row starts with its number, a semicolon and the first two digits of a dd/ date.
        static const QRegularExpression ricevuta(QStringLiteral("^\\d+;\\d\\d/"));
        int ricevute = 0;
        QString totale;
        // Bill rows are counted while reading the file; the "Nr.Effetti" row's last field is kept
        // as the printed count.
        for (const QByteArray& r : f.readAll().split('\n')) {
            const QString riga = QString::fromLatin1(r).trimmed();
            if (ricevuta.match(riga).hasMatch())
                ++ricevute;
            else if (riga.startsWith(QLatin1String("Nr.Effetti;")))
                totale = riga.section(u';', -1);
        }
        // More than 32767 rows must be counted, and the printed count must equal that number
        // exactly.
        QVERIFY2(ricevute > 32767, qPrintable(QString::number(ricevute)));
        QCOMPARE(totale, QString::number(ricevute));
    }

private:
    // The 60,000-receivable company, made once for the tests that need a long list.
    QString Grande()
    {
        // The file is made only when it is missing, so within a run every test after the first
        // reuses it.
        const QString grande = m_dir.path(QStringLiteral("grande.db"));
        if (!QFile::exists(grande)) {
            const Esito e = esegui(
                QStringLiteral(TELVAR_CBI), { QStringLiteral("demo-db"), grande, QStringLiteral("--rows"), "60000" });
            // On failure the error is logged and an empty string is returned; each caller checks
            // for the empty string with QVERIFY.
            if (e.codice != 0) {
                qWarning() << e.err;
                return {};
            }
        }
        return grande;
    }

    // Folder shared by every test for the whole run, holding demo.db, the large and small
    // companies and most outputs; fontPersonali and fuoriMisura use their own folders instead.
    TempDir m_dir;
};

QTEST_MAIN(TstCbiDistinta)
#include "tst_cbidistinta.moc"
