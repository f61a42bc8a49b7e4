// telvar-cbi distinta to every file output, read back: CSV and text by Python's strict CSV reader,
// xlsx by openpyxl, fixed width by its pages, and the raw job as the private CUPS queue received it.
#include "CodaCups.h"
#include "Processo.h"
#include "TempDir.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// Holds the separator, both qualifiers, a comma and a letter outside ASCII.
const QString kNome = QStringLiteral("L'Osteria \"Sole; Luna\", Caffè");

// Path of the Python checker in the source tree. Every call passes a mode as its first argument,
// followed by that mode's own arguments.
QString verifica()
{
    return qEnvironmentVariable("TELVAR_SOURCE_DIR") + QStringLiteral("/tests/distinta/verifica_uscite.py");
}

} // namespace

// Each test runs the program on the shared demo.db in m_dir and reads back what it wrote. The
// rename done in initTestCase is what the name checks in later tests look for.
class TstCbiUscite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const Esito e
            = esegui(QStringLiteral(TELVAR_CBI), { QStringLiteral("demo-db"), m_dir.path(QStringLiteral("demo.db")) });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        // Uses a named connection so it does not take the default one.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(m_dir.path(QStringLiteral("demo.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Puts kNome into both the description and the company name of the one AUTOTRASPORTI
        // customer. Checking that one row changed makes sure the name appears in the report.
        q.prepare(QStringLiteral(
            "UPDATE PianoConti SET Descrizione = ?, RagSoc = ? WHERE Descrizione LIKE 'AUTOTRASPORTI%'"));
        q.addBindValue(kNome);
        q.addBindValue(kNome);
        QVERIFY(q.exec());
        QCOMPARE(q.numRowsAffected(), 1);
        // The query is released before the connection is closed.
        q = QSqlQuery();
        db.close();
    }

    void testo_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("qualificatore");
        QTest::addColumn<bool>("semplici");
        // This is the encoding the Python reader is told: cp1252 for csv, and utf-8-sig for txt,
        // which starts with a BOM.
        QTest::addColumn<QString>("codifica");
        // Between them the rows cover the separators ; , space and tab, and the qualifiers ", '
        // and none, with and without plain numbers.
        QTest::newRow("csv ; \"") << "csv"
                                  << ";"
                                  << "\"" << false << "cp1252";
        QTest::newRow("csv , ' numeri semplici") << "csv"
                                                 << ","
                                                 << "'" << true << "cp1252";
        QTest::newRow("csv space nessuno") << "csv"
                                           << "space"
                                           << "none" << false << "cp1252";
        QTest::newRow("txt tab nessuno numeri semplici") << "txt"
                                                         << "tab"
                                                         << "none" << true << "utf-8-sig";
    }

    void testo()
    {
        QFETCH(QString, formato);
        QFETCH(QString, sep);
        QFETCH(QString, qualificatore);
        QFETCH(bool, semplici);
        QFETCH(QString, codifica);
        const QString out = m_dir.path(QStringLiteral("distinta.") + formato);
        QStringList args { QStringLiteral("--db"), m_dir.path(QStringLiteral("demo.db")), QStringLiteral("distinta"),
            QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--subtotals"), QStringLiteral("--out"),
            out, QStringLiteral("--format"), formato, QStringLiteral("--sep"), sep, QStringLiteral("--qualifier"),
            qualificatore };
        if (semplici)
            args << QStringLiteral("--plain-numbers");
        Esito e = esegui(QStringLiteral(TELVAR_CBI), args);
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QCOMPARE(e.out.trimmed(), out);
        // What the strict reader is told is what a spreadsheet is told: no qualifier means "\"".
        e = esegui(QStringLiteral("/usr/bin/python3"),
            { verifica(), QStringLiteral("csv"), out, codifica, sep,
                qualificatore == QLatin1String("none") ? QString() : qualificatore,
                semplici ? QStringLiteral("1") : QStringLiteral("0"), kNome });
        QVERIFY2(e.codice == 0, qPrintable(e.err + e.out));
        const QByteArray dati = leggiFile(out);
        // EF BB BF is the UTF-8 byte order mark; only the txt format starts with it.
        QCOMPARE(dati.startsWith("\xEF\xBB\xBF"), formato == QLatin1String("txt"));
        // Rows end with CRLF.
        QVERIFY(dati.contains("\r\n"));
    }

    void xlsx()
    {
        const QString out = m_dir.path(QStringLiteral("distinta.xlsx"));
        Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("--db"), m_dir.path(QStringLiteral("demo.db")), QStringLiteral("distinta"),
                QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--out"), out,
                QStringLiteral("--format"), QStringLiteral("xlsx") });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        e = esegui(QStringLiteral("/usr/bin/python3"), { verifica(), QStringLiteral("xlsx"), out, kNome });
        QVERIFY2(e.codice == 0, qPrintable(e.err + e.out));
        // No temporary file of the workbook is left beside it.
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!f.startsWith(QLatin1Char('.')), qPrintable(f));
    }

    void fissa()
    {
        // Uses fisso's settings: 30 lines per page, 132 columns, 3 blank lines at the top and 2 at
        // the bottom.
        const QByteArray dati = fisso(m_dir.path(QStringLiteral("fissa.txt")), {});
        // --compress-on 27,15 gives the bytes 0x1b 0x0f at the very start.
        QVERIFY(dati.startsWith("\x1b\x0f"));
        // --compress-off \x12 gives the byte 0x12 at the very end.
        QVERIFY(dati.endsWith("\r\n\x12")); // no form feed after the last page of a file
        // Drops the two leading bytes and the final 0x12, then cuts the pages at each form feed;
        // at least three pages are expected.
        const QList<QByteArray> pagine = dati.mid(2, dati.size() - 3).split('\f');
        QVERIFY2(pagine.size() >= 3, qPrintable(QString::number(pagine.size())));
        for (const QByteArray& p : pagine) {
            QVERIFY(p.endsWith("\r\n"));
            // Splitting at LF leaves "\r" for each blank line and an empty piece after the last
            // LF.
            QList<QByteArray> righe = p.split('\n');
            righe.removeLast(); // after the last line end
            QVERIFY2(righe.size() <= 30, qPrintable(QString::number(righe.size())));
            for (int i = 0; i < 3; ++i)
                QCOMPARE(righe[i], QByteArray("\r"));
            for (int i = 1; i <= 2; ++i)
                QCOMPARE(righe[righe.size() - i], QByteArray("\r"));
            for (const QByteArray& r : righe)
                QVERIFY2(r.size() <= 133, r.constData()); // 132 characters and the CR
        }
        QVERIFY(dati.contains("Nr.Effetto"));
        QVERIFY(dati.contains("Totale Euro"));
        // Only the part up to the closing quote is checked. The quotes stay as they are, because
        // fixed width has no CSV quoting.
        QVERIFY(dati.contains("L'Osteria \"Sole; Luna\""));
    }

    // Each subtotal of the fixed-width file reads as in the CSV: its label whole, then its amount,
    // on the narrow default line as on a wide one.
    void fissaEtichetteIntere_data()
    {
        // 80 is the narrow line, 132 a wide one.
        QTest::addColumn<int>("colonne");
        QTest::newRow("80") << 80;
        QTest::newRow("132") << 132;
    }
    void fissaEtichetteIntere()
    {
        QFETCH(int, colonne);
        // Both outputs come from the same options apart from the format, so their subtotals are
        // the same.
        const QString csv = m_dir.path(QStringLiteral("totali.csv")), fissa = m_dir.path(QStringLiteral("totali.txt"));
        const QStringList comune { QStringLiteral("--db"), m_dir.path(QStringLiteral("demo.db")),
            QStringLiteral("distinta"), QStringLiteral("--year"), QStringLiteral("2025"),
            QStringLiteral("--subtotals") };
        Esito e = esegui(QStringLiteral(TELVAR_CBI),
            comune + QStringList { QStringLiteral("--out"), csv, QStringLiteral("--format"), QStringLiteral("csv") });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        e = esegui(QStringLiteral(TELVAR_CBI),
            comune
                + QStringList { QStringLiteral("--out"), fissa, QStringLiteral("--format"), QStringLiteral("fixed"),
                    QStringLiteral("--columns"), QString::number(colonne) });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        // Latin-1 maps each byte to one character, so the texts are compared byte for byte.
        const QString testo = QString::fromLatin1(leggiFile(fissa));
        // Matches a CSV row with a quoted label starting with "Totale", one or more semicolons,
        // then an amount. For example, "Totale Banca X";;;1.234,56 captures Totale Banca X and
        // 1.234,56.
        static const QRegularExpression totale(
            QStringLiteral("^\"(Totale [^\"]+)\";+([0-9.]+,\\d\\d)\r?$"), QRegularExpression::MultilineOption);
        int date = 0, visti = 0;
        for (auto m = totale.globalMatch(QString::fromLatin1(leggiFile(csv))); m.hasNext();) {
            const auto t = m.next();
            // For each subtotal, requires one fixed-width line holding the whole label, at least
            // one space, then the same amount, then CR. Both parts are escaped because the amount
            // holds a dot.
            const QRegularExpression riga(
                QStringLiteral("^%1 +%2\r$")
                    .arg(QRegularExpression::escape(t.captured(1)), QRegularExpression::escape(t.captured(2))),
                QRegularExpression::MultilineOption);
            QVERIFY2(riga.match(testo).hasMatch(), qPrintable(t.captured(0)));
            // Labels with a slash carry a date. Requiring at least 2 of them and 6 labels in all
            // stops the loop from passing by finding nothing.
            date += t.captured(1).contains(QLatin1Char('/'));
            ++visti;
        }
        QVERIFY2(date >= 2 && visti >= 6, qPrintable(QStringLiteral("%1 %2").arg(date).arg(visti)));
    }

    // Names and addresses that start as a spreadsheet formula are written as text: after an
    // apostrophe in every separated output, as string cells in a workbook; amounts, a credit note's
    // negative one too, are written as they are.
    void formule_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("qualificatore");
        QTest::addColumn<QString>("codifica");
        QTest::newRow("csv ; \"") << "csv"
                                  << ";"
                                  << "\""
                                  << "cp1252";
        QTest::newRow("csv , '") << "csv"
                                 << ","
                                 << "'"
                                 << "cp1252";
        QTest::newRow("txt tab nessuno") << "txt"
                                         << "tab"
                                         << "none"
                                         << "utf-8-sig";
        // xlsx has no separator, so none of the text options are added below.
        QTest::newRow("xlsx") << "xlsx" << QString() << QString() << QString();
    }
    void formule()
    {
        QFETCH(QString, formato);
        QFETCH(QString, sep);
        QFETCH(QString, qualificatore);
        QFETCH(QString, codifica);
        // A separate database, so the formula names never reach demo.db. It is built on the first
        // row only; the rows after that find the file already there.
        const QString db = m_dir.path(QStringLiteral("formule.db"));
        if (!QFile::exists(db)) {
            const Esito e = esegui(QStringLiteral(TELVAR_CBI), { QStringLiteral("demo-db"), db });
            QVERIFY2(e.codice == 0, qPrintable(e.err));
            auto c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("formule"));
            c.setDatabaseName(db);
            QVERIFY(c.open());
            // Each entry has a LIKE pattern that picks one customer, its new name, and an address,
            // or nullptr to keep the one it has.
            const struct {
                const char *simile, *nome, *indirizzo;
            } modifiche[] = {
                { "COSTRUZIONI BIANCHI%", "=1+2 Bianchi", nullptr },
                { "FERRAMENTA ROSSI%", "+39 Rossi", nullptr },
                { "VERDI LAURA%", "-Verdi Laura", "@A1 Via Roma 1" },
            };
            for (const auto& m : modifiche) {
                QSqlQuery q(c);
                // coalesce keeps the stored Indirizzo when NULL is bound.
                q.prepare(QStringLiteral("UPDATE PianoConti SET Descrizione = ?, Indirizzo = coalesce(?, Indirizzo) "
                                         "WHERE Descrizione LIKE ?"));
                q.addBindValue(QString::fromUtf8(m.nome));
                q.addBindValue(
                    m.indirizzo ? QVariant(QString::fromUtf8(m.indirizzo)) : QVariant(QMetaType(QMetaType::QString)));
                q.addBindValue(QString::fromUtf8(m.simile));
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
                QCOMPARE(q.numRowsAffected(), 1);
            }
            // A credit note: its amount is negative.
            QSqlQuery q(c);
            // Makes the 2025 due with NumProg 6 a credit note of -1030. The checker then expects
            // the amount as -1.030,00.
            QVERIFY2(q.exec(QStringLiteral("UPDATE Scadenze SET ImportoScad = -1030, ImportoScadEuro = -1030 WHERE "
                                           "Anno = 2025 AND NumProg = 6")),
                qPrintable(q.lastError().text()));
            QCOMPARE(q.numRowsAffected(), 1);
            q = QSqlQuery();
            c.close();
        }
        const QString out = m_dir.path(QStringLiteral("formule.") + formato);
        QStringList args { QStringLiteral("--db"), db, QStringLiteral("distinta"), QStringLiteral("--year"),
            QStringLiteral("2025"), QStringLiteral("--addresses"), QStringLiteral("--out"), out,
            QStringLiteral("--format"), formato };
        if (!sep.isEmpty())
            args << QStringLiteral("--sep") << sep << QStringLiteral("--qualifier") << qualificatore;
        Esito e = esegui(QStringLiteral(TELVAR_CBI), args);
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        // After the file, encoding, separator and qualifier, the checker gets the negative amount
        // and the four values that start with =, +, - and @.
        e = esegui(QStringLiteral("/usr/bin/python3"),
            { verifica(), QStringLiteral("formule"), out, codifica, sep,
                qualificatore == QLatin1String("none") ? QString() : qualificatore, QStringLiteral("-1.030,00"),
                QStringLiteral("=1+2 Bianchi"), QStringLiteral("+39 Rossi"), QStringLiteral("-Verdi Laura"),
                QStringLiteral("@A1 Via Roma 1") });
        QVERIFY2(e.codice == 0, qPrintable(e.err + e.out));
    }

    void codaCups()
    {
        if (const QString manca = mancaCups(); !manca.isEmpty())
            QSKIP(qPrintable(manca));
        // Writes the file first as the reference for the bytes the queue must receive.
        const QByteArray file = fisso(m_dir.path(QStringLiteral("riferimento.txt")), {});
        const QStringList prima = lavoriCups();
        // The same report, sent this time to the cattura queue instead of a file.
        fisso({}, QStringLiteral("cattura"));
        // Ours is the raw job, which starts with the compression sequence.
        const QString lavoro = attendiLavoroCups(
            prima, [](const QByteArray&, const QByteArray& dati) { return dati.startsWith("\x1b\x0f"); });
        QVERIFY2(!lavoro.isEmpty(), "la coda non ha ricevuto il lavoro");
        // The same bytes as the file, and a form feed that ejects the last sheet.
        QCOMPARE(leggiFile(lavoro + QStringLiteral(".data")), file.chopped(1) + "\f\x12");
        const QByteArray opts = leggiFile(lavoro + QStringLiteral(".opts"));
        // The job's options must carry a title.
        QVERIFY2(opts.contains("Distinta") || opts.contains("title="), opts.constData());
    }

    // --printer: the report as the form prints it, to the queue named or to the default one; the
    // bank range typed in lower case.
    void stampante_data()
    {
        // An empty list leaves --printer with no queue name, so the default queue is used.
        QTest::addColumn<QStringList>("coda");
        QTest::addColumn<QString>("uscita");
        QTest::newRow("coda indicata") << QStringList { QStringLiteral("cattura2") } << "stampante cattura2\n";
        QTest::newRow("coda predefinita") << QStringList {} << "stampante cattura\n";
    }
    void stampante()
    {
        QFETCH(QStringList, coda);
        QFETCH(QString, uscita);
        const QString cattura = qEnvironmentVariable("TELVAR_CUPS_CAPTURE");
        if (cattura.isEmpty() || qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            QSKIP("server CUPS privato non avviato (scripts/services/cups.sh)");
        // The job files already captured, so that only new ones are searched.
        const QStringList prima = QDir(cattura).entryList({ QStringLiteral("job-*.data") });
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            QStringList { QStringLiteral("--db"), m_dir.path(QStringLiteral("demo.db")), QStringLiteral("distinta"),
                QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--bank-from"), QStringLiteral("p01"),
                QStringLiteral("--bank-to"), QStringLiteral("p01"), QStringLiteral("--printer") }
                + coda);
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        // Standard output names the queue that was used.
        QCOMPARE(e.out, uscita);
        // Other tests print on the same queues: ours holds the customer renamed above.
        QString testo;
        // Waits up to 100 rounds of 200 ms for a new job. Each new job is read with pdftotext,
        // which writes its text to standard output because of "-".
        for (int i = 0; i < 100 && testo.isEmpty(); ++i) {
            for (const QString& f : QDir(cattura).entryList({ QStringLiteral("job-*.data") })) {
                if (prima.contains(f))
                    continue;
                QProcess p;
                p.start(QStringLiteral("pdftotext"),
                    { QStringLiteral("-layout"), cattura + QLatin1Char('/') + f, QStringLiteral("-") });
                p.waitForFinished(30000);
                const QString t = QString::fromUtf8(p.readAllStandardOutput());
                if (t.contains(QStringLiteral("L'Osteria")))
                    testo = t;
            }
            if (testo.isEmpty())
                QTest::qWait(200);
        }
        QVERIFY2(!testo.isEmpty(), "la coda non ha ricevuto il lavoro");
        QVERIFY(testo.contains(QStringLiteral("Distinta Effetti Nr. 1 del 10/03/2025")));
        // Only the bank in the range is printed; the other bank is left out.
        QVERIFY(testo.contains(QStringLiteral("Banca Padana di Credito")));
        QVERIFY(!testo.contains(QStringLiteral("Cassa Rurale della Brianza")));
    }
    void stampanteInesistente()
    {
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            QSKIP("server CUPS privato non avviato (scripts/services/cups.sh)");
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("--db"), m_dir.path(QStringLiteral("demo.db")), QStringLiteral("listing"),
                QStringLiteral("--batch"), QStringLiteral("1"), QStringLiteral("--printer"),
                QStringLiteral("nessuna") });
        // An unknown queue gives status 2, exactly this one line on standard error and nothing on
        // standard output.
        QCOMPARE(e.codice, 2);
        QCOMPARE(e.err, QStringLiteral("telvar-cbi listing: coda di stampa inesistente: nessuna\n"));
        QVERIFY(e.out.isEmpty());
    }

