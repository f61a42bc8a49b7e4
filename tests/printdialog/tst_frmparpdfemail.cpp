// The panel "Parametri per stampe pdf ed email": values in force, saving and deleting through the
// menu link for all terminals or for this terminal, the checks before saving, OK and Annulla.
#include "ContestoStampa.h"
#include "FrmParPdfEmail.h"
#include "MenuProva.h"
#include "MessaggiProva.h"
#include "PdfEmail.h"
#include "Screenshot.h"
#include "TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Pannello gathers the menu stub, the message recorder and the print context that each test builds
// a panel from. The constructor points the context at the menu and seeds the parameter values, so
// every panel made from it starts from these values in force.
struct Pannello {
    MenuProva menu;
    MessaggiProva msg;
    ContestoStampa ctx;
    Pannello()
    {
        ctx.menu = &menu;
        // EmailToNum "1" with EmailTo equal to EmailTo1 is the starting choice of recipient.
        // salvaCancella switches the choice to index 1 and expects EmailToNum "2" and EmailTo
        // equal to the EmailTo2 address.
        menu.valori = { { QStringLiteral("UsaPdfCreator"), QStringLiteral("S") },
            { QStringLiteral("PdfNomeFile"), QStringLiteral("/srv/pdf/§CodSta§_§DataRov§") },
            { QStringLiteral("StampeEmail"), QStringLiteral("S") },
            { QStringLiteral("EmailTo1"), QStringLiteral("banca@example.com") },
            { QStringLiteral("EmailTo2"), QStringLiteral("amministrazione@example.com") },
            { QStringLiteral("EmailToNum"), QStringLiteral("1") },
            { QStringLiteral("EmailTo"), QStringLiteral("banca@example.com") },
            { QStringLiteral("EmailTipoInvio"), QStringLiteral("E") },
            { QStringLiteral("EmailInd"), QStringLiteral("effetti@omb.example") },
            { QStringLiteral("EmailCentro"), QStringLiteral("Ufficio Effetti") },
            { QStringLiteral("EmailServerSMTP"), QStringLiteral("smtp.omb.example") },
            { QStringLiteral("EmailNumPorta"), QStringLiteral("587") },
            { QStringLiteral("EmailLogin"), QStringLiteral("effetti") },
            { QStringLiteral("EmailPwd"), QStringLiteral("segreta-1") },
            { QStringLiteral("EmailUsaSSL"), QStringLiteral("S") } };
    }
    // Looks a field up by parameter name and casts it. qobject_cast gives null when the field is
    // not a QLineEdit, and every caller dereferences the result, so callers must pass only names
    // of line edits.
    QLineEdit* testo(FrmParPdfEmail& f, const char* n)
    {
        return qobject_cast<QLineEdit*>(f.Campo(QString::fromLatin1(n)));
    }
    // Clears every tick first with the deselect-all button and then ticks just the names given. A
    // later save or delete therefore acts on exactly this list and on nothing left over from an
    // earlier step.
    void spunta(FrmParPdfEmail& f, const QStringList& nomi)
    {
        f.Pulsante(QStringLiteral("ComDeSelTuttoPE"))->click();
        for (const QString& n : nomi)
            f.ChePdfEmailSalva(n)->setChecked(true);
    }
};

} // namespace

class TstFrmParPdfEmail : public QObject {
    Q_OBJECT
private slots:
    void mostraValori();
    void salvaCancella_data();
    void salvaCancella();
    void controlli_data();
    void controlli();
    void okEAnnulla();
};

// Checks what a new panel shows. The seeded values appear in their fields, CreatorAutosaveStart,
// which is not seeded, shows "N", and the password stays hidden.
void TstFrmParPdfEmail::mostraValori()
{
    Pannello p;
    FrmParPdfEmail f(p.ctx, p.msg);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // The screenshot is taken only after qWaitForWindowExposed succeeds, so the window has been
    // mapped before it is captured.
    salvaSchermata(&f, QStringLiteral("FrmParPdfEmail"));
    QCOMPARE(p.testo(f, "PdfNomeFile")->text(), QStringLiteral("/srv/pdf/§CodSta§_§DataRov§"));
    QCOMPARE(f.Valore(QStringLiteral("EmailTipoInvio")), QStringLiteral("E"));
    QCOMPARE(f.Valore(QStringLiteral("EmailUsaSSL")), QStringLiteral("S"));
    QCOMPARE(f.Valore(QStringLiteral("CreatorAutosaveStart")), QStringLiteral("N"));
    // The password is edited hidden and never shown among the values in force.
    QCOMPARE(p.testo(f, "EmailPwd")->echoMode(), QLineEdit::Password);
    // The password's value in force is shown as a fixed row of asterisks. The loop below scans
    // every label's text and tooltip to check that the stored password appears nowhere.
    QCOMPARE(f.ValoreAttivo(QStringLiteral("EmailPwd"))->text(), QStringLiteral("********"));
    QCOMPARE(f.ValoreAttivo(QStringLiteral("EmailServerSMTP"))->toolTip(), QStringLiteral("smtp.omb.example"));
    for (QLabel* l : f.findChildren<QLabel*>())
        QVERIFY(!l->text().contains(QStringLiteral("segreta")) && !l->toolTip().contains(QStringLiteral("segreta")));
}

