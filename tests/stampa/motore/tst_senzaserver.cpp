// Without a print server the printer destination still produces the job, as a PDF, and says so.
#include "CollegaIni.h"
#include "ContestoStampa.h"
#include "IniFile.h"
#include "MessaggiProva.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "Stampa.h"
#include "Stampanti.h"
#include "TempDir.h"
#include "UscitaStampante.h"

#include <QStandardPaths>
#include <QtTest>

class TstSenzaServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A server address where nothing listens.
        qputenv("CUPS_SERVER", QFile::encodeName(m_dir.path(QStringLiteral("nessuno.sock"))));
        RegistraStampante();
    }
    void stampanteDiventaPdf()
    {
        // This is the precondition for the whole test: no printer may be listed.
        QVERIFY(UscitaStampante::Disponibili().isEmpty());
        MessaggiProva msg;
        OpzSta opz;
        opz.StaVid = OpzSta::Stampante;
        Stampa s;
        s.setOpzioniStampa(&opz);
        s.setMessaggi(&msg);
        // The form's default folder takes the PDF the operator is told about.
        opz.PathDefault = m_dir.path();
        s.ImpostaParametro(QStringLiteral("TitoloLavoro"), 12, QStringLiteral("Stampa Distinta"));
        FontStampa f;
        s.DefinisciStile(QStringLiteral("Testo"), f);
        bool annulla;
        s.ApriStampa(2, annulla);
        QVERIFY(!annulla);
        s.IniziaDocumento();
        s.Stile(QStringLiteral("Testo"));
        s.StampaTesto(0, QStringLiteral("riga"));
        s.ChiudiStampa();
        // Exactly one message, and it names the PDF file it wrote.
        QCOMPARE(msg.testi.size(), 1);
        QVERIFY2(msg.testi[0].contains(QStringLiteral("Nessuna stampante disponibile")), qPrintable(msg.testi[0]));
        QVERIFY(msg.testi[0].contains(s.FilePdf()));
        // The file name begins with the job title given to ImpostaParametro, then " 2".
        QVERIFY2(s.FilePdf().startsWith(m_dir.path(QStringLiteral("Stampa Distinta 2"))), qPrintable(s.FilePdf()));
        QVERIFY(QFileInfo(s.FilePdf()).size() > 0);
    }

    // Without a folder of the form's own the PDF goes to the user's documents folder, named for
    // what it is, never to the current folder.
    void pdfNeiDocumenti()
    {
        // These snapshots of the documents folder and of the current folder show afterwards that
        // the job added only its own PDF.
        const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QStringList prima = QDir(documenti).entryList({ QStringLiteral("*.pdf") });
        const QStringList primaQui = QDir::current().entryList(QDir::Files);
        MessaggiProva msg;
        OpzSta opz;
        opz.StaVid = OpzSta::Stampante;
        Stampa s;
        s.setOpzioniStampa(&opz);
        s.setMessaggi(&msg);
        s.ImpostaParametro(QStringLiteral("TitoloLavoro"), 12, QStringLiteral("Stampa Distinta"));
        FontStampa f;
        s.DefinisciStile(QStringLiteral("Testo"), f);
        bool annulla;
        s.ApriStampa(2, annulla);
        s.IniziaDocumento();
        s.Stile(QStringLiteral("Testo"));
        s.StampaTesto(0, QStringLiteral("riga"));
        s.ChiudiStampa();
        QVERIFY2(QFileInfo(s.FilePdf()).absolutePath() == QDir(documenti).absolutePath(), qPrintable(s.FilePdf()));
        QVERIFY(QFileInfo(s.FilePdf()).fileName().startsWith(QStringLiteral("Stampa Distinta ")));
        // Nothing was written to the current folder.
        QCOMPARE(QDir::current().entryList(QDir::Files), primaQui);
        QFile::remove(s.FilePdf());
        // Once its PDF is removed, the documents folder holds just the files it had before.
        QCOMPARE(QDir(documenti).entryList({ QStringLiteral("*.pdf") }), prima);
    }

    void caricamentoLoDice()
    {
        QVERIFY2(Stampanti::DiagnosiServer().startsWith(QStringLiteral("Nessun server di stampa in esecuzione")),
            qPrintable(Stampanti::DiagnosiServer()));
        MessaggiProva msg;
        ContestoStampa ctx;
        // The terminal ini holds an EFFRB section with StaVid=0.
        CollegaIni(ctx, FileIni { m_dir.scrivi(QStringLiteral("t.ini"), "[EFFRB]\nStaVid=0\n"), {} });
        ctx.messaggi = &msg;
        OpzSta opz;
        OpzioniStampa::IniOpzSta(ctx, opz, QStringLiteral("RB"), QStringLiteral("EFFRB"));
        // Loading the options alone says nothing. The message comes from ControllaStampante.
        QVERIFY(msg.testi.isEmpty());
        OpzioniStampa::ControllaStampante(ctx, opz);
        QCOMPARE(msg.testi.size(), 1);
        QVERIFY(msg.testi[0].startsWith(QStringLiteral("Stampante di default non disponibile\r\n")));
        QVERIFY(msg.testi[0].contains(QStringLiteral("Nessun server di stampa in esecuzione")));
        // A second form load in the same run does not say it again.
        OpzSta altre;
        // A second form (DE) is loaded and checked with the same context, and it adds no second
        // message.
        OpzioniStampa::IniOpzSta(ctx, altre, QStringLiteral("DE"), QStringLiteral("EFFDE"));
        OpzioniStampa::ControllaStampante(ctx, altre);
        QCOMPARE(msg.testi.size(), 1);
    }

private:
    TempDir m_dir;
};

QTEST_MAIN(TstSenzaServer)
#include "tst_senzaserver.moc"
