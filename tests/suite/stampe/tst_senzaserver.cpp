// Without a print server the printer destination still produces the job, as a PDF, and says so.
#include "CollegaIni.h"
#include "ContestoStampa.h"
#include "IniFile.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "Stampa.h"
#include "Stampanti.h"
#include "TempDir.h"
#include "UscitaStampante.h"

#include <QtTest>

namespace {
// Records the text of every message the printing code shows, so a test can count them and read
// them. Each dialog answers 1, and the input box answers nothing.
class MessaggiRegistrati : public Messaggi {
public:
    QStringList testi;
    int msgCom(const QString& l, const QString&, const std::optional<QString>&, const std::optional<QString>&,
        const std::optional<QString>&, int, bool, int, std::optional<double>, int, std::optional<double>, bool) override
    {
        testi << l;
        return 1;
    }
    int MsgErrfrm(const std::optional<QString>& e, std::optional<long>, const QString&, const QString&,
        const std::optional<QString>&) override
    {
        testi << e.value_or(QString());
        return 1;
    }
    int MsgErrore(const std::optional<QString>& e, std::optional<long>, const QString&, const QString&) override
    {
        testi << e.value_or(QString());
        return 1;
    }
    // Menu errors and signals are not recorded, so they never count as messages shown.
    void MsgErroreMenu(const std::optional<QString>&, std::optional<long>, const QString&, const QString&) override { }
    void Segnale() override { }
    int MsgBox(const QString& t, int, const QString&) override
    {
        testi << t;
        return 1;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
};
} // namespace

class TestSenzaServer : public QObject {
    Q_OBJECT
private slots:
    // CUPS_SERVER points to a socket in the temporary folder where nothing listens, so every
    // printer lookup in the later tests finds no server.
    void initTestCase()
    {
        // A server address where nothing listens.
        qputenv("CUPS_SERVER", QFile::encodeName(m_dir.path(QStringLiteral("nessuno.sock"))));
    }
    void stampanteDiventaPdf()
    {
        // Confirms that no printer is reachable before the job is sent to the printer destination.
        QVERIFY(UscitaStampante::Disponibili().isEmpty());
        MessaggiRegistrati msg;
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
        // One message only, saying that no printer is available and naming the produced PDF.
        QCOMPARE(msg.testi.size(), 1);
        QVERIFY2(msg.testi[0].contains(QStringLiteral("Nessuna stampante disponibile")), qPrintable(msg.testi[0]));
        QVERIFY(msg.testi[0].contains(s.FilePdf()));
        // The file name starts with the job title set above, followed by " 2".
        QVERIFY2(s.FilePdf().startsWith(m_dir.path(QStringLiteral("Stampa Distinta 2"))), qPrintable(s.FilePdf()));
        QVERIFY(QFileInfo(s.FilePdf()).size() > 0);
    }

    // Loading the print options for a form whose settings ask for the default printer reports the
    // server diagnosis as part of a single message.
    void caricamentoLoDice()
    {
        QVERIFY2(Stampanti::DiagnosiServer().startsWith(QStringLiteral("Nessun server di stampa CUPS raggiungibile")),
            qPrintable(Stampanti::DiagnosiServer()));
        MessaggiRegistrati msg;
        ContestoStampa ctx;
        // The form's section sets StaVid to 0. The empty second field of FileIni goes along with
        // it.
        CollegaIni(ctx, FileIni { m_dir.scrivi(QStringLiteral("t.ini"), "[EFFRB]\nStaVid=0\n"), {} });
        ctx.messaggi = &msg;
        OpzSta opz;
        OpzioniStampa::IniOpzSta(ctx, opz, QStringLiteral("RB"), QStringLiteral("EFFRB"));
        QCOMPARE(msg.testi.size(), 1);
        // A first line about the default printer, then after a CR-LF the same diagnosis that
        // DiagnosiServer gives.
        QVERIFY(msg.testi[0].startsWith(QStringLiteral("Stampante di default non disponibile\r\n")));
        QVERIFY(msg.testi[0].contains(QStringLiteral("Nessun server di stampa CUPS raggiungibile")));
    }

private:
    // One temporary folder for the whole class. It holds the dead socket path and the PDFs, and
    // lives until every test has run.
    TempDir m_dir;
};

QTEST_MAIN(TestSenzaServer)
#include "tst_senzaserver.moc"
