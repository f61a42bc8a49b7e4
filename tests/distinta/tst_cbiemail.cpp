// telvar-cbi distinta / listing --email: a report sent from a script with the PDF and e-mail
// parameters of the values file, to the private STARTTLS server of scripts/services/smtp.sh.
#include "Processo.h"
#include "TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <csignal>

namespace {

// Reads one environment variable of the test SMTP setup; an unset variable gives an empty string,
// which initTestCase takes as "no server" and skips on.
QString smtp(const char* nome) { return qEnvironmentVariable(nome); }

// Lists the stored messages as bare file names, not paths. Tests take this list before and after a
// run, and the difference is the mail that run sent.
QStringList posta()
{
    return QDir(smtp("TELVAR_SMTP_TLS_MAILDIR")).entryList({ QStringLiteral("*.eml") }, QDir::Files);
}

QString leggi(const QString& f)
{
    QFile file(f);
    // A file that cannot be opened reads as an empty string, so the later contains() checks fail
    // instead of the test crashing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The attachment of a stored message, through pdftotext.
QString testoAllegato(const QString& eml, const TempDir& dir)
{
    // This relies on the message having one PDF part whose base64 body runs from the blank line
    // after its headers up to the next boundary line.
    const QByteArray raw = leggi(eml).toUtf8();
    const qsizetype i = raw.indexOf("Content-Type: application/pdf");
    // The body starts after the CRLF CRLF that ends the part's headers. For example, if that blank
    // line is found at offset 1080, the body starts at 1084.
    const qsizetype inizio = raw.indexOf("\r\n\r\n", i) + 4;
    const QByteArray corpo = raw.mid(inizio, raw.indexOf("\r\n--", inizio) - inizio);
    // Each call writes the decoded bytes to the same allegato.pdf, replacing the one from any
    // earlier test row.
    const QString pdf = dir.scrivi(QStringLiteral("allegato.pdf"), QByteArray::fromBase64(corpo));
    return testoPdf(pdf, {});
}

} // namespace

// Runs the built TELVAR_CBI program as a child process and checks its exit status, output and the
// messages the SMTP server stores. Every slot shares m_dir and the one valori.ini in it.
class TstCbiEmail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without the port variable no server is running, so every test in this class is skipped
        // rather than failing.
        if (smtp("TELVAR_SMTP_TLS_PORT").isEmpty())
            QSKIP("TELVAR_SMTP_* non impostate: nessun server SMTP di prova (scripts/services/smtp.sh)");
        // Builds the demo company database and a separate menu database, both of which the ini
        // files below point at.
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("demo-db"), m_dir.path(QStringLiteral("demo.db")), QStringLiteral("--menu"),
                m_dir.path(QStringLiteral("menu.db")) });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        // telvar.ini names comune.ini as its shared file, and comune.ini names menu.db by its
        // absolute path.
        m_dir.scrivi(QStringLiteral("telvar.ini"), "[Parametri Generali]\r\nOrdIniDBase=comune.ini\r\n");
        m_dir.scrivi(QStringLiteral("comune.ini"),
            QStringLiteral("[Menu]\r\nNomeDB=%1\r\n").arg(m_dir.path(QStringLiteral("menu.db"))).toUtf8());
        // As on the demo workstation: the menu database named beside the terminal's file.
        m_dir.scrivi(QStringLiteral("relativo.ini"),
            "[Parametri Generali]\r\nOrdIniDBase=comune.ini\r\n[Menu]\r\nNomeDB=menu.db\r\n");
        // The scripts run from another folder, which nothing may be written into.
        QVERIFY(QDir().mkpath(m_dir.path(QStringLiteral("altrove"))));
        // Writes the values with the right password. Tests that change valori.ini write it back
        // this way, because every later test reads the same file.
        scriviValori(smtp("TELVAR_SMTP_PASSWORD"));
    }
    // The values file; altri: values that replace the usual ones.
    void scriviValori(const QString& pwd, const QMap<QString, QString>& altri = {})
    {
        // These are the defaults the runs rely on: PDF output under pdf/report, and sending over
        // SSL to the local server with the CA, user and port taken from the environment.
        QMap<QString, QString> v { { QStringLiteral("NomeDBAzie"), m_dir.path(QStringLiteral("demo.db")) },
            { QStringLiteral("DescAzie"), QStringLiteral("Officine Meccaniche Brianza") },
            { QStringLiteral("UsaPdfCreator"), QStringLiteral("S") },
            { QStringLiteral("PdfNomeFile"), m_dir.path(QStringLiteral("pdf/report")) },
            { QStringLiteral("EmailTipoInvio"), QStringLiteral("E") },
            { QStringLiteral("EmailInd"), QStringLiteral("effetti@omb.example") },
            { QStringLiteral("EmailServerSMTP"), QStringLiteral("127.0.0.1") },
            { QStringLiteral("EmailNumPorta"), smtp("TELVAR_SMTP_TLS_PORT") },
            { QStringLiteral("EmailUsaSSL"), QStringLiteral("S") },
            { QStringLiteral("EmailFileCA"), smtp("TELVAR_SMTP_CA") },
            { QStringLiteral("EmailLogin"), smtp("TELVAR_SMTP_USER") }, { QStringLiteral("EmailPwd"), pwd },
            { QStringLiteral("EmailTo"), QStringLiteral("banca@example.com") },
            { QStringLiteral("EmailTipoNum"), QStringLiteral("1") } };
        // Keys present in altri replace the defaults. Because QMap keeps its keys sorted, the file
        // is written in key order.
        v.insert(altri);
        QString t = QStringLiteral("[Valori]\n");
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            t += it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n');
        m_dir.scrivi(QStringLiteral("valori.ini"), t.toUtf8());
    }
    // Gives the options that go before the subcommand. ini picks which terminal file is used, and
    // by default it is the one whose NomeDB is absolute.
    QStringList globali(const QString& ini = QStringLiteral("telvar.ini")) const
    {
        return { QStringLiteral("--values"), m_dir.path(QStringLiteral("valori.ini")), QStringLiteral("--ini"),
            m_dir.path(ini) };
    }

    // The third row repeats the distinta with relativo.ini, where the menu database is named only
    // by its file name.
    void invio_data()
    {
        QTest::addColumn<QStringList>("comando");
        QTest::addColumn<QString>("nelPdf");
        QTest::addColumn<QString>("ini"); // the terminal's file
        QTest::newRow("distinta") << QStringList { QStringLiteral("distinta"), QStringLiteral("--year"),
            QStringLiteral("2025") }
                                  << QStringLiteral("Distinta Effetti") << QStringLiteral("telvar.ini");
        QTest::newRow("listing") << QStringList { QStringLiteral("listing"), QStringLiteral("--batch"),
            QStringLiteral("1") } << QStringLiteral("Record di testa")
                                 << QStringLiteral("telvar.ini");
        QTest::newRow("distinta, NomeDB relativo")
            << QStringList { QStringLiteral("distinta"), QStringLiteral("--year"), QStringLiteral("2025") }
            << QStringLiteral("Distinta Effetti") << QStringLiteral("relativo.ini");
    }
    void invio()
    {
        QFETCH(QStringList, comando);
        QFETCH(QString, nelPdf);
        QFETCH(QString, ini);
        // Taken before the run so that only the message this run adds is counted.
        const QStringList prima = posta();
        const QString altrove = m_dir.path(QStringLiteral("altrove"));
        // altrove is passed as the third argument of esegui, which is the folder the runs start
        // from, as the comment in initTestCase describes.
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            globali(ini) + comando + QStringList { QStringLiteral("--email"), QStringLiteral("cliente@example.org") },
            altrove);
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QVERIFY2(!e.err.contains(QStringLiteral("Dati non trovati")), qPrintable(e.err));
        // The run must leave altrove empty: no report, PDF or other file may land in the folder
        // the script was started from.
        QVERIFY(QDir(altrove).isEmpty());
        // On success, standard output carries only the path of the PDF written.
        const QString pdf = e.out.trimmed();
        QVERIFY2(
            pdf.startsWith(m_dir.path(QStringLiteral("pdf/report"))) && QFileInfo(pdf).size() > 0, qPrintable(pdf));
        QStringList nuovi = posta();
        for (const QString& f : prima)
            nuovi.removeAll(f);
        // Exactly one new message is expected; a resend or no send at all both fail here.
        QCOMPARE(nuovi.size(), 1);
        // posta() gives bare names, so the maildir is put in front of the name.
        const QString eml = smtp("TELVAR_SMTP_TLS_MAILDIR") + QLatin1Char('/') + nuovi.first();
        const QString m = leggi(eml);
        // Each header is matched with the CRLF before and after it, so a whole header line must
        // match, not a part of a longer value.
        QVERIFY(m.contains(QStringLiteral("\r\nTo: cliente@example.org\r\n")));
        QVERIFY(m.contains(QStringLiteral("\r\nFrom: effetti@omb.example\r\n")));
        QVERIFY(m.contains(QStringLiteral("\r\nSubject: Distinta effetti\r\n")));
        QVERIFY(m.contains(QStringLiteral("filename=\"") + QFileInfo(pdf).fileName() + QLatin1Char('"')));
        const QString t = testoAllegato(eml, m_dir);
        // On failure only the first 400 characters of the extracted text are printed.
        QVERIFY2(t.contains(nelPdf), qPrintable(t.left(400)));
        // Where the PDF went, and to whom, is said.
        QVERIFY2(e.err.contains(pdf) && e.err.contains(QStringLiteral("inviata per email a cliente@example.org")),
            qPrintable(e.err));
    }

    // The placeholders of the PDF's name stand for the form that does the same job and its report.
    void segnaposti_data()
    {
        QTest::addColumn<QStringList>("comando");
        QTest::addColumn<QString>("nome");
        QTest::newRow("distinta") << QStringList { QStringLiteral("distinta"), QStringLiteral("--year"),
            QStringLiteral("2025") }
                                  << QStringLiteral("FrmStaDeffet_Stampa Distinta_Distinta Effetti_001.pdf");
        QTest::newRow("listing") << QStringList { QStringLiteral("listing"), QStringLiteral("--batch"),
            QStringLiteral("1") } << QStringLiteral("FrmStaRiBa_Preparazione file RiBa_Stampa Tracciato_001.pdf");
        QTest::newRow("listing RID") << QStringList { QStringLiteral("listing"), QStringLiteral("--batch"),
            QStringLiteral("2"), QStringLiteral("--rid") }
                                     << QStringLiteral("FrmStaRiBa_Preparazione file RID_Stampa Tracciato_001.pdf");
    }
    void segnaposti()
    {
        QFETCH(QStringList, comando);
        QFETCH(QString, nome);
        // Each data row gets its own folder, named by its data tag, so the three rows cannot find
        // each other's 001 file.
        const QString cartella
            = m_dir.path(QStringLiteral("segnaposti/") + QString::fromLatin1(QTest::currentDataTag()));
        scriviValori(smtp("TELVAR_SMTP_PASSWORD"),
            { { QStringLiteral("PdfNomeFile"), cartella + QStringLiteral("/§CodSta§_§Titolo§_§DescPrg§_§Prog§") } });
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            globali() + comando + QStringList { QStringLiteral("--email"), QStringLiteral("cliente@example.org") });
        // The values are restored before any check, because a failed QVERIFY returns at once and
        // would otherwise leave the placeholder name in place for later tests.
        scriviValori(smtp("TELVAR_SMTP_PASSWORD"));
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        // The four placeholders §CodSta§, §Titolo§, §DescPrg§ and §Prog§ become the four parts
        // joined by underscores, and .pdf is added. For the distinta row this gives FrmStaDeffet,
        // Stampa Distinta, Distinta Effetti and 001.
        QCOMPARE(e.out.trimmed(), cartella + QLatin1Char('/') + nome);
    }

    // A recipient the server refuses: its reply is quoted, nothing goes out, the PDF is named.
    void destinatarioRifiutato()
    {
        const QStringList prima = posta();
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            globali()
                + QStringList { QStringLiteral("distinta"), QStringLiteral("--year"), QStringLiteral("2025"),
                    QStringLiteral("--email"), QStringLiteral("nessuno@rifiutato.example") });
        // Status 4 is what a refusal by the server gives here, as in the refused login test below;
        // the PDF must still exist.
        QCOMPARE(e.codice, 4);
        const QString pdf = e.out.trimmed();
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY2(e.err.contains(QStringLiteral("il server ha rifiutato il destinatario")), qPrintable(e.err));
        QVERIFY2(e.err.contains(QStringLiteral("\"550 5.1.1 <nessuno@rifiutato.example>: Recipient address rejected")),
            qPrintable(e.err));
        // The refusal must not be reported as a broken connection.
        QVERIFY2(!e.err.contains(QStringLiteral("connessione interrotta")), qPrintable(e.err));
        QVERIFY2(e.err.contains(pdf), qPrintable(e.err));
        // An unchanged maildir shows that nothing was stored for any recipient.
        QCOMPARE(posta(), prima);
    }

    // Ctrl-C or TERM while the server keeps the sending waiting: the run stops at once (not at the
    // 20 s timeout), says nothing went out and where the PDF is.
    void fermataDuranteInvio_data()
    {
        QTest::addColumn<int>("segnale");
        QTest::newRow("TERM") << int(SIGTERM);
        QTest::newRow("Ctrl-C") << int(SIGINT);
    }
    void fermataDuranteInvio()
    {
        QFETCH(int, segnale);
        // A server that takes the connection and never greets.
        QTcpServer muto;
        // Listens on any free port on localhost. Because the server never accepts and answers, the
        // program waits for the greeting.
        QVERIFY(muto.listen(QHostAddress::LocalHost));
        // Plain connection to the silent port. The password does not matter because no login is
        // ever reached.
        scriviValori(QStringLiteral("qualsiasi"),
            { { QStringLiteral("EmailNumPorta"), QString::number(muto.serverPort()) },
                { QStringLiteral("EmailUsaSSL"), QStringLiteral("N") } });
        // QProcess is used here because the test must send a signal while the program is still
        // running.
        QProcess p;
        p.start(QStringLiteral(TELVAR_CBI),
            globali()
                + QStringList { QStringLiteral("distinta"), QStringLiteral("--year"), QStringLiteral("2025"),
                    QStringLiteral("--email"), QStringLiteral("cliente@example.org") });
        // A connection shows the program has made the PDF and reached the sending step. It may
        // take up to 60 s.
        const bool collegato = muto.waitForNewConnection(60000);
        // Restored before the QVERIFY, for the same reason as in segnaposti.
        scriviValori(smtp("TELVAR_SMTP_PASSWORD"));
        QVERIFY(collegato);
        QElapsedTimer t;
        // The timer starts just before the signal, so the 10 s limit below measures only how long
        // the stop takes, well under the 20 s timeout.
        t.start();
        ::kill(pid_t(p.processId()), segnale);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
        // NormalExit with code 2 means the program caught the signal and left by itself, rather
        // than being killed by it.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("nessun messaggio è stato inviato")), qPrintable(err));
        // Matches "salvato in:" followed by a line that holds an absolute path ending in .pdf.
        const QRegularExpression percorso(QStringLiteral("salvato in:\\n(/[^\\n]*\\.pdf)\\n"));
        const auto m = percorso.match(err);
        QVERIFY2(m.hasMatch(), qPrintable(err));
        QVERIFY(m.captured(1).startsWith(m_dir.path(QStringLiteral("pdf/report"))));
        QVERIFY(QFileInfo(m.captured(1)).size() > 0);
    }

    // A refused login: status 4, the PDF stays and is named, the password is never printed.
    void rifiutato()
    {
        // The wrong password contains the real one, so the check further down also shows that no
        // form of the password is printed.
        const QString sbagliata = QStringLiteral("errata-") + smtp("TELVAR_SMTP_PASSWORD");
        scriviValori(sbagliata);
        const QStringList prima = posta();
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            globali()
                + QStringList { QStringLiteral("distinta"), QStringLiteral("--year"), QStringLiteral("2025"),
                    QStringLiteral("--email"), QStringLiteral("cliente@example.org") });
        // Restored before the checks, so a failing check cannot leave the wrong password for later
        // tests.
        scriviValori(smtp("TELVAR_SMTP_PASSWORD"));
        QCOMPARE(e.codice, 4);
        const QString pdf = e.out.trimmed();
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY2(
            e.err.contains(QStringLiteral("login rifiutato dal server")) && e.err.contains(pdf), qPrintable(e.err));
        QVERIFY(!e.err.contains(sbagliata) && !e.out.contains(sbagliata));
        QCOMPARE(posta(), prima);
    }

private:
    TempDir m_dir;
};

QTEST_MAIN(TstCbiEmail)
#include "tst_cbiemail.moc"
