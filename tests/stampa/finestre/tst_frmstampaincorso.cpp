// The print-in-progress window stops the job it shows.
#include "OpzSta.h"
#include "Screenshot.h"
#include "Stampa.h"
#include "TempDir.h"
#include "UscitaImmagini.h"
#include "frmStampaInCorso.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Qt Test object whose private slots each run as a test case; the temporary directory member lives
// as long as the object.
class TstFrmStampaInCorso : public QObject {
    Q_OBJECT
private slots:
    void interrompeLaStampa()
    {
        // The window is passed to the job as a shared pointer, so the job's page and close calls
        // reach it.
        auto finestra = std::make_shared<frmStampaInCorso>();
        Stampa job;
        job.setFormStampaInCorso(finestra);
        finestra->ImpostaTitolo(QStringLiteral("Ric. Ban. Supporto Magnetico del 05/03/2024"));
        finestra->MostraEtichettePagina(true);
        finestra->ImpostaPagina(QStringLiteral("003"));
        // Links the window back to the job, so the window's button can stop it; ogStampa becomes
        // null again after ChiudiStampa.
        finestra->ImpostaStampa(&job);
        finestra->Mostra();
        QVERIFY(QTest::qWaitForWindowExposed(finestra.get()));
        salvaSchermata(finestra.get(), QStringLiteral("frmStampaInCorso"));
        QCOMPARE(finestra->windowTitle(), QStringLiteral("Ric. Ban. Supporto Magnetico del 05/03/2024"));
        QCOMPARE(finestra->LblPag()->text(), QStringLiteral("003"));
        QVERIFY(finestra->LblPrePag()->isVisible());
        QCOMPARE(finestra->ComSTampa()->text(), QStringLiteral("Interrompi la stampa"));
        QVERIFY(!job.StampaInterrotta());
        // Each page handed on is counted in the window.
        bool annulla = false;
        // Pages go to image files in the temporary directory, so no printer is needed.
        job.setUscita(std::make_unique<UscitaImmagini>(m_dir.path(), 1));
        // annulla is passed by reference and is not set to true in this run.
        job.ApriStampa(1, annulla);
        job.IniziaDocumento();
        job.NuovaPagina();
        job.NuovaPagina();
        // Two NuovaPagina calls replace the "003" set by hand with "002", padded to three digits.
        QCOMPARE(finestra->LblPag()->text(), QStringLiteral("002"));
        // The click is a window event: the job sees it at its next poll.
        QTest::mouseClick(finestra->ComSTampa(), Qt::LeftButton);
        QVERIFY(job.StampaInterrotta());
        // Once the button has been clicked, InterrompiStampa reports 1.
        QCOMPARE(job.InterrompiStampa(), 1);
        // Closing the job closes the window and releases the job.
        job.ChiudiStampa();
        QVERIFY(!finestra->isVisible());
        QCOMPARE(finestra->ogStampa(), nullptr);
        // With the job released, this click has no job to reach and must simply not fail.
        QTest::mouseClick(finestra->ComSTampa(), Qt::LeftButton); // nothing to stop any more
    }

    // The mail login prompt: the login comes filled in, the password is typed hidden.
    void chiedeLoginEmail_data()
    {
        // One row accepts the dialog and the other rejects it.
        QTest::addColumn<bool>("conferma");
        QTest::newRow("OK") << true;
        QTest::newRow("Annulla") << false;
    }
    void chiedeLoginEmail()
    {
        QFETCH(bool, conferma);
        frmStampaInCorso finestra;
        QString login = QStringLiteral("effetti"), pwd;
        // ChiediEmailLogPwd blocks in a modal dialog, so this zero-delay timer runs inside that
        // dialog's event loop. A failed check here only leaves the lambda.
        QTimer::singleShot(0, [conferma] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QVERIFY(QTest::qWaitForWindowExposed(d));
            salvaSchermata(d, QStringLiteral("DlgLoginEmail"));
            auto* p = d->findChild<QLineEdit*>(QStringLiteral("TxtPwdEmail"));
            QCOMPARE(p->echoMode(), QLineEdit::Password);
            QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("TxtLoginEmail"))->text(), QStringLiteral("effetti"));
            p->setText(QStringLiteral("segreta"));
            conferma ? d->accept() : d->reject();
        });
        // The result follows accept or reject, and pwd is checked only when the dialog was
        // confirmed.
        QCOMPARE(finestra.ChiediEmailLogPwd(login, pwd), conferma);
        if (conferma)
            QCOMPARE(pwd, QStringLiteral("segreta"));
    }

private:
    TempDir m_dir;
};

QTEST_MAIN(TstFrmStampaInCorso)
#include "tst_frmstampaincorso.moc"
