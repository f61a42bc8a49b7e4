// telvar-cbi distinta / listing --email: a report sent from a script with the PDF and e-mail
// parameters of the values file, to the private STARTTLS server of scripts/services/smtp.sh.
#include "Processo.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

QString smtp(const char* nome) { return qEnvironmentVariable(nome); }

QStringList posta()
{
    return QDir(smtp("TELVAR_SMTP_TLS_MAILDIR")).entryList({ QStringLiteral("*.eml") }, QDir::Files);
}

QString leggi(const QString& f)
{
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The attachment of a stored message, through pdftotext.
QString testoAllegato(const QString& eml, const TempDir& dir)
{
    const QByteArray raw = leggi(eml).toUtf8();
    const qsizetype i = raw.indexOf("Content-Type: application/pdf");
    const qsizetype inizio = raw.indexOf("\r\n\r\n", i) + 4;
    const QByteArray corpo = raw.mid(inizio, raw.indexOf("\r\n--", inizio) - inizio);
    const QString pdf = dir.scrivi(QStringLiteral("allegato.pdf"), QByteArray::fromBase64(corpo));
    return testoPdf(pdf, {});
}

} // namespace

class TstCbiEmail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (smtp("TELVAR_SMTP_TLS_PORT").isEmpty())
            QSKIP("TELVAR_SMTP_* non impostate: nessun server SMTP di prova (scripts/services/smtp.sh)");
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("demo-db"), m_dir.path(QStringLiteral("demo.db")), QStringLiteral("--menu"),
                m_dir.path(QStringLiteral("menu.db")) });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        m_dir.scrivi(QStringLiteral("telvar.ini"), "[Parametri Generali]\r\nOrdIniDBase=comune.ini\r\n");
        m_dir.scrivi(QStringLiteral("comune.ini"),
            QStringLiteral("[Menu]\r\nNomeDB=%1\r\n").arg(m_dir.path(QStringLiteral("menu.db"))).toUtf8());
        // As on the demo workstation: the menu database named beside the terminal's file.
        m_dir.scrivi(QStringLiteral("relativo.ini"),
            "[Parametri Generali]\r\nOrdIniDBase=comune.ini\r\n[Menu]\r\nNomeDB=menu.db\r\n");
        // The scripts run from another folder, which nothing may be written into.
        QVERIFY(QDir().mkpath(m_dir.path(QStringLiteral("altrove"))));
        scriviValori(smtp("TELVAR_SMTP_PASSWORD"));
    }
    void scriviValori(const QString& pwd)
    {
        const QString v = QStringLiteral("[Valori]\nNomeDBAzie=%1\nDescAzie=Officine Meccaniche Brianza\n"
                                         "UsaPdfCreator=S\nPdfNomeFile=%2\nEmailTipoInvio=E\n"
                                         "EmailInd=effetti@omb.example\nEmailServerSMTP=127.0.0.1\n"
                                         "EmailNumPorta=%3\nEmailUsaSSL=S\nEmailFileCA=%4\nEmailLogin=%5\n"
                                         "EmailPwd=%6\nEmailTo=banca@example.com\nEmailTipoNum=1\n")
                              .arg(m_dir.path(QStringLiteral("demo.db")), m_dir.path(QStringLiteral("pdf/report")),
                                  smtp("TELVAR_SMTP_TLS_PORT"), smtp("TELVAR_SMTP_CA"), smtp("TELVAR_SMTP_USER"), pwd);
        m_dir.scrivi(QStringLiteral("valori.ini"), v.toUtf8());
    }
    QStringList globali(const QString& ini = QStringLiteral("telvar.ini")) const
    {
        return { QStringLiteral("--values"), m_dir.path(QStringLiteral("valori.ini")), QStringLiteral("--ini"),
            m_dir.path(ini) };
    }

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
        const QStringList prima = posta();
        const QString altrove = m_dir.path(QStringLiteral("altrove"));
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            globali(ini) + comando + QStringList { QStringLiteral("--email"), QStringLiteral("cliente@example.org") },
            altrove);
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QVERIFY2(!e.err.contains(QStringLiteral("Dati non trovati")), qPrintable(e.err));
        QVERIFY(QDir(altrove).isEmpty());
        const QString pdf = e.out.trimmed();
        QVERIFY2(
            pdf.startsWith(m_dir.path(QStringLiteral("pdf/report"))) && QFileInfo(pdf).size() > 0, qPrintable(pdf));
        QStringList nuovi = posta();
        for (const QString& f : prima)
            nuovi.removeAll(f);
        QCOMPARE(nuovi.size(), 1);
        const QString eml = smtp("TELVAR_SMTP_TLS_MAILDIR") + QLatin1Char('/') + nuovi.first();
        const QString m = leggi(eml);
        QVERIFY(m.contains(QStringLiteral("\r\nTo: cliente@example.org\r\n")));
        QVERIFY(m.contains(QStringLiteral("\r\nFrom: effetti@omb.example\r\n")));
        QVERIFY(m.contains(QStringLiteral("\r\nSubject: Distinta effetti\r\n")));
        QVERIFY(m.contains(QStringLiteral("filename=\"") + QFileInfo(pdf).fileName() + QLatin1Char('"')));
        const QString t = testoAllegato(eml, m_dir);
        QVERIFY2(t.contains(nelPdf), qPrintable(t.left(400)));
    }

    // A refused login: status 4, the PDF stays and is named, the password is never printed.
    void rifiutato()
    {
        const QString sbagliata = QStringLiteral("errata-") + smtp("TELVAR_SMTP_PASSWORD");
        scriviValori(sbagliata);
        const QStringList prima = posta();
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            globali()
                + QStringList { QStringLiteral("distinta"), QStringLiteral("--year"), QStringLiteral("2025"),
                    QStringLiteral("--email"), QStringLiteral("cliente@example.org") });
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
