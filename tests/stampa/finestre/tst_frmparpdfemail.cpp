// The panel "Parametri per stampe pdf ed email": values in force, saving and deleting through the
// menu link for all terminals or for this terminal, the checks before saving, OK and Annulla;
// the recipient of one print and the customers' addresses (a real company database, SQLite and
// the PostgreSQL of the test script).
#include "AiutoEmailClienti.h"
#include "CollegaIni.h"
#include "ContestoStampa.h"
#include "DbProva.h"
#include "FrameStampante.h"
#include "FrmParPdfEmail.h"
#include "FrmSceltaStam.h"
#include "IniFile.h"
#include "MenuProva.h"
#include "MessaggiProva.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "PdfEmail.h"
#include "Screenshot.h"
#include "TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Per-test fixture: a fake menu holding the stored parameters, a collector of the messages shown,
// and the print context the panel receives. Each test builds its own, so values saved or deleted
// by one test never reach another.
struct Pannello {
    MenuProva menu;
    MessaggiProva msg;
    ContestoStampa ctx;
    // Seeds a complete configuration: PDF and e-mail on, two saved recipients with EmailToNum 1,
    // so EmailTo equals the first one, and the sending settings including login and password. The
    // checks that follow can then tell a value shown from a default.
    Pannello()
    {
        // The context reaches the parameters only through this pointer, so it is set before any
        // panel is built on ctx.
        ctx.menu = &menu;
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
    // Returns the named field as a line edit. qobject_cast yields null when the field is not a
    // QLineEdit, and the caller's next call would then fail.
    QLineEdit* testo(FrmParPdfEmail& f, const char* n)
    {
        return qobject_cast<QLineEdit*>(f.Campo(QString::fromLatin1(n)));
    }
    // Presses "deselect all" before ticking, so exactly the listed parameters are ticked, whatever
    // the panel ticked on opening.
    void spunta(FrmParPdfEmail& f, const QStringList& nomi)
    {
        f.Pulsante(QStringLiteral("ComDeSelTuttoPE"))->click();
        for (const QString& n : nomi)
            f.ChePdfEmailSalva(n)->setChecked(true);
    }
};

// A company database with customers (Tipo 1) and their addresses, a bank account (Tipo 0)
// with one too, and a customer without any.
void clientiConEmail(DbProva& p)
{
    // Four rows of PianoConti. Three are customers of Tipo 1: one with three of its four address
    // columns filled, one whose second column is an empty string and fourth NULL, and one with
    // none. The fourth row is a Tipo 0 account with an address. Conto codes run 14.5.1 to 14.5.3
    // for the customers.
    const char* righe[] = {
        "(1, 14, 5, 1, 'FERRAMENTA ROSSI S.R.L.', 'info@rossi.example', 'amministrazione@rossi.example', NULL, "
        "'magazzino@rossi.example')",
        "(1, 14, 5, 2, 'VERDI LAURA', 'laura.verdi@example.org', '', NULL, NULL)",
        "(1, 14, 5, 3, 'EDIL GALLO S.A.S.', NULL, NULL, NULL, NULL)",
        "(0, 18, 10, 1, 'C/C BANCA PADANA', 'filiale@banca.example', NULL, NULL, NULL)",
    };
    // Each row is a separate INSERT with the same column list; 64 is passed to Esegui unchanged.
    for (const char* r : righe)
        p.db.Esegui(p.conn,
            QStringLiteral("INSERT INTO PianoConti (Tipo, Gruppo, Mastro, Conto, Descrizione, Email, Email2, Email3, "
                           "Email4) VALUES ")
                + QString::fromLatin1(r),
            64);
}

// Runs azione on the next modal window of type T once it is up (the test goes on inside exec()).
template <typename T> void quandoAperta(std::function<void(T*)> azione)
{
    // The timer fires inside the nested event loop of the modal dialog's exec(), so the action
    // runs while the call that opened the dialog is still blocked.
    QTimer::singleShot(30, [azione] {
        // qobject_cast gives null when there is no modal widget yet or it is of another type.
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        // Reschedules itself with no limit, until a visible window of type T is the active modal
        // one.
        if (!w || !w->isVisible()) {
            quandoAperta<T>(azione);
            return;
        }
        // Runs exactly once, on the first matching window; a test that opens the dialog twice must
        // register the action twice.
        azione(w);
    });
}

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows that the slot of the same
// name reads with QFETCH, and QtTest runs it once per row.
class TstFrmParPdfEmail : public QObject {
    Q_OBJECT
private slots:
    void mostraValori();
    void salvaCancella_data();
    void salvaCancella();
    void controlli_data();
    void controlli();
    void okEAnnulla();
    void indirizzoTemporaneo();
    void indirizzoTemporaneoNonValido_data();
    void indirizzoTemporaneoNonValido();
    void aiutoClienti_data();
    void aiutoClienti();
    void aiutoSenzaColonne();
    void dallaSceltaStampa();
};

// The panel on the seeded values: fields, choices and the labels of the values in force.
void TstFrmParPdfEmail::mostraValori()
{
    Pannello p;
    FrmParPdfEmail f(p.ctx, p.msg);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Taken after the window is exposed, so the capture shows it painted.
    salvaSchermata(&f, QStringLiteral("FrmParPdfEmail"));
    QCOMPARE(p.testo(f, "PdfNomeFile")->text(), QStringLiteral("/srv/pdf/§CodSta§_§DataRov§"));
    QCOMPARE(f.Valore(QStringLiteral("EmailTipoInvio")), QStringLiteral("E"));
    QCOMPARE(f.Valore(QStringLiteral("EmailUsaSSL")), QStringLiteral("S"));
    // CreatorAutosaveStart is not among the seeded values, so "N" is what the panel gives a
    // missing key.
    QCOMPARE(f.Valore(QStringLiteral("CreatorAutosaveStart")), QStringLiteral("N"));
    // The password is edited hidden and never shown among the values in force.
    QCOMPARE(p.testo(f, "EmailPwd")->echoMode(), QLineEdit::Password);
    // The label of the value in force shows eight asterisks, although the seeded password is
    // longer.
    QCOMPARE(f.ValoreAttivo(QStringLiteral("EmailPwd"))->text(), QStringLiteral("********"));
    // The full value is carried in the tooltip of the label of the value in force.
    QCOMPARE(f.ValoreAttivo(QStringLiteral("EmailServerSMTP"))->toolTip(), QStringLiteral("smtp.omb.example"));
    // Every label of the panel is scanned, text and tooltip, for the seeded password.
    for (QLabel* l : f.findChildren<QLabel*>())
        QVERIFY(!l->text().contains(QStringLiteral("segreta")) && !l->toolTip().contains(QStringLiteral("segreta")));
}

// One row saves into the common keys, the other into the keys of this terminal.
void TstFrmParPdfEmail::salvaCancella_data()
{
    QTest::addColumn<bool>("terminale");
    QTest::newRow("comuni") << false;
    QTest::newRow("terminale") << true;
}

void TstFrmParPdfEmail::salvaCancella()
{
    // The lambda below maps a parameter to the key it is stored under. For the terminal row, the
    // checks expect the panel to write under NomePerTerminale("T1", name).
    QFETCH(bool, terminale);
    Pannello p;
    const auto nome
        = [terminale](const QString& n) { return terminale ? PdfEmail::NomePerTerminale(QStringLiteral("T1"), n) : n; };
    {
        // The panel lives only in this block. The checks after it read the menu, so they see what
        // was written and not what the widgets hold.
        FrmParPdfEmail f(p.ctx, p.msg);
        (terminale ? f.OptPETerminale() : f.OptPEComune())->setChecked(true);
        // Three fields edited, all three ticked below.
        p.testo(f, "EmailServerSMTP")->setText(QStringLiteral("posta.example.net"));
        p.testo(f, "EmailNumPorta")->setText(QStringLiteral("465"));
        // Index 1 is the second entry, saved as "2". EmailTo then follows the second recipient,
        // although EmailTo itself is not ticked.
        qobject_cast<QComboBox*>(f.Campo(QStringLiteral("EmailToNum")))->setCurrentIndex(1);
        // Edited but left unticked: the checks below expect the old value to stay.
        p.testo(f, "EmailLogin")->setText(QStringLiteral("altro"));
        // Only the ticked parameters are written.
        p.spunta(
            f, { QStringLiteral("EmailServerSMTP"), QStringLiteral("EmailNumPorta"), QStringLiteral("EmailToNum") });
        // Saving must raise no message; QVERIFY2 prints any raised ones, joined by newlines, on
        // failure.
        f.Pulsante(QStringLiteral("ComSalvaPE"))->click();
        QVERIFY2(p.msg.testi.isEmpty(), qPrintable(p.msg.testi.join('\n')));
    }
    // 465 replaces the seeded 587, and EmailToNum changes from index 1 to "2".
    QCOMPARE(p.menu.LeggiValore(nome(QStringLiteral("EmailServerSMTP")), {}), QStringLiteral("posta.example.net"));
    QCOMPARE(p.menu.LeggiValore(nome(QStringLiteral("EmailNumPorta")), {}), QStringLiteral("465"));
    QCOMPARE(p.menu.LeggiValore(nome(QStringLiteral("EmailToNum")), {}), QStringLiteral("2"));
    // EmailTo is derived at save time: EmailToNum 2 picks the second saved recipient.
    QCOMPARE(p.menu.LeggiValore(nome(QStringLiteral("EmailTo")), {}), QStringLiteral("amministrazione@example.com"));
    // The unticked login keeps its common value.
    QCOMPARE(p.menu.LeggiValore(QStringLiteral("EmailLogin"), {}), QStringLiteral("effetti"));
    // For the terminal row no terminal key exists for the login. For the common row the condition
    // holds whatever the menu holds.
    QVERIFY(!p.menu.valori.contains(nome(QStringLiteral("EmailLogin"))) || !terminale);
    // A new panel (and the sending) reads back what was saved.
    {
        // A fresh panel and the sending code both read the saved values back.
        FrmParPdfEmail f(p.ctx, p.msg);
        QCOMPARE(p.testo(f, "EmailServerSMTP")->text(), QStringLiteral("posta.example.net"));
        QCOMPARE(f.Valore(QStringLiteral("EmailToNum")), QStringLiteral("2"));
        // LeggiParPE gives the value the sending uses; for the terminal row it is the terminal
        // key's value.
        QCOMPARE(PdfEmail::LeggiParPE(p.ctx, QStringLiteral("EmailNumPorta")), QStringLiteral("465"));
        // DestinatarioConfigurato picks the saved recipient chosen by EmailToNum.
        QCOMPARE(PdfEmail::DestinatarioConfigurato(p.ctx), QStringLiteral("amministrazione@example.com"));
        // "Rileggi da file Ini" shows the common values only.
        f.Pulsante(QStringLiteral("ComRileggiPE"))->click();
        // After rereading, the terminal row shows the seeded common server again. The common row
        // shows the saved one, because that is the common value.
        QCOMPARE(p.testo(f, "EmailServerSMTP")->text(),
            terminale ? QStringLiteral("smtp.omb.example") : QStringLiteral("posta.example.net"));
        // Deleting the ticked ones.
        (terminale ? f.OptPETerminale() : f.OptPEComune())->setChecked(true);
        // Only the server and the port are ticked, so EmailToNum survives the deletion.
        p.spunta(f, { QStringLiteral("EmailServerSMTP"), QStringLiteral("EmailNumPorta") });
        // Deletion follows the target chosen just above, common keys or this terminal's keys.
        f.Pulsante(QStringLiteral("ComCancPE"))->click();
    }
    // A deleted key reads back as an empty string.
    QCOMPARE(p.menu.LeggiValore(nome(QStringLiteral("EmailServerSMTP")), {}), QString());
    // Deleted for the terminal: the common value is in force again.
    QCOMPARE(PdfEmail::LeggiParPE(p.ctx, QStringLiteral("EmailServerSMTP")),
        terminale ? QStringLiteral("smtp.omb.example") : QString());
    // EmailToNum was not ticked for deletion and is still "2" for both rows.
    QCOMPARE(PdfEmail::LeggiParPE(p.ctx, QStringLiteral("EmailToNum")), QStringLiteral("2"));
}

// Each row puts one bad value in one field and expects one message, or none when the message is
// empty. The last row shows that SSL on with an empty tunnel directory still saves.
void TstFrmParPdfEmail::controlli_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valore");
    QTest::addColumn<QString>("messaggio");
    // A port with a letter is refused.
    QTest::newRow("porta non numerica") << "EmailNumPorta"
                                        << "25a"
                                        << "ci sono dei dati non validi";
    // 70000 is above 65535, the largest TCP port number.
    QTest::newRow("porta fuori limite") << "EmailNumPorta"
                                        << "70000"
                                        << "ci sono dei dati non validi";
    // A second recipient that is not an address is refused with the same generic message.
    QTest::newRow("indirizzo") << "EmailTo2"
                               << "non un indirizzo"
                               << "ci sono dei dati non validi";
    // A missing certificate file has a message of its own, naming the problem.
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
    // ImpostaValore sets the field by parameter name, whatever its widget type.
    f.ImpostaValore(campo, valore);
    // Everything is ticked, so the edited field is among those the save would write.
    f.Pulsante(QStringLiteral("ComSelTuttoPE"))->click();
    f.Pulsante(QStringLiteral("ComSalvaPE"))->click();
    // Exactly the expected message, or none at all.
    QCOMPARE(p.msg.testi, messaggio.isEmpty() ? QStringList() : QStringList { messaggio });
    // Nothing is written when the check fails.
    QCOMPARE(p.menu.LeggiValore(campo, {}) == valore, messaggio.isEmpty());
}