// Row "comuni" saves the values common to all terminals; row "terminale" saves them for terminal
// T1 only.
void TstFrmParPdfEmail::salvaCancella_data()
{
    QTest::addColumn<bool>("terminale");
    QTest::newRow("comuni") << false;
    QTest::newRow("terminale") << true;
}

void TstFrmParPdfEmail::salvaCancella()
{
    QFETCH(bool, terminale);
    Pannello p;
    // Maps a parameter name to the key the save is expected to write. For the common row it is the
    // name itself; for the terminal row it is the name PdfEmail::NomePerTerminale builds for "T1".
    const auto nome
        = [terminale](const QString& n) { return terminale ? PdfEmail::NomePerTerminale(QStringLiteral("T1"), n) : n; };
    {
        // The panel lives in its own scope, so it is destroyed before the stored menu values are
        // read back.
        FrmParPdfEmail f(p.ctx, p.msg);
        (terminale ? f.OptPETerminale() : f.OptPEComune())->setChecked(true);
        p.testo(f, "EmailServerSMTP")->setText(QStringLiteral("posta.example.net"));
        p.testo(f, "EmailNumPorta")->setText(QStringLiteral("465"));
        // Index 1 selects the second recipient. The save stores it as "2" and writes EmailTo as
        // the EmailTo2 address, as the checks below expect.
        qobject_cast<QComboBox*>(f.Campo(QStringLiteral("EmailToNum")))->setCurrentIndex(1);
        p.testo(f, "EmailLogin")->setText(QStringLiteral("altro"));
        // Only the ticked parameters are written.
        p.spunta(
            f, { QStringLiteral("EmailServerSMTP"), QStringLiteral("EmailNumPorta"), QStringLiteral("EmailToNum") });
        f.Pulsante(QStringLiteral("ComSalvaPE"))->click();
        // On failure, QVERIFY2 prints every message the panel showed.
        QVERIFY2(p.msg.testi.isEmpty(), qPrintable(p.msg.testi.join('\n')));
    }
    QCOMPARE(p.menu.LeggiValore(nome(QStringLiteral("EmailServerSMTP")), {}), QStringLiteral("posta.example.net"));
    QCOMPARE(p.menu.LeggiValore(nome(QStringLiteral("EmailNumPorta")), {}), QStringLiteral("465"));
    QCOMPARE(p.menu.LeggiValore(nome(QStringLiteral("EmailToNum")), {}), QStringLiteral("2"));
    QCOMPARE(p.menu.LeggiValore(nome(QStringLiteral("EmailTo")), {}), QStringLiteral("amministrazione@example.com"));
    // EmailLogin was edited but not ticked, so the common value "effetti" is unchanged. In the
    // terminal row no per-terminal key may exist either. In the common row nome gives the seeded
    // key itself, so the check rests on the !terminale side.
    QCOMPARE(p.menu.LeggiValore(QStringLiteral("EmailLogin"), {}), QStringLiteral("effetti"));
    QVERIFY(!p.menu.valori.contains(nome(QStringLiteral("EmailLogin"))) || !terminale);
    // A new panel (and the sending) reads back what was saved.
    {
        FrmParPdfEmail f(p.ctx, p.msg);
        QCOMPARE(p.testo(f, "EmailServerSMTP")->text(), QStringLiteral("posta.example.net"));
        QCOMPARE(f.Valore(QStringLiteral("EmailToNum")), QStringLiteral("2"));
        QCOMPARE(PdfEmail::LeggiParPE(p.ctx, QStringLiteral("EmailNumPorta")), QStringLiteral("465"));
        QCOMPARE(PdfEmail::DestinatarioConfigurato(p.ctx), QStringLiteral("amministrazione@example.com"));
        // "Rileggi da file Ini" shows the common values only.
        f.Pulsante(QStringLiteral("ComRileggiPE"))->click();
        // After rereading, the terminal row shows the common server again, because the panel shows
        // only common values. The common row shows the server it saved.
        QCOMPARE(p.testo(f, "EmailServerSMTP")->text(),
            terminale ? QStringLiteral("smtp.omb.example") : QStringLiteral("posta.example.net"));
        // Deleting the ticked ones.
        (terminale ? f.OptPETerminale() : f.OptPEComune())->setChecked(true);
        p.spunta(f, { QStringLiteral("EmailServerSMTP"), QStringLiteral("EmailNumPorta") });
        // Deletes only the two ticked parameters, in the scope picked by the radio button just
        // above.
        f.Pulsante(QStringLiteral("ComCancPE"))->click();
    }
    // A deleted key reads back as empty.
    QCOMPARE(p.menu.LeggiValore(nome(QStringLiteral("EmailServerSMTP")), {}), QString());
    // Deleted for the terminal: the common value is in force again.
    QCOMPARE(PdfEmail::LeggiParPE(p.ctx, QStringLiteral("EmailServerSMTP")),
        terminale ? QStringLiteral("smtp.omb.example") : QString());
    // EmailToNum was not ticked for deletion, so the saved "2" stays in force in both rows.
    QCOMPARE(PdfEmail::LeggiParPE(p.ctx, QStringLiteral("EmailToNum")), QStringLiteral("2"));
}

