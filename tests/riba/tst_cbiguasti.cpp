// telvar-cbi on an operator's bad day: a damaged or locked company file, a full disk, a password
// in a connect text, a huge malformed file given to the checker.
#include "CodaCups.h"
#include "Processo.h"
#include "StampaSegnalata.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

namespace {

Esito cbi(const QStringList& args, const QString& programma = QStringLiteral(TELVAR_CBI), QStringList prima = {})
{
    return esegui(programma, prima + args, {}, {}, 300000);
}

// A side connection of the test on a company file.
class Lato {
public:
    explicit Lato(const QString& file)
        : m_nome(QStringLiteral("lato-") + QString::number(QRandomGenerator::global()->generate()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(file);
        db.open();
    }
    ~Lato()
    {
        QSqlDatabase::database(m_nome).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
    QVariant valore(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_nome));
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    QList<int> pagine(const QString& sql)
    {
        QList<int> r;
        QSqlQuery q(QSqlDatabase::database(m_nome));
        q.exec(sql);
        while (q.next())
            r << q.value(0).toInt();
        return r;
    }
    bool esegui(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_nome));
        return q.exec(sql);
    }

private:
    QString m_nome;
};

} // namespace

class TstCbiGuasti : public QObject {
    Q_OBJECT
    TempDir dir;
    QString originale;

    QString copia(const QString& nome)
    {
        const QString p = dir.path(nome);
        QFile::remove(p);
        QFile::copy(originale, p);
        return p;
    }
    QStringList globali(const QString& db) const { return { "--db", db, "--work-date", "30/04/2025" }; }

private slots:
    void initTestCase()
    {
        originale = dir.path("demo.db");
        // Enough receivables in the large batch for its index to span many pages.
        const Esito e = cbi({ "demo-db", originale, "--rows", "3000" });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
    }