// OK with a required value missing, OK in force for this run only, and Annulla's confirmations.
void TstFrmParPdfEmail::okEAnnulla()
{
    Pannello p;
    {
        FrmParPdfEmail f(p.ctx, p.msg);
        // No first recipient: OK must refuse with the "missing required data" message.
        f.ImpostaValore(QStringLiteral("EmailTo1"), {});
        f.Pulsante(QStringLiteral("ComPEOk"))->click();
        QCOMPARE(p.msg.testi, QStringList { QStringLiteral("mancano dati obbligatori per l'invio dell'email") });
        // Refused: the dialog is not accepted.
        QVERIFY(f.result() != QDialog::Accepted);
        // OK puts the edited values in force for this run, without saving them.
        p.msg.testi.clear();
        f.ImpostaValore(QStringLiteral("EmailTo1"), QStringLiteral("nuova@example.com"));
        f.ImpostaValore(QStringLiteral("EmailPersOggetto"), QStringLiteral("Marzo"));
        f.Pulsante(QStringLiteral("ComPEOk"))->click();
        // Accepted once the required address is back.
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    // After the panel is gone the context resolves the values typed at OK, while the stored
    // EmailTo1 keeps the seeded address.
    QCOMPARE(PdfEmail::DestinatarioConfigurato(p.ctx), QStringLiteral("nuova@example.com"));
    QCOMPARE(PdfEmail::LeggiParPE(p.ctx, QStringLiteral("EmailPersOggetto")), QStringLiteral("Marzo"));
    QCOMPARE(p.menu.LeggiValore(QStringLiteral("EmailTo1"), {}), QStringLiteral("banca@example.com"));
    // Annulla asks first; with an e-mail being set up, a second time.
    FrmParPdfEmail f(p.ctx, p.msg);
    // With this flag set, Annulla asks a second question; both are recorded in order and the
    // dialog ends Rejected.
    f.emailInPreparazione = true;
    f.Pulsante(QStringLiteral("ComPEAnnulla"))->click();
    QCOMPARE(p.msg.testi,
        (QStringList { QStringLiteral("Confermi uscita senza salvataggio"),
            QStringLiteral("Confermi annullamento invio email") }));
    QCOMPARE(f.result(), int(QDialog::Rejected));
}

// The temporary recipient of one print: kept in the print's options, used by the job, never stored
// among the parameters.
void TstFrmParPdfEmail::indirizzoTemporaneo()
{
    Pannello p;
    OpzSta opz;
    // The print is marked for sending by e-mail; 12 is passed to ImpostaValoreOpz unchanged.
    opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, true);
    {
        // Passing the print's options is what gives the panel the temporary-address box.
        FrmParPdfEmail f(p.ctx, p.msg, &opz);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Empty while the options hold no EmailToTemp.
        QVERIFY(f.TxtEmailToTemp()->text().isEmpty());
        // Typed key by key, as a clerk does, so the box's editing handlers run.
        QTest::keyClicks(f.TxtEmailToTemp(), QStringLiteral("ufficio.acquisti@cliente.example"));
        f.Pulsante(QStringLiteral("ComPEOk"))->click();
        QVERIFY2(p.msg.testi.isEmpty(), qPrintable(p.msg.testi.join('\n')));
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    // OK stores the typed address under EmailToTemp in the print's options.
    QCOMPARE(
        opz.ValoreOpz(QStringLiteral("EmailToTemp")).toString(), QStringLiteral("ufficio.acquisti@cliente.example"));
    // For this print only: nothing reaches the menu's values.
    for (const QString& n : p.menu.valori.keys())
        QVERIFY2(!n.contains(QStringLiteral("EmailToTemp"), Qt::CaseInsensitive), qPrintable(n));
    // The configured recipient keeps the seeded address.
    QCOMPARE(p.menu.LeggiValore(QStringLiteral("EmailTo"), {}), QStringLiteral("banca@example.com"));
    // The job's recipient is the one typed.
    QVERIFY(PdfEmail::PreparaEmail(p.ctx, opz));
    // PreparaEmail sets EmailDestinatario from EmailToTemp, in place of the configured recipient.
    QCOMPARE(opz.ValoreOpz(QStringLiteral("EmailDestinatario")).toString(),
        QStringLiteral("ufficio.acquisti@cliente.example"));
    // The panel shows it again; emptied, the configured recipient is back.
    {
        // A new panel on the same options shows the address again, in the box and in the tooltip
        // of the label of the value in force.
        FrmParPdfEmail f(p.ctx, p.msg, &opz);
        QCOMPARE(f.TxtEmailToTemp()->text(), QStringLiteral("ufficio.acquisti@cliente.example"));
        QCOMPARE(f.findChild<QLabel*>(QStringLiteral("Attivo_EmailToTemp"))->toolTip(),
            QStringLiteral("ufficio.acquisti@cliente.example"));
        // Select all, then Delete, empties the box through the keyboard.
        f.TxtEmailToTemp()->selectAll();
        QTest::keyClick(f.TxtEmailToTemp(), Qt::Key_Delete);
        f.Pulsante(QStringLiteral("ComPEOk"))->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    // With EmailToTemp emptied, the recipient reverts to the configured one.
    QVERIFY(PdfEmail::PreparaEmail(p.ctx, opz));
    QCOMPARE(opz.ValoreOpz(QStringLiteral("EmailDestinatario")).toString(), QStringLiteral("banca@example.com"));
    // Without any configured recipient the one typed is enough for OK.
    FrmParPdfEmail f(p.ctx, p.msg, &opz);
    // The configured recipient is removed, so only the typed one can satisfy OK.
    f.ImpostaValore(QStringLiteral("EmailTo1"), {});
    // Two addresses separated by ";" are accepted together.
    QTest::keyClicks(f.TxtEmailToTemp(), QStringLiteral("uno@example.com; due@example.com"));
    f.Pulsante(QStringLiteral("ComPEOk"))->click();
    QVERIFY2(p.msg.testi.isEmpty(), qPrintable(p.msg.testi.join('\n')));
    QCOMPARE(f.result(), int(QDialog::Accepted));
}

// Each row pastes text that must be refused; the message quotes the offending part.
void TstFrmParPdfEmail::indirizzoTemporaneoNonValido_data()
{
    QTest::addColumn<QString>("incollato");
    QTest::addColumn<QString>("messaggio");
    // A bare name is not an address.
    QTest::newRow("non un indirizzo") << "Mario Rossi"
                                      << "Indir. temporaneo: indirizzo del destinatario non valido: \"Mario Rossi\"";
    // A comma-separated list is checked address by address; only the bad one is quoted.
    QTest::newRow("uno dei due") << "uno@example.com, due example.com"
                                 << "Indir. temporaneo: indirizzo del destinatario non valido: \"due example.com\"";
    // A pasted line break would otherwise start a header of its own.
    QTest::newRow("intestazione aggiunta") << "mario@example.com\r\nBcc: spia@example.net"
                                           << "Indir. temporaneo: indirizzo del destinatario non valido: ";
}

// A refused paste leaves the panel open and the recorded recipient as it was.
void TstFrmParPdfEmail::indirizzoTemporaneoNonValido()
{
    QFETCH(QString, incollato);
    QFETCH(QString, messaggio);
    Pannello p;
    OpzSta opz;
    // A previous recipient is set, so the check at the end can tell whether the refused text
    // replaced it.
    opz.ImpostaValoreOpz(QStringLiteral("EmailToTemp"), 12, QStringLiteral("prima@example.com"));
    FrmParPdfEmail f(p.ctx, p.msg, &opz);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Focus and full selection make the Ctrl+V paste replace the whole box, as a clerk's paste
    // would.
    f.TxtEmailToTemp()->setFocus();
    f.TxtEmailToTemp()->selectAll();
    QGuiApplication::clipboard()->setText(incollato);
    QTest::keyClick(f.TxtEmailToTemp(), Qt::Key_V, Qt::ControlModifier);
    f.Pulsante(QStringLiteral("ComPEOk"))->click();
    // A single message, not one per bad address.
    QCOMPARE(p.msg.testi.size(), 1);
    // startsWith: the third row's expected text stops before the quoted part.
    QVERIFY2(p.msg.testi[0].startsWith(messaggio), qPrintable(p.msg.testi[0]));
    QVERIFY(f.result() != QDialog::Accepted);
    // Refused: the panel stays open for the address to be corrected.
    QVERIFY(f.isVisible());
    // The record keeps the recipient it had.
    QCOMPARE(opz.ValoreOpz(QStringLiteral("EmailToTemp")).toString(), QStringLiteral("prima@example.com"));
}

// One row per database engine, as righeMotori fills them.
void TstFrmParPdfEmail::aiutoClienti_data() { righeMotori(); }

// The customers' address lookup, opened by F2, F3 or the help button, and what each choice puts in
// the box.
void TstFrmParPdfEmail::aiutoClienti()
{
    // Opens d on the engine of the current row.
    APRI_DB(d);
    clientiConEmail(d);
    Pannello p;
    p.ctx.dbAzienda = &d.db;
    p.ctx.connAzienda = d.conn;
    // Customisations are read from the fake menu, so inserting "Personal.<group>.<key>" entries
    // sets them.
    p.ctx.LeggiPersonal
        = [&p](const QString& g, const QString& k, const QString& pred) { return LeggiPersonal(p.menu, g, k, pred); };
    // Names the second address column, shown as "Amministrazione".
    p.menu.valori.insert(QStringLiteral("Personal.Clienti.§DescEmailAmm"), QStringLiteral("Amministrazione"));
    // Default address column 2: the second address column, which is grid column 3 after Conto and
    // Descrizione.
    p.menu.valori.insert(QStringLiteral("Personal.StAltro.§EmailPredef"), QStringLiteral("2"));
    OpzSta opz;
    FrmParPdfEmail f(p.ctx, p.msg, &opz);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    // F2 in "Indir. temporaneo": the customers with an address, the default column current.
    QStringList intestazioni, righe;
    // Stays -1 if the dialog never ran.
    int colonna = -1;
    // Registered before pressing F2, because the key press blocks in the dialog's exec() until the
    // action closes it.
    quandoAperta<DlgEmailClienti>([&](DlgEmailClienti* dlg) {
        QTableWidget* g = dlg->Griglia();
        // Collects every header, then every row as the Conto and Descrizione texts joined by a
        // space.
        for (int c = 0; c < g->columnCount(); ++c)
            intestazioni << g->horizontalHeaderItem(c)->text();
        for (int r = 0; r < g->rowCount(); ++r)
            righe << g->item(r, 0)->text() + QLatin1Char(' ') + g->item(r, 1)->text();
        colonna = g->currentColumn();
        salvaSchermata(dlg, QStringLiteral("DlgEmailClienti"));
        // Filtering on a name leaves one row; Return takes the current cell of that row.
        QTest::keyClicks(dlg->Filtro(), QStringLiteral("rossi"));
        QTest::keyClick(dlg->Filtro(), Qt::Key_Return);
    });
    f.TxtEmailToTemp()->setFocus();
    // F2 in the temporary-address box opens the lookup.
    QTest::keyClick(f.TxtEmailToTemp(), Qt::Key_F2);
    QVERIFY2(p.msg.testi.isEmpty(), qPrintable(p.msg.testi.join('\n')));
    // Two fixed columns, then four address columns; the second takes its name from the
    // customisation.
    QCOMPARE(intestazioni,
        (QStringList { QStringLiteral("Conto"), QStringLiteral("Descrizione"), QStringLiteral("Principale"),
            QStringLiteral("Amministrazione"), QStringLiteral("Commerciale"), QStringLiteral("Spedizioni") }));
    // Only Tipo 1 rows with at least one address, the Conto shown as group.ledger.account, such as
    // 14.5.1. The customer with no address and the Tipo 0 account are left out.
    QCOMPARE(righe,
        (QStringList { QStringLiteral("14.5.1 FERRAMENTA ROSSI S.R.L."), QStringLiteral("14.5.2 VERDI LAURA") }));
    // The default column from the customisation is the current one.
    QCOMPARE(colonna, 3);
    // The second address of the filtered row, from the default column.
    QCOMPARE(f.TxtEmailToTemp()->text(), QStringLiteral("amministrazione@rossi.example"));

    // The address of another column of the row; a customer without one in the default column
    // gives its first.
    quandoAperta<DlgEmailClienti>([](DlgEmailClienti* dlg) {
        QTableWidget* g = dlg->Griglia();
        // The dialog opens on the row of the address already in the box.
        QCOMPARE(g->currentRow(), 0); // on the address already in the box
        // Right in the search box moves its cursor only; the grid does not change column.
        QTest::keyClick(dlg->Filtro(), Qt::Key_Right); // the search box keeps its keys
        g->setFocus();
        // Two Right presses in the grid go from column 3 to column 5, the fourth address, and
        // Return takes it.
        QTest::keyClick(g, Qt::Key_Right);
        QTest::keyClick(g, Qt::Key_Right);
        QTest::keyClick(g, Qt::Key_Return);
    });
    QTest::keyClick(f.TxtEmailToTemp(), Qt::Key_F2);
    QCOMPARE(f.TxtEmailToTemp()->text(), QStringLiteral("magazzino@rossi.example"));
    // This customer's default column holds an empty string, so the lookup gives the row's first
    // address instead.
    quandoAperta<DlgEmailClienti>([](DlgEmailClienti* dlg) {
        QTest::keyClicks(dlg->Filtro(), QStringLiteral("verdi"));
        QTest::keyClick(dlg->Filtro(), Qt::Key_Return);
    });
    // The help button opens the same lookup as F2.
    f.findChild<QPushButton*>(QStringLiteral("ComAiutoEmail"))->click();
    QCOMPARE(f.TxtEmailToTemp()->text(), QStringLiteral("laura.verdi@example.org"));

    // A saved recipient box offers the same list; Esc leaves it as it was.
    auto* to2 = qobject_cast<QLineEdit*>(f.Campo(QStringLiteral("EmailTo2")));
    // Esc closes the lookup without a choice, so the recipient box keeps its text.
    quandoAperta<DlgEmailClienti>([](DlgEmailClienti* dlg) { QTest::keyClick(dlg->Filtro(), Qt::Key_Escape); });
    to2->setFocus();
    // F3 opens the lookup in a saved recipient box. The Esc action registered above is used up by
    // this dialog.
    QTest::keyClick(to2, Qt::Key_F3);
    QCOMPARE(to2->text(), QStringLiteral("amministrazione@example.com"));
    quandoAperta<DlgEmailClienti>([](DlgEmailClienti* dlg) {
        QTableWidget* g = dlg->Griglia();
        // Row 1 of the full list, column 2, the first address column. The double-click takes that
        // cell.
        const QRect zona = g->visualItemRect(g->item(1, 2));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, zona.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, zona.center());
    });
    QTest::keyClick(to2, Qt::Key_F2);
    QCOMPARE(to2->text(), QStringLiteral("laura.verdi@example.org"));
    // Shift+F2 is not the lookup key.
    QTest::keyClick(to2, Qt::Key_F2, Qt::ShiftModifier);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(p.msg.testi.isEmpty());
}

// The lookup on a database without address columns, and with no database at all: a message each
// time, the box untouched.
void TstFrmParPdfEmail::aiutoSenzaColonne()
{
    // A company database of before the e-mail columns.
    TempDir dir;
    // A fresh SQLite file whose PianoConti lacks the Email columns.
    Database db;
    const QString conn = db.CreaDatabase(dir.path(QStringLiteral("vecchia.db")));
    db.Esegui(conn,
        QStringLiteral("CREATE TABLE PianoConti (Tipo INTEGER, Gruppo INTEGER, Mastro INTEGER, Conto INTEGER, "
                       "Descrizione TEXT)"),
        64);
    Pannello p;
    p.ctx.dbAzienda = &db;
    p.ctx.connAzienda = conn;
    OpzSta opz;
    FrmParPdfEmail f(p.ctx, p.msg, &opz);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // A value in the box, to check that the failed lookup leaves it.
    f.TxtEmailToTemp()->setText(QStringLiteral("resta@example.com"));
    f.TxtEmailToTemp()->setFocus();
    QTest::keyClick(f.TxtEmailToTemp(), Qt::Key_F2);
    // One message, about the unreadable Email columns.
    QCOMPARE(p.msg.testi.size(), 1);
    QVERIFY2(p.msg.testi[0].startsWith(QStringLiteral("Indirizzi email dei clienti non leggibili (colonne Email")),
        qPrintable(p.msg.testi[0]));
    QCOMPARE(f.TxtEmailToTemp()->text(), QStringLiteral("resta@example.com"));
    // And without a company database at all.
    p.msg.testi.clear();
    // No company database: a different message, and nothing else happens.
    p.ctx.dbAzienda = nullptr;
    QTest::keyClick(f.TxtEmailToTemp(), Qt::Key_F2);
    QCOMPARE(p.msg.testi,
        QStringList {
            QStringLiteral("Database dell'azienda non disponibile: indirizzi email dei clienti non consultabili") });
}

// From the destination dialog to the panel, then the lookup, then the job's recipient.
void TstFrmParPdfEmail::dallaSceltaStampa()
{
    // The road of the clerk: destination dialog, "Par ini Pdf/Email", the customer's address,
    // OK; the job then mails the PDF to that customer.
    DbProva d;
    QString motivo;
    // apri opens a SQLite database and puts the reason in motivo when it fails.
    QVERIFY(d.apri(QStringLiteral("sqlite"), motivo));
    clientiConEmail(d);
    Pannello p;
    FileIni file;
    // The terminal's file has section EFFRB with StaVid=0, the printer destination.
    file.terminale = d.dir.scrivi(QStringLiteral("telvar.ini"), "[EFFRB]\nStaVid=0\n");
    p.ctx.chiaveProgramma = QStringLiteral("EFF");
    // Links the context to the initialisation file and the fake menu, so options and parameters
    // are read from them.
    CollegaIni(p.ctx, file, &p.menu);
    p.ctx.messaggi = &p.msg;
    p.ctx.dbAzienda = &d.db;
    p.ctx.connAzienda = d.conn;
    OpzSta opz;
    // Loads the RB options of program EFF from the file just written.
    OpzioniStampa::IniOpzSta(p.ctx, opz, QStringLiteral("RB"));
    // The automatic PDF and sending by e-mail are switched on before the dialog opens.
    opz.ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12, true);
    opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, true);
    FrmSceltaStam dlg(p.ctx, file, opz);
    // VisDecodOk must succeed before the dialog is shown.
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    bool visto = false;
    // Nested waits: the outer action runs once the panel is up and registers the lookup's action
    // before clicking the help button. That click blocks in the lookup's exec().
    quandoAperta<FrmParPdfEmail>([&visto](FrmParPdfEmail* f) {
        quandoAperta<DlgEmailClienti>([](DlgEmailClienti* a) {
            // The filter matches the account code, and Return takes the address of that row.
            QTest::keyClicks(a->Filtro(), QStringLiteral("14.5.1"));
            QTest::keyClick(a->Filtro(), Qt::Key_Return);
        });
        f->findChild<QPushButton*>(QStringLiteral("ComAiutoEmail"))->click();
        // The result is stored instead of checked with QVERIFY, which would only return from the
        // lambda; it is verified after the click returns.
        visto = f->TxtEmailToTemp()->text() == QLatin1String("info@rossi.example");
        salvaSchermata(f, QStringLiteral("FrmParPdfEmail-temporaneo"));
        f->Pulsante(QStringLiteral("ComPEOk"))->click();
    });
    // Blocks until the panel's OK is clicked in the action above.
    dlg.Stampante->ComParIniPE->click();
    QVERIFY(visto);
    QVERIFY2(p.msg.testi.isEmpty(), qPrintable(p.msg.testi.join('\n')));
    // The chosen address lands in this print's options.
    QCOMPARE(opz.ValoreOpz(QStringLiteral("EmailToTemp")).toString(), QStringLiteral("info@rossi.example"));
    QVERIFY(PdfEmail::PreparaEmail(p.ctx, opz));
    // The job's recipient is the customer's address.
    QCOMPARE(opz.ValoreOpz(QStringLiteral("EmailDestinatario")).toString(), QStringLiteral("info@rossi.example"));
    // Not among the options a "Salva opzioni stampa" writes.
    for (const auto& [chiave, forma] : OpzioniStampa::FormeSalvate(p.ctx, opz))
        QVERIFY2(!(forma && forma->contains(QStringLiteral("rossi"))), qPrintable(chiave));
}

QTEST_MAIN(TstFrmParPdfEmail)
#include "tst_frmparpdfemail.moc"