// Each row sets one field to a bad value and gives the single message the save should show. An
// empty message means the save must go through silently: an empty EmailDirStunnel with EmailUsaSSL
// seeded "S" is accepted.
void TstFrmParPdfEmail::controlli_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valore");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("porta non numerica") << "EmailNumPorta"
                                        << "25a"
                                        << "ci sono dei dati non validi";
    QTest::newRow("porta fuori limite") << "EmailNumPorta"
                                        << "70000"
                                        << "ci sono dei dati non validi";
    QTest::newRow("indirizzo") << "EmailTo2"
                               << "non un indirizzo"
                               << "ci sono dei dati non validi";
    QTest::newRow("certificati") << "EmailFileCA"
                                 << "/nessuna/parte.pem"
                                 << "Il file dei certificati CA è inesistente";
    QTest::newRow("SSL senza stunnel") << "EmailDirStunnel"
                                       << ""
                                       << "";
}

void TstFrmParPdfEmail::controlli()
{
    QFETCH(QString, campo);
    QFETCH(QString, valore);
    QFETCH(QString, messaggio);
    Pannello p;
    FrmParPdfEmail f(p.ctx, p.msg);
    f.ImpostaValore(campo, valore);
    // All parameters are ticked, so the changed field is among those that would be written.
    f.Pulsante(QStringLiteral("ComSelTuttoPE"))->click();
    f.Pulsante(QStringLiteral("ComSalvaPE"))->click();
    QCOMPARE(p.msg.testi, messaggio.isEmpty() ? QStringList() : QStringList { messaggio });
    // Nothing is written when the check fails.
    QCOMPARE(p.menu.LeggiValore(campo, {}) == valore, messaggio.isEmpty());
}

void TstFrmParPdfEmail::okEAnnulla()
{
    Pannello p;
    {
        FrmParPdfEmail f(p.ctx, p.msg);
        // An empty EmailTo1 makes OK show the missing-data message and leaves the dialog not
        // accepted.
        f.ImpostaValore(QStringLiteral("EmailTo1"), {});
        f.Pulsante(QStringLiteral("ComPEOk"))->click();
        QCOMPARE(p.msg.testi, QStringList { QStringLiteral("mancano dati obbligatori per l'invio dell'email") });
        QVERIFY(f.result() != QDialog::Accepted);
        // OK puts the edited values in force for this run, without saving them.
        p.msg.testi.clear();
        f.ImpostaValore(QStringLiteral("EmailTo1"), QStringLiteral("nuova@example.com"));
        f.ImpostaValore(QStringLiteral("EmailPersOggetto"), QStringLiteral("Marzo"));
        f.Pulsante(QStringLiteral("ComPEOk"))->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    // After OK, PdfEmail reads the edited recipient and subject as the values in force. The menu
    // still holds the seeded EmailTo1, so nothing was saved.
    QCOMPARE(PdfEmail::DestinatarioConfigurato(p.ctx), QStringLiteral("nuova@example.com"));
    QCOMPARE(PdfEmail::LeggiParPE(p.ctx, QStringLiteral("EmailPersOggetto")), QStringLiteral("Marzo"));
    QCOMPARE(p.menu.LeggiValore(QStringLiteral("EmailTo1"), {}), QStringLiteral("banca@example.com"));
    // Annulla asks first; with an e-mail being set up, a second time.
    FrmParPdfEmail f(p.ctx, p.msg);
    // With emailInPreparazione set, Annulla asks for a second confirmation, and the dialog ends
    // rejected.
    f.emailInPreparazione = true;
    f.Pulsante(QStringLiteral("ComPEAnnulla"))->click();
    QCOMPARE(p.msg.testi,
        (QStringList { QStringLiteral("Confermi uscita senza salvataggio"),
            QStringLiteral("Confermi annullamento invio email") }));
    QCOMPARE(f.result(), int(QDialog::Rejected));
}

// QTEST_MAIN starts an application object that supports the widgets this test shows.
QTEST_MAIN(TstFrmParPdfEmail)
#include "tst_frmparpdfemail.moc"