private:
    // Produces the fixed-width distinta, either into out or into the queue coda when that is not
    // empty. It returns the file's bytes, or an empty array when printing to a queue.
    QByteArray fisso(const QString& out, const QString& coda)
    {
        QStringList args { QStringLiteral("--db"), m_dir.path(QStringLiteral("demo.db")), QStringLiteral("distinta"),
            QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--subtotals"), QStringLiteral("--format"),
            QStringLiteral("fixed"), QStringLiteral("--lines"), QStringLiteral("30"), QStringLiteral("--columns"),
            QStringLiteral("132"), QStringLiteral("--top"), QStringLiteral("3"), QStringLiteral("--bottom"),
            QStringLiteral("2"), QStringLiteral("--compress-on"), QStringLiteral("27,15"),
            QStringLiteral("--compress-off"), QStringLiteral("\\x12") };
        if (coda.isEmpty())
            args << QStringLiteral("--out") << out;
        else
            args << QStringLiteral("--queue") << coda;
        const Esito e = esegui(QStringLiteral(TELVAR_CBI), args);
        // A failed run only logs a warning. The caller's checks on the bytes then fail.
        if (e.codice != 0)
            qWarning() << e.err;
        return coda.isEmpty() ? leggiFile(out) : QByteArray();
    }

    // Shared by every test. demo.db is made in initTestCase, and the outputs build up in the
    // folder.
    TempDir m_dir;
};

QTEST_MAIN(TstCbiUscite)
#include "tst_cbiuscite.moc"