    // A damaged index of the batch's selection: the run stops before writing or numbering,
    // says the file is damaged and offers the repair.
    void indiceDanneggiato_data()
    {
        QTest::addColumn<QString>("guasto");
        QTest::newRow("pagine alterate") << "pagine";
        QTest::newRow("indice incoerente") << "incoerente";
        // The table itself: the damage shows at the batch's first read, before the run's check.
        QTest::newRow("pagine della tabella") << "tabella";
    }
    void indiceDanneggiato()
    {
        QFETCH(QString, guasto);
        const QString db = copia("guasto.db");
        if (guasto != "incoerente") {
            QList<int> foglie;
            {
                Lato l(db);
                foglie = l.pagine(QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' AND pagetype = 'leaf' "
                                                 "ORDER BY pageno")
                                      .arg(guasto == "tabella" ? "Scadenze" : "Scadenze_Distinta"));
            }
            QVERIFY2(foglie.size() > 6, "the index has too few pages");
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QRandomGenerator g(14);
            for (int i = 2; i < foglie.size() - 2; i += 2) {
                QByteArray rumore(2000, 0);
                for (char& c : rumore)
                    c = char(g.bounded(256));
                f.seek(qint64(foglie[i] - 1) * 4096 + 300);
                f.write(rumore);
            }
        } else {
            // The index holds only some rows of the batch, and its pages are sound: SQLite answers
            // the batch's selection with fewer rows, and a quick check finds nothing.
            Lato l(db);
            QVERIFY(l.esegui("DROP INDEX Scadenze_Distinta"));
            QVERIFY(l.esegui("CREATE INDEX Scadenze_Distinta ON Scadenze (NumDist, DataDist) WHERE NumProg % 3 <> 0"));
            const int versione = l.valore("PRAGMA schema_version").toInt();
            QVERIFY(l.esegui("PRAGMA writable_schema = ON"));
            QVERIFY(l.esegui("UPDATE sqlite_master SET sql = 'CREATE INDEX Scadenze_Distinta ON Scadenze (NumDist, "
                             "DataDist)' WHERE name = 'Scadenze_Distinta'"));
            QVERIFY(l.esegui(QStringLiteral("PRAGMA schema_version = %1").arg(versione + 1)));
            QVERIFY(l.esegui("PRAGMA writable_schema = OFF"));
        }
        {
            Lato l(db);
            if (guasto == "incoerente") {
                QCOMPARE(l.valore("PRAGMA quick_check").toString(), QStringLiteral("ok"));
                QVERIFY(l.valore("SELECT count(*) FROM Scadenze WHERE NumDist = 100").toInt() < 3000);
            }
        }
        const QString out = dir.path("guasto.seq");
        QFile::remove(out);
        const Esito e = cbi(globali(db) + QStringList { "export", "--batch", "100", "--out", out });
        QCOMPARE(e.codice, 2);
        QVERIFY2(e.err.contains("Errore(3343)") && e.err.contains("danneggiato"), qPrintable(e.err));
        if (guasto != "tabella")
            QVERIFY2(e.err.contains("Vuoi tentare di recuperarlo"), qPrintable(e.err));
        QVERIFY(!QFile::exists(out));
        QVERIFY(QDir(dir.path()).entryList({ "guasto.seq*", ".guasto.seq*" }, QDir::Files | QDir::Hidden).isEmpty());
        Lato l(db);
        QCOMPARE(
            l.valore("SELECT count(*) FROM Scadenze NOT INDEXED WHERE NumDist = 100 AND NumEffetto > 0").toInt(), 0);
    }

    // A company file held by another writer: the locked error after a bounded wait, never
    // "not a database".
    void databaseBloccato()
    {
        const QString db = copia("bloccato.db");
        Lato l(db);
        QVERIFY(l.esegui("BEGIN EXCLUSIVE"));
        const QString out = dir.path("bloccato.seq");
        const Esito e = cbi(globali(db) + QStringList { "export", "--batch", "1", "--out", out });
        l.esegui("ROLLBACK");
        QCOMPARE(e.codice, 2);
        QVERIFY2(e.err.contains("Errore(3260)") && e.err.contains("attualmente bloccato"), qPrintable(e.err));
        // The step and the error are two lines, never one run-together word.
        QVERIFY2(!e.err.contains(QRegularExpression(QStringLiteral("\\wErrore\\("))), qPrintable(e.err));
        QVERIFY2(!e.err.contains("3343"), qPrintable(e.err));
        QVERIFY(!QFile::exists(out));
    }

    // A DSN-less connect text without its prefix, with a dot in it: a connect string, and its
    // password never printed.
    void passwordMascherata()
    {
        const Esito e = cbi(QStringList { "--db",
            "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=ditta.1;UID=telvar;PWD=segreto.42",
            "--work-date", "30/04/2025", "export", "--batch", "1" });
        QCOMPARE(e.codice, 2);
        QVERIFY2(!e.err.contains("segreto"), qPrintable(e.err));
        QVERIFY2(!e.err.contains("3024"), qPrintable(e.err));
        QVERIFY2(e.err.contains("Errore(3151)"), qPrintable(e.err));
    }

    // A customer name holding terminal escape sequences (typed or imported into the company file):
    // the reports on standard error quote them as \xNN, never as the bytes a terminal obeys.
    void nomeConSequenzeDiTerminale()
    {
        const QString db = copia("escape.db");
        {
            Lato l(db);
            QVERIFY(l.esegui(QStringLiteral("UPDATE PianoConti SET RagSoc = 'STUDIO ' || char(27) || ']0;TITOLO' || "
                                            "char(7) || char(27) || '[31mROSSO' WHERE RagSoc LIKE 'Studio Legale%'")));
        }
        const Esito e = cbi(globali(db)
            + QStringList { "export", "--batch", "2", "--sdd", "--created", "20/03/2025", "--out", dir.path("e.xml") });
        QVERIFY2(e.codice == 0 || e.codice == 1, qPrintable(e.err));
        QVERIFY2(e.err.contains(QStringLiteral("STUDIO \\x1B]0;TITOLO\\x07\\x1B[31mROSSO")), qPrintable(e.err));
        for (const QChar c : e.err)
            QVERIFY2(c == u'\n' || c.unicode() >= 0x20, qPrintable(e.err));
    }

    // A full disk: said as such with the folder; the earlier file of that name stays as it was.
    void discoPieno()
    {
        if (::geteuid() != 0)
            QSKIP("a small tmpfs is mounted only when the test runs as root");
        const QString cartella = dir.path("piccolo");
        QVERIFY(QDir().mkpath(cartella));
        QProcess m;
        m.start("mount", { "-t", "tmpfs", "-o", "size=1m", "tmpfs", cartella });
        m.waitForFinished();
        if (m.exitCode() != 0)
            QSKIP(qPrintable("tmpfs not mountable here: " + QString::fromUtf8(m.readAllStandardError())));
        const auto smonta = qScopeGuard([&] { QProcess::execute("umount", { cartella }); });
        const QString precedente = cartella + "/RIBA.SEQ";
        QFile p(precedente);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write("file di ieri\r\n");
        p.close();
        // Batch 100 of the demo is about 2 MB of records: far more than the disk holds.
        const QString db = copia("pieno.db");
        const Esito e = cbi(globali(db) + QStringList { "export", "--batch", "100", "--out", precedente });
        QCOMPARE(e.codice, 2);
        QVERIFY2(e.err.contains("Errore(61)") && e.err.contains("Disco pieno") && e.err.contains(cartella),
            qPrintable(e.err));
        QVERIFY2(!e.err.contains("Unknown error"), qPrintable(e.err));
        QVERIFY(p.open(QIODevice::ReadOnly));
        QCOMPARE(p.readAll(), QByteArray("file di ieri\r\n"));
        QCOMPARE(QDir(cartella).entryList(QDir::Files | QDir::Hidden), QStringList { "RIBA.SEQ" });
    }

    // A header, then millions of empty lines, under an address-space limit far below what keeping
    // them would take.
    void checkMemoriaLimitata()
    {
        if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            QSKIP("the address-space limit does not apply under the sanitizers");
        const QString file = dir.path("vuote.seq");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Without the header the file would be refused at once as no CBI file.
            f.write(QByteArray(" IB").leftJustified(120, ' ') + "\r\n");
            const QByteArray blocco(1 << 20, '\n');
            for (int i = 0; i < 4; ++i)
                f.write(blocco);
        }
        const Esito e = cbi({ "--as=400000000", QStringLiteral(TELVAR_CBI), "check", file }, "prlimit");
        QCOMPARE(e.codice, 1);
        const QStringList righe = e.out.trimmed().split('\n');
        QCOMPARE(righe.size(), 1001);
        // Two findings at least for each line (no CR, no 120 characters): all counted, 1000 kept.
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("e altre (\\d+) segnalazioni non mostrate$")).match(righe.last());
        QVERIFY2(m.hasMatch(), qPrintable(righe.last()));
        QVERIFY(m.captured(1).toLongLong() >= 2 * (4 << 20) - 1000);
    }

    // Damaged SEPA Direct Debit messages: findings capped as for a CBI file, a huge text or a deep
    // nesting ending the check with a short finding.
    void checkSddGuasto_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("righe");
        QTest::addColumn<QString>("trovato");
        QTest::addColumn<qint64>("altre");
        QByteArray iban = "<CBISDDReqLogMsg>\n";
        for (int i = 0; i < 5000; ++i)
            iban += "<IBAN>x</IBAN>\n";
        iban += "</CBISDDReqLogMsg>\n";
        // 5000 IBANs, then the missing count and the missing transactions.
        QTest::newRow("5000 IBAN") << iban << 1001 << "riga 1001: IBAN del debitore non valido \"x\"" << 4002LL;
        QByteArray ripetuti = "<CBISDDReqLogMsg><NbOfTxs>3000</NbOfTxs>\n";
        for (int i = 0; i < 3000; ++i)
            ripetuti += "<PmtInf><DrctDbtTxInf><EndToEndId>E2E-1</EndToEndId>"
                        "<InstdAmt Ccy=\"EUR\">1.00</InstdAmt></DrctDbtTxInf></PmtInf>\n";
        ripetuti += "</CBISDDReqLogMsg>\n";
        QTest::newRow("id ripetuti") << ripetuti << 1001 << "riga 1001: identificativo end-to-end ripetuto \"E2E-1\""
                                     << 1999LL;
        QTest::newRow("testo di 3 MB") << "<CBISDDReqLogMsg><IBAN>" + QByteArray(3 << 20, 'x')
                + "</IBAN></CBISDDReqLogMsg>"
                                       << 1 << "riga 1: testo o marcatore di oltre 1 MB: il controllo si ferma qui"
                                       << 0LL;
        QTest::newRow("1000 livelli") << "<CBISDDReqLogMsg>" + QByteArray("<a>").repeated(1000)
                + QByteArray("</a>").repeated(1000) + "</CBISDDReqLogMsg>"
                                      << 1 << "riga 1: elementi annidati oltre 100 livelli" << 0LL;
    }
    void checkSddGuasto()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, righe);
        QFETCH(QString, trovato);
        QFETCH(qint64, altre);
        const QString file = dir.path("guasto.xml");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
        f.close();
        const Esito e = cbi({ "check", file });
        QCOMPARE(e.codice, 1);
        const QStringList linee = e.out.trimmed().split('\n');
        QCOMPARE(linee.size(), righe);
        QVERIFY2(e.out.contains(trovato), qPrintable(e.out.left(2000)));
        for (const QString& l : linee)
            QVERIFY2(l.size() < 300, qPrintable(l.left(300)));
        if (altre > 0)
            QCOMPARE(linee.last(), file + ": ... e altre " + QString::number(altre) + " segnalazioni non mostrate");
        else
            QVERIFY2(!e.out.contains("non mostrate"), qPrintable(linee.last()));
    }

    // The layout listing's PDF cannot be written (its name is a folder): the messages name the file,
    // and the listing's own one does not lay the failure on the data.
    void listingSuUnaCartella()
    {
        const QString pdf = dir.path("cartella.pdf");
        QVERIFY(QDir().mkpath(pdf));
        const Esito e
            = cbi({ "--db", originale, "listing", "--batch", "100", "--created", "31/05/2025", "--pdf", pdf });
        QCOMPARE(e.codice, 2);
        QVERIFY2(e.err.contains(pdf), qPrintable(e.err));
        QVERIFY2(e.err.contains("(Ric. Ban. Supporto Magnetico del 31/05/2025) Errore durante la stampa  "),
            qPrintable(e.err));
        QVERIFY2(!e.err.contains("dati"), qPrintable(e.err));
        QVERIFY(e.out.isEmpty());
        QVERIFY(QFileInfo(pdf).isDir());
    }

    // A TERM (or Ctrl-C) in the middle of a long listing stops it as the operator's button does:
    // the command says so, and neither the file nor its temporary file is left in the folder.
    void listingTerminato_data()
    {
        QTest::addColumn<QStringList>("uscita");
        QTest::addColumn<int>("segnale");
        QTest::newRow("xlsx TERM") << QStringList { "--out", "d.xlsx", "--format", "xlsx" } << int(SIGTERM);
        QTest::newRow("xlsx INT") << QStringList { "--out", "d.xlsx", "--format", "xlsx" } << int(SIGINT);
        QTest::newRow("csv TERM") << QStringList { "--out", "d.csv", "--format", "csv" } << int(SIGTERM);
        QTest::newRow("pdf TERM") << QStringList { "--pdf", "d.pdf" } << int(SIGTERM);
        // Spooled in the run's private folder, here the folder watched.
        QTest::newRow("stampante TERM") << QStringList { "--printer", "cattura3" } << int(SIGTERM);
        // A kill cannot be handled: the temporary file has no name to leave behind.
        QTest::newRow("xlsx KILL") << QStringList { "--out", "d.xlsx", "--format", "xlsx" } << int(SIGKILL);
        QTest::newRow("csv KILL") << QStringList { "--out", "d.csv", "--format", "csv" } << int(SIGKILL);
    }
    void listingTerminato()
    {
        QFETCH(QStringList, uscita);
        QFETCH(int, segnale);
        const QString grande = dir.path("grande.db");
        if (!QFile::exists(grande)) {
            const Esito e = cbi({ "demo-db", grande, "--rows", "30000" });
            QVERIFY2(e.codice == 0, qPrintable(e.err));
        }
        TempDir cartella;
        for (QString& a : uscita)
            if (a.startsWith(QLatin1String("d.")))
                a = cartella.path(a);
        const bool stampante = uscita.contains(QStringLiteral("--printer"));
        if (stampante)
            if (const QString manca = mancaCups(); !manca.isEmpty())
                QSKIP(qPrintable(manca));
        QProcessEnvironment ambiente;
        if (stampante) {
            ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), cartella.path());
        }
        const QString err = InterrompiConSegnale(QStringLiteral(TELVAR_CBI),
            QStringList { "--db", grande, "listing", "--batch", "100", "--created", "31/05/2025" } + uscita,
            cartella.path(), segnale, ambiente);
        if (stampante)
            QVERIFY2(err.contains(QStringLiteral("Stampa interrotta: nulla è stato consegnato alla stampante.")),
                qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TstCbiGuasti)
#include "tst_cbiguasti.moc"
