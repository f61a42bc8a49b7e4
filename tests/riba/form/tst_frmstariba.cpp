/*
 * Drives the RiBa/RID bank-file form through Qt Test the way a clerk would, then checks what it
 * left behind. Banco builds a SQLite company database holding batch 7, writes an ini that points
 * at a bank folder, fills the menu and start-up state, and then loads and shows the form.
 * Risponditore watches for modal windows and answers each new one with the next queued caption,
 * recording its text and title. For this reason a test queues its answers before the click that
 * opens the dialogs. Each test slot then checks the form's fields, the written file, the PagTipi
 * and Scadenze counters, the ini and the print jobs; some also run the command-line tool to
 * compare its messages with the form's.
 */
#include "Avvio.h"
#include "Database.h"
#include "DatiDitta.h"
#include "ErroreTelvar.h"
#include "FinestreStampa.h"
#include "FixtureRiBa.h"
#include "FrameStampante.h"
#include "FrmSceltaStam.h"
#include "FrmStaRiBa.h"
#include "FrmVStampa.h"
#include "GrigliaStampanti.h"
#include "IniFile.h"
#include "MenuLink.h"
#include "OpzSta.h"
#include "PannelloSalva.h"
#include "Processo.h"
#include "SchemaSdd.h"
#include "Screenshot.h"
#include "StRiBa.h"
#include "StampaAttiva.h"
#include "UscitaStampante.h"
#include "frmStampaInCorso.h"
#include "messaggi/MessaggiQt.h"

#include "MenuProva.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

// Answers the modal windows the form opens (messages, questions, the file dialog), in order,
// and remembers their texts.
class Risponditore : public QObject {
public:
    // Caption of the button to press; for the file dialog a path to choose, or "" to cancel.
    QStringList risposte;
    // Text of each window answered, in the order answered; a file dialog is recorded as "[file]"
    // and any other non-message window as its visible labels and plain-text boxes joined by
    // newlines.
    QStringList testi;
    // Window title of each window answered, kept in step with testi so index i of both describes
    // the same dialog.
    QStringList titoli;

    // The timer starts at once but fires only while an event loop runs, and that includes the
    // nested loop of a modal dialog's exec(). This is how answers reach dialogs opened from inside
    // a blocking mouseClick.
    Risponditore()
    {
        // Polls every 20 ms; Banco's constructor waits the same 20 ms after show so that messages
        // raised on load are caught.
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { rispondi(); });
        m_timer.start();
    }

private:
    // Handles each modal window once. An empty answer, which is also what is used once risposte
    // runs out, presses the only button of a one-button window, cancels a file dialog, and closes
    // any other window.
    void rispondi()
    {
        QWidget* w = QApplication::activeModalWidget();
        // Skips the same window seen last time, because a queued click may still be pending on it.
        // Progress dialogs are left to the tests' own timers, which watch or cancel them.
        if (!w || w == m_ultimo || !w->isVisible() || qobject_cast<QProgressDialog*>(w))
            return;
        // m_ultimo is a QPointer, so once the last window is destroyed it becomes null and a new
        // window at the same address is still answered.
        m_ultimo = w;
        titoli << w->windowTitle();
        // Answers are consumed in order: with risposte = {"Si", "&Ok"} the first window gets "Si"
        // and the second gets "&Ok".
        const QString risposta = risposte.isEmpty() ? QString() : risposte.takeFirst();
        if (auto* dlg = qobject_cast<QFileDialog*>(w)) {
            testi << QStringLiteral("[file]");
            if (risposta.isEmpty()) {
                dlg->reject();
            } else {
                // Typed in the name box, as an operator would (selectFile changes folder later).
                if (auto* nome = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    nome->setText(risposta);
                else
                    dlg->selectFile(risposta);
                // Accept is queued, so it runs on a later pass of the dialog's own event loop
                // after this slot has returned, once the typed name is in place.
                QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
            }
            return;
        }
        // A message box contributes only its main text; other windows are read through their
        // visible labels and text boxes, because their text is spread over several widgets.
        if (auto* box = qobject_cast<QMessageBox*>(w))
            testi << box->text();
        else {
            QStringList t;
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty())
                    t << l->text();
            for (QPlainTextEdit* e : w->findChildren<QPlainTextEdit*>())
                if (e->isVisible())
                    t << e->toPlainText();
            testi << t.join(QLatin1Char('\n'));
        }
        // Captions are compared with the '&' mnemonic markers stripped. For example the answer
        // "&Ok" and a button shown as "Ok" both reduce to "Ok" and match.
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (QString(b->text()).remove(QLatin1Char('&')) == QString(risposta).remove(QLatin1Char('&'))
                || (risposta.isEmpty() && w->findChildren<QAbstractButton*>().size() == 1)) {
                // The click is queued so that the dialog closes from its own event loop rather
                // than from inside this timer callback.
                QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
                return;
            }
        }
        // No button matched, so the window is closed instead, leaving the form to carry on from
        // its close path.
        QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
    }

    // Owned by the object, so polling stops when a Banco is destroyed.
    QTimer m_timer;
    // Last window answered, used by the guard above.
    QPointer<QWidget> m_ultimo;
};

// Receivables of different due dates, each its own receipt.
static void f_dataScadenza(ScadenzaProva& s, int i)
{
    // Receivable i falls due i days after 1 April 2026 and is worth 10 + i; for example i = 4
    // gives 2026-04-05 and 14.
    s.dataScad = QDate(2026, 4, 1).addDays(i).toString(Qt::ISODate);
    s.importo = 10 + i;
}

// One form on a company database with batch 7 of 01/03/2026 (three receivables, two banks).
struct Banco {
    // Members are built in declaration order: f needs p, msg reaches menu through its lambda, and
    // avvio needs msg. They are destroyed in reverse order, after the destructor has deleted the
    // form.
    DbProva p;
    // Test data on p's database: base(41) and scadenza() below fill the batch the form works on.
    FixtureRiBa f { p };
    // The application's own database object, opened on the same file as p and handed to the form
    // through the start-up state.
    std::shared_ptr<Database> db = std::make_shared<Database>();
    MenuProva menu;
    // The lambda returns the address of this Banco's menu, which stays valid for the whole life of
    // msg.
    MessaggiQt msg { [this] { return &menu; } };
    // Start-up state shared with the form; tests also read osFileIni from it afterwards.
    Avvio avvio { msg };
    // Declared before the form is created, so its timer is already polling when Carica or the
    // first show raises a message.
    Risponditore risp;
    // A QPointer, so it turns null when the form deletes itself on close; the closing tests rely
    // on this by checking !b.form.
    QPointer<FrmStaRiBa> form;
    // The bank-file folder written into the default ini as DirRiBa; expected file names are built
    // on it.
    QString cartella;

    QStringList caricamento; // messages shown while loading

    // parametri becomes the form's launch string, for example "/F:FrmStaRiBa /J:Rid". A non-empty
    // ini replaces the default ini text. menuGuasto sets menu.guasto before loading, and ditta
    // becomes the company data in the start-up state.
    explicit Banco(const QString& parametri = {}, const QString& ini = {}, bool menuGuasto = false,
        std::shared_ptr<DatiDitta> ditta = {})
    {
        QString m;
        // Throws with the database's message if SQLite cannot be opened, so a test cannot go on
        // against a missing database.
        if (!p.apri(QStringLiteral("sqlite"), m))
            throw std::runtime_error(m.toStdString());
        // Sets the RB payment type's ProgrEffetti counter to 41. Tests expect 41 after a refused,
        // stopped or listing-only run, and 44 after three receipts.
        f.base(41);
        // Three receivables in the batch, NumProg 1 to 3, worth 100, 200 and 300.
        for (int i = 1; i <= 3; ++i) {
            ScadenzaProva s;
            s.numProg = i;
            s.importo = 100.0 * i;
            f.scadenza(s);
        }
        // Opens the same database file through the application's Database; the connection name it
        // returns goes into the start-up state.
        const QString conn = db->ApriDatabase(p.dir.path(QStringLiteral("azienda.db")), 0, false, false);
        cartella = p.dir.path(QStringLiteral("banca"));
        QDir().mkpath(cartella);
        // The default ini holds only [Base] DirRiBa with CRLF line ends; a test's own text
        // replaces it entirely.
        const QString fileIni = p.dir.scrivi(QStringLiteral("telvar.ini"),
            (ini.isEmpty() ? QStringLiteral("[Base]\r\nDirRiBa=") + cartella + "\r\n" : ini).toUtf8());
        // The work date becomes the default creation date shown in Txt(10) as 15/03/2026 unless
        // DatiDitta supplies another one.
        menu.dataLavoro = QDate(2026, 3, 15);
        // Company id "01" is the prefix of every bank file name, as in 01R0007.SEQ.
        menu.valori.insert(QStringLiteral("idazienda"), QStringLiteral("01"));
        // Used in the window title, for example " Preparazione file RiBa - Telvar Demo Spa".
        menu.valori.insert(QStringLiteral("DescAzie"), QStringLiteral("Telvar Demo Spa"));
        // All state is filled in before the form is constructed, because the form is built from
        // avvio.
        StatoAvvio& st = avvio.Stato();
        st.ogMenu = &menu;
        st.ogDatabase = db;
        st.osConnessione = conn;
        st.osFileIni = fileIni;
        st.ditta = std::move(ditta);
        // Set before Carica so that loading meets the broken menu; caricamentoFallito then expects
        // oiLoadOk -1.
        menu.guasto = menuGuasto;
        form = new FrmStaRiBa(avvio);
        form->osParam = parametri;
        // Loading happens before show; oiLoadOk reports the outcome and any load messages end up
        // in caricamento.
        form->Carica();
        form->show();
        // Without a print server the form says so once it is on screen: not what most tests look at.
        QTest::qWait(20);
        // Activated so that keyboard events from QTest and focus changes reach the form.
        QApplication::setActiveWindow(form);
        // Messages from loading are kept apart and both lists are cleared, so each test's testi
        // and titoli hold only the dialogs its own steps raised.
        caricamento = risp.testi;
        risp.testi.clear();
        risp.titoli.clear();
    }
    ~Banco()
    {
        // The form may already be gone, having deleted itself on close.
        if (form) {
            // Delete-on-close is switched off before the form is deleted directly here.
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            delete form;
        }
    }

    // Runs a query through the fixture; the queries in the tests name their single column v.
    QVariant valore(const QString& sql) { return f.valore(sql); }

    // Types into a field as the clerk does and leaves it with Tab.
    void digita(int indice, const QString& testo)
    {
        QLineEdit* t = form->Txt(indice);
        t->setFocus(Qt::MouseFocusReason);
        // Select-all and Delete empty the field first, so typing "" leaves it blank and the form
        // runs its check on an empty value.
        t->selectAll();
        QTest::keyClick(t, Qt::Key_Delete);
        QTest::keyClicks(t, testo);
        // Tab is what makes the form check or look up the value, as it does when a clerk leaves
        // the field.
        QTest::keyClick(t, Qt::Key_Tab);
        // Delivers the events posted by leaving the field before the caller checks the result.
        QCoreApplication::processEvents();
    }
};

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TstFrmStaRiBa : public QObject {
    Q_OBJECT
private slots:
    void percorsoLungoNelloStessoSpazio();
    void caricamentoNeiDueModi_data();
    void caricamentoNeiDueModi();
    void impostazioniDallaDitta();
    void directoryDaDriveDb();
    void ricercaDistinta_data();
    void ricercaDistinta();
    void invioComeUnImpiegato();
    void controlliDeiCampi_data();
    void controlliDeiCampi();
    void stessiControlliDellaRigaDiComando_data();
    void stessiControlliDellaRigaDiComando();
    void elaborazioneCompleta_data();
    void elaborazioneCompleta();
    void fileSdd();
    void esitiPrecedentiDimenticati();
    void avanzamentoDuranteUnaDistintaLunga();
    void interrompiDuranteLoScarico();
    void soloStampaTracciato();
    void pdfDelTracciatoSoloSuo();
    void confermaNegata();
    void distintaSparitaPrimaDellElaborazione();
    void tipoPagamentoSenzaProgressivo();
    void erroreDatabaseNellaRicerca_data();
    void erroreDatabaseNellaRicerca();
    void stampaGiaInCorso();
    void caricamentoFallito();
    void cambiaNomeFile();
    void chiusuraRifiutataDuranteLaStampa();
    void chiusuraERitornoAlMenu();
    void destinazioneScelta();
};

// A long folder in the outcome line takes the window's width: the frames keep their room.
void TstFrmStaRiBa::percorsoLungoNelloStessoSpazio()
{
    // A folder deep enough that its full path is wider than the form's usual outcome line.
    TempDir t;
    const QString cartella = t.path(QStringLiteral("Amministrazione/Banche/Presentazioni-2026"));
    QDir().mkpath(cartella);
    // The deep folder is set as DirRiBa, so the outcome line names it in full after the run.
    Banco b({}, QStringLiteral("[Base]\r\nDirRiBa=") + cartella + QStringLiteral("\r\n"));
    // Width before the run, to show that a long outcome does not widen the window.
    const int larghezza = b.form->width();
    b.digita(20, QStringLiteral("7"));
    // Answer to the confirmation question the run asks before writing.
    b.risp.risposte << QStringLiteral("Si");
    // The checks straight after the click rely on the whole run, including its dialogs, finishing
    // inside the click.
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    QVERIFY2(b.form->LabEsito->text().contains(cartella), qPrintable(b.form->LabEsito->text()));
    // Lets a pending layout change apply before the widths are compared.
    QCoreApplication::processEvents();
    QCOMPARE(b.form->width(), larghezza);
    QVERIFY2(b.form->Frame1->width() >= b.form->Frame1->minimumSizeHint().width(),
        qPrintable(QString::number(b.form->Frame1->width())));
    // The outcome whole, on as many lines as it needs.
    QLabel* esito = b.form->LabEsito;
    // The label is at least as wide as the folder's text, and the check after it shows the label
    // is tall enough for every wrapped line.
    QVERIFY(esito->width() >= esito->fontMetrics().horizontalAdvance(cartella));
    QVERIFY(esito->height() >= esito->heightForWidth(esito->width()));
    salvaSchermata(b.form, QStringLiteral("FrmStaRiBa-esito-lungo"));
}

void TstFrmStaRiBa::caricamentoNeiDueModi_data()
{
    // Rows give the launch string, whether RID is expected, and a screenshot name, where an empty
    // name takes no screenshot.
    QTest::addColumn<QString>("parametri");
    QTest::addColumn<bool>("rid");
    QTest::addColumn<QString>("schermata");
    QTest::newRow("riba") << "/F:FrmStaRiBa" << false << "FrmStaRiBa-RiBa";
    QTest::newRow("rid") << "/F:FrmStaRiBa /J:Rid" << true << "FrmStaRiBa-RID";
    // Only "Rid" selects RID: "/J:RID" loads the RiBa form.
    QTest::newRow("RID maiuscolo resta riba") << "/F:FrmStaRiBa /J:RID" << false << "";
}

void TstFrmStaRiBa::caricamentoNeiDueModi()
{
    QFETCH(QString, parametri);
    QFETCH(bool, rid);
    QFETCH(QString, schermata);
    Banco b(parametri);
    FrmStaRiBa* f = b.form;
    // 1 means the load succeeded; caricamentoFallito expects -1.
    QCOMPARE(f->oiLoadOk, 1);
    QCOMPARE(f->windowTitle(),
        (rid ? QStringLiteral(" Preparazione file RID") : QStringLiteral(" Preparazione file RiBa"))
            + QStringLiteral(" - Telvar Demo Spa"));
    // File type "1" is RiBa and "2" is RID.
    QCOMPARE(f->TipoFile(), rid ? QStringLiteral("2") : QStringLiteral("1"));
    // The SEPA box, field 30 and its label show only in RID mode.
    QCOMPARE(f->CheSepa->isVisible(), rid);
    QCOMPARE(f->Txt(30)->isVisible(), rid);
    QCOMPARE(f->Lab(30)->isVisible(), rid);
    // By default only Che(1), the bank file, is ticked; Che(0), the listing, is not.
    QVERIFY(f->Che(1)->isChecked());
    QVERIFY(!f->Che(0)->isChecked());
    QVERIFY(!f->Che(2)->isChecked());
    // Creation date taken from the menu's work date.
    QCOMPARE(f->Txt(10)->text(), QStringLiteral("15/03/2026"));
    // Without [Riba] Estensione in the ini the extension is SEQ, and the folder is DirRiBa.
    QCOMPARE(f->Estensione(), QStringLiteral("SEQ"));
    QCOMPARE(f->DirectoryFile(), b.cartella);
    QCOMPARE(f->property("HelpContextID").toInt(), 40800);
    QVERIFY(f->labStaAttuale->text().startsWith(QStringLiteral("Stampante attuale:")));
    // The queue the jobs go to: the test print server's default.
    if (!qEnvironmentVariable("TELVAR_CUPS_CAPTURE").isEmpty())
        QCOMPARE(f->labStaAttuale->text(), QStringLiteral("Stampante attuale: cattura"));

    // Once batch 7 is found the name is built as folder + "/" + "01" + R or D + batch in four
    // digits + "." + extension, giving 01R0007.SEQ or 01D0007.SEQ.
    b.digita(20, QStringLiteral("7"));
    QCOMPARE(
        f->LabFileName->text(), b.cartella + (rid ? QStringLiteral("/01D0007.SEQ") : QStringLiteral("/01R0007.SEQ")));
    if (!schermata.isEmpty())
        salvaSchermata(f, schermata);
    // Nothing is cut off: every control gets at least the room it asks for.
    for (QWidget* w : f->findChildren<QWidget*>())
        if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                qPrintable(w->objectName() + QLatin1Char(' ') + w->property("text").toString()));
}

void TstFrmStaRiBa::impostazioniDallaDitta()
{
    // The company defaults of the start-up win over the menu values read directly.
    auto ditta = std::make_shared<DatiDitta>();
    // Company data given at start-up wins over the menu: 20/04/2026 is used instead of 15/03/2026,
    // and its description goes into the title.
    ditta->otDataLavoro = QDate(2026, 4, 20);
    ditta->osDescAzie = QStringLiteral("Officine Demo");
    // The no-focus colour becomes the base colour of the batch field; all three bytes are equal,
    // so the check does not depend on their order.
    ditta->olColNoFocus = 0x00E0E0E0;
    Banco b(QString(), QString(), false, ditta);
    QCOMPARE(b.form->windowTitle(), QStringLiteral(" Preparazione file RiBa - Officine Demo"));
    QCOMPARE(b.form->Txt(10)->text(), QStringLiteral("20/04/2026"));
    QCOMPARE(b.form->Txt(20)->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
}

void TstFrmStaRiBa::directoryDaDriveDb()
{
    TempDir t;
    // With no DirRiBa the folder is DriveDB joined to DirDB, and [Riba] Estensione replaces SEQ
    // with its case kept.
    Banco b(QString(),
        QStringLiteral("[Base]\r\nDriveDB=") + t.path()
            + QStringLiteral("\r\nDirDB=dati\r\n[Riba]\r\nEstensione=txt\r\n"));
    QCOMPARE(b.form->DirectoryFile(), t.path() + QStringLiteral("/dati"));
    QCOMPARE(b.form->Estensione(), QStringLiteral("txt"));
    b.digita(20, QStringLiteral("7"));
    QCOMPARE(b.form->LabFileName->text(), t.path() + QStringLiteral("/dati/01R0007.txt"));

    // A folder relative to the working folder: the name is shown whole.
    Banco r(QString(), QStringLiteral("[Base]\r\nDirRiBa=banca-rel/\r\n"));
    r.digita(20, QStringLiteral("7"));
    QCOMPARE(r.form->LabFileName->text(), QDir::current().absoluteFilePath(QStringLiteral("banca-rel/01R0007.SEQ")));
}

void TstFrmStaRiBa::ricercaDistinta_data()
{
    // Rows give the typed text, the expected message (empty when there is none), and the
    // presentation date shown when the batch is found.
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QString>("dataPres");
    QTest::newRow("trovata") << "7"
                             << ""
                             << "01/03/2026";
    QTest::newRow("zero") << "0"
                          << "Obbligatorio indicare il nr. di distinta"
                          << "";
    QTest::newRow("vuota") << ""
                           << "Obbligatorio indicare il nr. di distinta"
                           << "";
    // The field refuses letters, so it stays empty and the empty-field message is shown.
    QTest::newRow("lettere non entrano") << "abc"
                                         << "Obbligatorio indicare il nr. di distinta"
                                         << "";
    // A well-formed batch with no receivables behind it.
    QTest::newRow("inesistente") << "77"
                                 << "Distinta inesistente"
                                 << "";
}

void TstFrmStaRiBa::ricercaDistinta()
{
    QFETCH(QString, digitato);
    QFETCH(QString, messaggio);
    QFETCH(QString, dataPres);
    Banco b;
    // One "&Ok" for a possible message; the "trovata" row raises none and leaves it unused.
    b.risp.risposte << QStringLiteral("&Ok");
    b.digita(20, digitato);
    // QTRY because the message can be answered after digita returns, on a later tick of the
    // polling timer.
    QTRY_COMPARE(b.risp.testi, messaggio.isEmpty() ? QStringList() : QStringList { messaggio });
    if (!messaggio.isEmpty())
        QCOMPARE(b.risp.titoli, QStringList { QStringLiteral("Ricevute Bancarie") });
    QCOMPARE(b.form->LabDataPresentazione->text(), dataPres);
    const QColor sfondo = b.form->Txt(20)->palette().color(QPalette::Base);
    // The batch field turns red exactly when a message was shown, and a file name is shown only
    // for a batch that was found.
    QCOMPARE(sfondo == QColor(255, 0, 0), !messaggio.isEmpty());
    QCOMPARE(b.form->LabFileName->text().isEmpty(), !messaggio.isEmpty());
}

void TstFrmStaRiBa::invioComeUnImpiegato()
{
    // Date typed short and Enter, batch and Enter: the date is completed, the batch looked up.
    Banco b;
    QLineEdit* data = b.form->Txt(10);
    data->setFocus(Qt::MouseFocusReason);
    data->selectAll();
    // Six digits typed: the form completes them to 01/04/2026 when Return is pressed.
    QTest::keyClicks(data, QStringLiteral("010426"));
    QTest::keyClick(data, Qt::Key_Return);
    // Return moves on to the batch field as Tab would.
    QVERIFY(b.form->Txt(20)->hasFocus());
    QCOMPARE(data->text(), QStringLiteral("01/04/2026"));
    QTest::keyClicks(b.form->Txt(20), QStringLiteral("7"));
    // Keypad Enter does the same as Return: it confirms the batch and starts the lookup.
    QTest::keyClick(b.form->Txt(20), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(b.form->LabDataPresentazione->text(), QStringLiteral("01/03/2026"));
    QCOMPARE(b.form->LabFileName->text(), b.cartella + QStringLiteral("/01R0007.SEQ"));
    // The whole keyboard path raises no dialog.
    QVERIFY(b.risp.testi.isEmpty());
}

void TstFrmStaRiBa::controlliDeiCampi_data()
{
    // Rows give the date, the batch, the file and listing boxes, and the one message the run is
    // expected to give.
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("tracciato");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("data vuota") << ""
                                << "7" << true << false << "Si prega di inserire la data di creazione del dischetto";
    // "310226" would be 31/02/2026, which is not a real date.
    QTest::newRow("data sbagliata") << "310226"
                                    << "7" << true << false
                                    << "Si prega di inserire la data di creazione del dischetto";
    // Neither the file nor the listing is chosen.
    QTest::newRow("nessun tipo") << "150326"
                                 << "7" << false << false
                                 << "Si prega di indicare il tipo di elaborazione da effettuare";
}

void TstFrmStaRiBa::controlliDeiCampi()
{
    QFETCH(QString, data);
    QFETCH(QString, numero);
    QFETCH(bool, file);
    QFETCH(bool, tracciato);
    QFETCH(QString, messaggio);
    Banco b;
    // The batch is entered first and found, so the only failure left is the date or the missing
    // kind of run.
    b.digita(20, numero);
    b.digita(10, data);
    b.form->Che(1)->setChecked(file);
    b.form->Che(0)->setChecked(tracciato);
    b.risp.risposte << QStringLiteral("&Ok");
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    QTRY_COMPARE(b.risp.testi, QStringList { messaggio });
    QCOMPARE(b.risp.titoli, QStringList { QStringLiteral("Ricevute Bancarie") });
    // A refused run writes nothing into the bank folder.
    QVERIFY(QDir(b.cartella).isEmpty());
}

void TstFrmStaRiBa::stessiControlliDellaRigaDiComando_data()
{
    // What the clerk types and what a script gives: the same check, the same message; the command
    // line names its option after it.
    QTest::addColumn<QString>("data");
    // Dates are written as dd/MM/yyyy because both the form field and --created take that form.
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QString>("opzione");
    QTest::newRow("data impossibile") << "31/02/2026"
                                      << "7"
                                      << "Si prega di inserire la data di creazione del dischetto"
                                      << " (--created GG/MM/AAAA): 31/02/2026";
    QTest::newRow("data vuota") << ""
                                << "7"
                                << "Si prega di inserire la data di creazione del dischetto"
                                << " (--created GG/MM/AAAA): ";
    // Batch 0 and an empty batch give the same message on the form and on the command line.
    QTest::newRow("numero zero") << "15/03/2026"
                                 << "0"
                                 << "Si prega di inserire il numero della distinta da elaborare"
                                 << " (--batch N)";
    QTest::newRow("numero vuoto") << "15/03/2026"
                                  << ""
                                  << "Si prega di inserire il numero della distinta da elaborare"
                                  << " (--batch N)";
}

void TstFrmStaRiBa::stessiControlliDellaRigaDiComando()
{
    QFETCH(QString, data);
    QFETCH(QString, numero);
    QFETCH(QString, messaggio);
    QFETCH(QString, opzione);
    Banco b;
    // Two "&Ok" answers for any messages raised while typing, since a zero or empty batch already
    // complains when its field is left.
    b.risp.risposte << QStringLiteral("&Ok") << QStringLiteral("&Ok");
    b.digita(20, numero);
    b.digita(10, data);
    b.form->Che(1)->setChecked(true);
    b.form->Che(0)->setChecked(false);
    // Messages from typing are dropped and the answers reset, so only the run's own message is
    // compared.
    b.risp.testi.clear();
    b.risp.risposte = QStringList { QStringLiteral("&Ok") };
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    QTRY_COMPARE(b.risp.testi, QStringList { messaggio });
    QVERIFY(QDir(b.cartella).isEmpty());
    // A fresh folder with no database in it: the tool has to refuse before touching it.
    TempDir dir;
    for (const QString& comando : { QStringLiteral("export"), QStringLiteral("listing") }) {
        // Runs the command-line tool with the same batch and date for both the export and the
        // listing command, from inside the empty folder.
        const Esito e = esegui(QStringLiteral(TELVAR_CBI),
            { QStringLiteral("--db"), dir.path(QStringLiteral("nessuno.db")), comando, QStringLiteral("--batch"),
                numero, QStringLiteral("--created"), data },
            dir.path());
        // Exit code 2, nothing on standard output, and on standard error "telvar-cbi <command>:
        // <message><option>", for example "telvar-cbi export: Si prega di inserire il numero della
        // distinta da elaborare (--batch N)".
        QCOMPARE(e.codice, 2);
        QCOMPARE(e.err, QStringLiteral("telvar-cbi %1: %2%3\n").arg(comando, messaggio, opzione));
        QVERIFY(e.out.isEmpty());
    }
    // Nothing was written, not even the database named.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TstFrmStaRiBa::elaborazioneCompleta_data()
{
    // Rows give the launch string, the SEPA box, the expected file name and the bytes the file
    // must start with; SEPA changes neither the name nor the start.
    QTest::addColumn<QString>("parametri");
    QTest::addColumn<bool>("sepa");
    QTest::addColumn<QString>("nomeFile");
    QTest::addColumn<QString>("testa");
    QTest::newRow("riba") << "" << false << "01R0007.SEQ"
                          << " IB";
    QTest::newRow("rid") << "/J:Rid" << false << "01D0007.SEQ"
                         << " IR";
    QTest::newRow("rid sepa") << "/J:Rid" << true << "01D0007.SEQ"
                              << " IR";
}

void TstFrmStaRiBa::elaborazioneCompleta()
{
    QFETCH(QString, parametri);
    QFETCH(bool, sepa);
    QFETCH(QString, nomeFile);
    QFETCH(QString, testa);
    Banco b(parametri);
    // "160326" is completed to 16/03/2026, which becomes the receipts' date.
    b.digita(10, QStringLiteral("160326"));
    QCOMPARE(b.form->Txt(10)->text(), QStringLiteral("16/03/2026"));
    b.digita(20, QStringLiteral("7"));
    if (sepa)
        b.form->CheSepa->setChecked(true);
    const QString percorso = b.cartella + QLatin1Char('/') + nomeFile;
    QCOMPARE(b.form->LabFileName->text(), percorso);

    // Answer to the confirmation question; the checks below assume the run finished within the
    // click.
    b.risp.risposte << QStringLiteral("Si");
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    // The first dialog answered is the confirmation, under the RiBa/RID title.
    QVERIFY(b.risp.testi.value(0).contains(QStringLiteral("Confermi la creazione del file ASCII ?")));
    QCOMPARE(b.risp.titoli.value(0), QStringLiteral("Ricevute Bancarie / RID"));

    QFile file(percorso);
    // If the file is missing, the failure prints the dialogs' texts to show why.
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(b.risp.testi.join(QLatin1Char('|'))));
    const QByteArray dati = file.readAll();
    QVERIFY(dati.startsWith(testa.toLatin1()));
    QVERIFY(dati.endsWith("\r\n"));
    // The file is a whole number of 122-byte records, each ending in CRLF.
    QCOMPARE(dati.size() % 122, 0);
    QVERIFY(b.form->LabEsito->text().contains(percorso));

    // Three single receipts numbered from the payment type's counter 41.
    QCOMPARE(b.valore(QStringLiteral("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = 'RB'")).toInt(), 44);
    QCOMPARE(b.valore(QStringLiteral("SELECT NumEffetto AS v FROM Scadenze WHERE NumProg = 1")).toInt(), 42);
    QCOMPARE(b.valore(QStringLiteral("SELECT NumEffetto AS v FROM Scadenze WHERE NumProg = 3")).toInt(), 44);
    QVERIFY(b.valore(QStringLiteral("SELECT DataEffetto AS v FROM Scadenze WHERE NumProg = 3"))
                .toString()
                .startsWith(QStringLiteral("2026-03-16")));
    // The StRiBa object that did the run stays on the form, so its settings can be read
    // afterwards.
    StRiBa* w = b.form->Worker();
    QVERIFY(w);
    // obSepa follows the SEPA box, and otDataDist is the batch's date, 01/03/2026, not the
    // creation date.
    QCOMPARE(w->obSepa, sepa);
    QCOMPARE(w->otDataDist, QDate(2026, 3, 1));
    QCOMPARE(w->oiScriviImpoEuro, 0);
    QCOMPARE(w->oiFile, 0);
}

// RID mode offers the SEPA Direct Debit XML: its own extension, the B2B choice, a valid file.
void TstFrmStaRiBa::fileSdd()
{
    Banco b(QStringLiteral("/F:FrmStaRiBa /J:Rid"));
    // Adds what the SDD file needs to the fixture.
    b.f.sdd();
    // The file goes out in the B2B scheme below: the mandates are B2B ones.
    b.f.esegui(QStringLiteral("UPDATE Mandati SET Schema = 'B2B'"));
    FrmStaRiBa* f = b.form;
    // RID mode starts on the fixed-width kind; B2B is hidden until the XML kind is chosen.
    QVERIFY(f->ComTipoRid->isVisible());
    QCOMPARE(f->ComTipoRid->currentText(), QStringLiteral("RID a lunghezza fissa"));
    QCOMPARE(f->ComTipoRid->itemText(1), QStringLiteral("SEPA SDD XML (CBI)"));
    QVERIFY(!f->CheB2b->isVisible());
    b.digita(10, QStringLiteral("160326"));
    b.digita(20, QStringLiteral("7"));
    QCOMPARE(f->LabFileName->text(), b.cartella + QStringLiteral("/01D0007.SEQ"));

    // Choosing the XML kind renames the file with a lower-case xml extension, shows B2B, and
    // disables SEPA and field 30.
    f->ComTipoRid->setCurrentIndex(1);
    QCOMPARE(f->LabFileName->text(), b.cartella + QStringLiteral("/01D0007.xml"));
    QCOMPARE(f->Estensione(), QStringLiteral("xml"));
    QVERIFY(f->CheB2b->isVisible());
    QVERIFY(!f->CheSepa->isEnabled());
    QVERIFY(!f->Txt(30)->isEnabled());
    salvaSchermata(f, QStringLiteral("FrmStaRiBa-RID-SDD"));
    // The same check against cut-off text as in caricamentoNeiDueModi, this time with the SDD
    // controls shown.
    for (QWidget* w : f->findChildren<QWidget*>())
        if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                qPrintable(w->objectName() + QLatin1Char(' ') + w->property("text").toString()));
    // The batch typed again keeps the SDD extension.
    b.digita(20, QStringLiteral("7"));
    QCOMPARE(f->LabFileName->text(), b.cartella + QStringLiteral("/01D0007.xml"));

    // B2B ticked, matching the mandates changed above.
    f->CheB2b->setChecked(true);
    b.risp.risposte << QStringLiteral("Si");
    QTest::mouseClick(f->ComElaborazione, Qt::LeftButton);
    const QString percorso = b.cartella + QStringLiteral("/01D0007.xml");
    QFile file(percorso);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(b.risp.testi.join(QLatin1Char('|'))));
    // The file carries the B2B message type, and VALIDA_SDD then checks the file as a whole.
    QVERIFY(file.readAll().contains("<PhyMsgTpCd>INC-SDDB-01</PhyMsgTpCd>"));
    VALIDA_SDD(percorso);
    QVERIFY(f->LabEsito->text().contains(percorso));
    QVERIFY(f->Worker()->obSdd);
    // The XML run numbers the receipts as well, moving the counter from 41 to 44.
    QCOMPARE(b.valore(QStringLiteral("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = 'RB'")).toInt(), 44);

    // Back to the fixed-width RID: its extension and boxes return.
    f->ComTipoRid->setCurrentIndex(0);
    QCOMPARE(f->LabFileName->text(), b.cartella + QStringLiteral("/01D0007.SEQ"));
    QVERIFY(f->CheSepa->isEnabled());
    QVERIFY(!f->CheB2b->isVisible());
}

// Every run, batch and mode says what holds now: nothing of an earlier one stays on the form.
void TstFrmStaRiBa::esitiPrecedentiDimenticati()
{
    {
        // A run that only prints the listing does not show the earlier run's file.
        Banco b;
        // A bank-file run first, so that there is an earlier outcome to forget.
        b.digita(20, QStringLiteral("7"));
        b.risp.risposte << QStringLiteral("Si");
        QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
        QVERIFY(b.form->LabEsito->text().startsWith(QStringLiteral("File creato: ")));
        b.form->Che(1)->setChecked(false);
        b.form->Che(0)->setChecked(true);
        // CreaWorker gives access to the worker before the run, so that the listing goes to a PDF
        // file instead of a printer.
        b.form->CreaWorker().ImpostaFilePdfTracciato(b.p.dir.path(QStringLiteral("tracciato.pdf")));
        QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
        // The listing prints on after the click returns; QTRY waits until obStaAtt clears.
        QTRY_VERIFY(!b.form->Worker()->obStaAtt);
        QCOMPARE(b.form->Worker()->UltimoEsitoTracciato(), StRiBa::EsitoTracciato::Stampato);
        // A listing-only run empties the outcome line instead of keeping the earlier file.
        QCOMPARE(b.form->LabEsito->text(), QString());
    }
    // A new Banco for each part, so the parts do not share a database or a form.
    Banco b;
    FrmStaRiBa* f = b.form;
    // Height in RiBa mode, which must come back after a round trip through RID.
    const int altezzaRiba = f->height();
    b.digita(20, QStringLiteral("7"));
    b.risp.risposte << QStringLiteral("Si");
    QTest::mouseClick(f->ComElaborazione, Qt::LeftButton);
    QVERIFY(f->LabEsito->text().contains(b.cartella + QStringLiteral("/01R0007.SEQ")));

    // To RID: the RiBa run is not its outcome; the SDD file kind gets its name.
    f->AdattaAlLancio(QStringLiteral("/F:FrmStaRiBa /J:Rid"));
    QCOMPARE(f->LabEsito->text(), QString());
    // RID shows extra rows, so the form grows.
    QVERIFY(f->height() > altezzaRiba);
    f->ComTipoRid->setCurrentIndex(1);
    QCOMPARE(f->NomeFileBanca(), b.cartella + QStringLiteral("/01D0007.xml"));

    // Back to RiBa: its own name and extension, and the height of the rows it shows.
    f->AdattaAlLancio(QStringLiteral("/F:FrmStaRiBa"));
    QCOMPARE(f->LabFileName->text(), b.cartella + QStringLiteral("/01R0007.SEQ"));
    QCOMPARE(f->Estensione(), QStringLiteral("SEQ"));
    QCOMPARE(f->height(), altezzaRiba);
    salvaSchermata(f, QStringLiteral("FrmStaRiBa-di-nuovo-RiBa"));

    // And RID again: the SDD kind still chosen names the file as such.
    f->AdattaAlLancio(QStringLiteral("/F:FrmStaRiBa /J:Rid"));
    QCOMPARE(f->ComTipoRid->currentIndex(), 1);
    QCOMPARE(f->LabFileName->text(), b.cartella + QStringLiteral("/01D0007.xml"));
    QVERIFY(f->CheB2b->isVisible());

    // A batch that does not exist: nothing of the earlier one is left to run on.
    QApplication::setActiveWindow(f);
    QTRY_VERIFY(f->isActiveWindow());
    b.risp.risposte << QStringLiteral("&Ok");
    b.digita(20, QStringLiteral("77"));
    // The failed lookup clears the presentation date, the file name and the stored values behind
    // them.
    QCOMPARE(b.risp.testi.last(), QStringLiteral("Distinta inesistente"));
    QCOMPARE(f->LabDataPresentazione->text(), QString());
    QCOMPARE(f->LabFileName->text(), QString());
    QVERIFY(!f->DataPresentazione().isValid());
    QVERIFY(f->NomeFileBanca().isEmpty());
    // Running now stops at the missing file name instead of reusing the earlier one.
    b.risp.risposte << QStringLiteral("&Ok");
    QTest::mouseClick(f->ComElaborazione, Qt::LeftButton);
    QCOMPARE(b.risp.testi.last(), QStringLiteral("Si prega di indicare il nome del file"));
}

void TstFrmStaRiBa::avanzamentoDuranteUnaDistintaLunga()
{
    Banco b;
    // Receivables 4 to 100, each on its own date, give 100 receipts in all.
    for (int i = 4; i <= 100; ++i) {
        ScadenzaProva s;
        s.numProg = i;
        f_dataScadenza(s, i);
        b.f.scadenza(s);
    }
    b.digita(20, QStringLiteral("7"));
    // What the operator sees while the file is written (timers run inside the export).
    QStringList visti;
    // An interval of 0 fires on every pass of the event loop, including the passes inside the
    // export, and records each new progress label once.
    QTimer guarda;
    guarda.setInterval(0);
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        for (QProgressDialog* d : b.form->findChildren<QProgressDialog*>())
            if (d->isVisible() && !visti.contains(d->labelText())) {
                visti << d->labelText();
                if (d->labelText().contains(QStringLiteral("effetti elaborati")))
                    salvaSchermata(d, QStringLiteral("riba-avanzamento"));
            }
    });
    guarda.start();
    b.risp.risposte << QStringLiteral("Si");
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    guarda.stop();
    // The last label seen must be the per-receipt count, and the form is enabled again after the
    // run.
    QVERIFY2(!visti.isEmpty(), "no progress shown");
    QVERIFY2(visti.last().contains(QStringLiteral("effetti elaborati")), qPrintable(visti.join(QLatin1Char('|'))));
    QVERIFY(b.form->LabEsito->text().contains(QStringLiteral("100 ricevute")));
    QVERIFY(b.form->ComElaborazione->isEnabled());
}

// "Interrompi" during the run: no file, nothing numbered, the counter where it was.
void TstFrmStaRiBa::interrompiDuranteLoScarico()
{
    Banco b;
    // Receivables 4 to 400 make 400 receipts in a single run.
    for (int i = 4; i <= 400; ++i) {
        ScadenzaProva s;
        s.numProg = i;
        f_dataScadenza(s, i);
        b.f.scadenza(s);
    }
    b.digita(20, QStringLiteral("7"));
    QTimer guarda;
    guarda.setInterval(0);
    // Presses cancel as soon as the per-receipt progress shows.
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        for (QProgressDialog* d : b.form->findChildren<QProgressDialog*>())
            if (d->isVisible() && d->labelText().contains(QStringLiteral("effetti elaborati")))
                d->cancel();
    });
    guarda.start();
    b.risp.risposte << QStringLiteral("Si");
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    guarda.stop();
    QCOMPARE(b.form->LabEsito->text(), QStringLiteral("Elaborazione interrotta: file non creato"));
    // No file of any kind is left in the bank folder, and no receivable was numbered.
    QVERIFY(QDir(b.cartella).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(b.valore(QStringLiteral("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = 'RB'")).toInt(), 41);
    QCOMPARE(b.valore(QStringLiteral("SELECT count(*) AS v FROM Scadenze WHERE NumEffetto > 0")).toInt(), 0);
}

void TstFrmStaRiBa::soloStampaTracciato()
{
    Banco b;
    b.digita(20, QStringLiteral("7"));
    // Listing only: no bank file, no numbering.
    b.form->Che(1)->setChecked(false);
    b.form->Che(0)->setChecked(true);
    const QString pdf = b.p.dir.path(QStringLiteral("tracciato.pdf"));
    // The listing goes to this PDF; the form's printer settings are not used.
    b.form->CreaWorker().ImpostaFilePdfTracciato(pdf);
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    // Waits for the asynchronous print to finish.
    QTRY_VERIFY(!b.form->Worker()->obStaAtt);
    QVERIFY2(
        !b.risp.testi.join(QLatin1Char('|')).contains(QStringLiteral("Confermi")), qPrintable(b.risp.testi.join('|')));
    QVERIFY2(QFileInfo(pdf).size() > 0, qPrintable(b.risp.testi.join(QLatin1Char('|'))));
    QCOMPARE(b.form->Worker()->UltimoEsitoTracciato(), StRiBa::EsitoTracciato::Stampato);
    QVERIFY(QDir(b.cartella).isEmpty()); // no bank file
    QCOMPARE(b.valore(QStringLiteral("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = 'RB'")).toInt(), 41);
    // NumEffetto stays null, as it was before the run.
    QVERIFY(b.valore(QStringLiteral("SELECT NumEffetto AS v FROM Scadenze WHERE NumProg = 1")).isNull());
}

// The listing's PDF is that job's alone: two listings in a row to the automatic PDF give two files,
// the first left as it was; "Video" afterwards opens the preview and writes no file.
void TstFrmStaRiBa::pdfDelTracciatoSoloSuo()
{
    // Registers the print windows and printer, as in chiusuraRifiutataDuranteLaStampa.
    RegistraFinestreStampa();
    RegistraStampante();
    Banco b;
    const QString cartellaPdf = b.p.dir.path(QStringLiteral("pdf"));
    // Menu values that turn on automatic PDF output with the base name "tracciato" in its own
    // folder.
    b.menu.valori.insert(QStringLiteral("UsaPdfCreator"), QStringLiteral("S"));
    b.menu.valori.insert(QStringLiteral("PdfNomeFile"), cartellaPdf + QStringLiteral("/tracciato"));
    OpzSta* opz = b.form->OpzioniStampa();
    // Sends the job to the printer, where the enabled automatic PDF takes over.
    opz->StaVid = OpzSta::Stampante;
    opz->ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12, true);
    b.digita(20, QStringLiteral("7"));
    b.form->Che(1)->setChecked(false);
    b.form->Che(0)->setChecked(true);
    // Lists every PDF anywhere under the test folder, sorted, so a stray or overwritten file shows
    // up in the comparison.
    const auto pdfScritti = [&] {
        QStringList r;
        for (QDirIterator it(
                 b.p.dir.path(), { QStringLiteral("*.pdf") }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            r << it.next();
        r.sort();
        return r;
    };
    const auto leggi = [](const QString& f) {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The second job gets the "_2" suffix instead of overwriting the first.
    const QString primo = cartellaPdf + QStringLiteral("/tracciato.pdf");
    const QString secondo = cartellaPdf + QStringLiteral("/tracciato_2.pdf");
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    QTRY_VERIFY(!b.form->Worker()->obStaAtt);
    QCOMPARE(pdfScritti(), QStringList { primo });
    const QByteArray datiPrimo = leggi(primo);
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    QTRY_VERIFY(!b.form->Worker()->obStaAtt);
    QCOMPARE(pdfScritti(), (QStringList { primo, secondo }));
    // The first file is byte for byte what it was after its own run.
    QCOMPARE(leggi(primo), datiPrimo);
    for (const QString& f : { primo, secondo })
        QVERIFY2(testoPdf(f).contains(QStringLiteral("Record di coda")), qPrintable(f));
    // Each run said where its own file went.
    const QString detti = b.risp.testi.join(QLatin1Char('|'));
    QVERIFY2(detti.contains(primo) && detti.contains(secondo), qPrintable(detti));

    // To the screen: the preview opens, and no file is written.
    opz->ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12, false);
    opz->StaVid = OpzSta::Video;
    QStringList viste;
    QTimer operatore;
    operatore.setInterval(5);
    // Every 5 ms: once the preview waits for the operator, records its page label and presses
    // Esci.
    QObject::connect(&operatore, &QTimer::timeout, [&] {
        FrmVStampa* w = AnteprimaCorrente();
        if (!w || !w->InAttesa())
            return;
        viste << w->labPage->text();
        QTest::mouseClick(w->ComEsci, Qt::LeftButton);
    });
    operatore.start();
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    QTRY_VERIFY(!b.form->Worker()->obStaAtt);
    operatore.stop();
    // Exactly one preview, showing one page.
    QCOMPARE(viste, QStringList { QStringLiteral("Pag.001") });
    // The preview window is gone and the PDF list is unchanged.
    QTRY_VERIFY(!AnteprimaCorrente());
    QCOMPARE(pdfScritti(), (QStringList { primo, secondo }));
    QCOMPARE(leggi(primo), datiPrimo);
}

void TstFrmStaRiBa::confermaNegata()
{
    Banco b;
    b.digita(20, QStringLiteral("7"));
    // The confirmation is refused.
    b.risp.risposte << QStringLiteral("No");
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    // Only the confirmation was shown: refusing stops the run with no further message.
    QCOMPARE(b.risp.testi.size(), 1);
    QVERIFY(QDir(b.cartella).isEmpty());
    // The counter is still 41 and the bank folder is empty.
    QCOMPARE(b.valore(QStringLiteral("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = 'RB'")).toInt(), 41);
}

void TstFrmStaRiBa::distintaSparitaPrimaDellElaborazione()
{
    Banco b;
    b.digita(20, QStringLiteral("7"));
    // Moves every receivable to batch 70 after 7 was found, so the run finds batch 7 empty.
    b.f.esegui(QStringLiteral("UPDATE Scadenze SET NumDist = 70"));
    // "Si" to the confirmation, then "&Ok" to the message that follows.
    b.risp.risposte << QStringLiteral("Si") << QStringLiteral("&Ok");
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    QTRY_COMPARE(b.risp.testi.size(), 2);
    QCOMPARE(b.risp.testi.at(1), QStringLiteral("Distinta inesistente"));
    // The batch field turns red, as it does after a failed lookup.
    QCOMPARE(b.form->Txt(20)->palette().color(QPalette::Base), QColor(255, 0, 0));
    QVERIFY(QDir(b.cartella).isEmpty());
}

void TstFrmStaRiBa::tipoPagamentoSenzaProgressivo()
{
    Banco b;
    // A null counter makes numbering impossible; the run's message names the ProgrEffetti column.
    b.f.esegui(QStringLiteral("UPDATE PagTipi SET ProgrEffetti = NULL"));
    b.digita(20, QStringLiteral("7"));
    b.risp.risposte << QStringLiteral("Si") << QStringLiteral("&Ok");
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    QTRY_COMPARE(b.risp.testi.size(), 2);
    QVERIFY2(b.risp.testi.at(1).contains(QStringLiteral("ProgrEffetti")), qPrintable(b.risp.testi.at(1)));
    QVERIFY(QDir(b.cartella).isEmpty());
    // Nothing was numbered, and NumEffetto stays null.
    QVERIFY(b.form->ComElaborazione->isEnabled()); // the form is still usable
    QVERIFY(b.valore(QStringLiteral("SELECT NumEffetto AS v FROM Scadenze WHERE NumProg = 1")).isNull());
}

void TstFrmStaRiBa::erroreDatabaseNellaRicerca_data()
{
    // Rows give the SQL that breaks the database, the step the message names, and whether the
    // batch field turns red.
    QTest::addColumn<QString>("guasto");
    QTest::addColumn<QString>("passo");
    QTest::addColumn<bool>("campoInErrore");
    QTest::newRow("scadenze") << "DROP TABLE Scadenze"
                              << "Errore durante la ricerca della distinta" << true;
    // A missing TabRiba lets the lookup succeed but breaks the file-name step, so the batch field
    // stays normal.
    QTest::newRow("parametri riba") << "DROP TABLE TabRiba"
                                    << "Errore durante la composizione del nome del file" << false;
}

void TstFrmStaRiBa::erroreDatabaseNellaRicerca()
{
    QFETCH(QString, guasto);
    QFETCH(QString, passo);
    QFETCH(bool, campoInErrore);
    Banco b;
    b.f.esegui(guasto);
    b.risp.risposte << QStringLiteral("&Ok");
    b.digita(20, QStringLiteral("7"));
    QTRY_COMPARE(b.risp.testi.size(), 1);
    // The message starts with the form's caption in brackets, then the step, then an "Errore("
    // part.
    QVERIFY2(b.risp.testi.at(0).startsWith(QStringLiteral("(Preparazione file RiBa) ") + passo),
        qPrintable(b.risp.testi.at(0)));
    QVERIFY(b.risp.testi.at(0).contains(QStringLiteral("Errore(")));
    QVERIFY(b.form->isVisible());
    QCOMPARE(b.form->Txt(20)->palette().color(QPalette::Base) == QColor(255, 0, 0), campoInErrore);
    QVERIFY(b.form->LabFileName->text().isEmpty());
    // Still usable: the next field takes the focus and the buttons answer.
    QVERIFY(b.form->ComElaborazione->isEnabled());
}

void TstFrmStaRiBa::stampaGiaInCorso()
{
    Banco b;
    b.digita(20, QStringLiteral("7"));
    // Marks a print as already active; the run refuses with a message that is answered within the
    // click.
    ImpostaValoreStampaAttiva(1);
    b.risp.risposte << QStringLiteral("&Ok");
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    // Cleared at once, so the flag stays set only for this one click.
    ImpostaValoreStampaAttiva(0);
    QTRY_COMPARE(b.risp.testi, QStringList { QStringLiteral("Non è possibile lanciare più di una stampa alla volta") });
    QVERIFY(QDir(b.cartella).isEmpty());
}

void TstFrmStaRiBa::caricamentoFallito()
{
    // Broken menu: loading fails with a single message, raised before the form's first wait.
    Banco b(QString(), QString(), true);
    QCOMPARE(b.form->oiLoadOk, -1);
    QCOMPARE(b.caricamento.size(), 1);
    // The message starts with the caption and a CRLF, followed by the error.
    QVERIFY2(b.caricamento.at(0).startsWith(QStringLiteral(" Preparazione file RiBa\r\nErrore(")),
        qPrintable(b.caricamento.at(0)));
    QVERIFY(b.caricamento.at(0).contains(QStringLiteral("menu non raggiungibile")));
}

void TstFrmStaRiBa::cambiaNomeFile()
{
    Banco b;
    b.digita(20, QStringLiteral("7"));
    const QString prima = b.form->LabFileName->text();
    // An empty answer cancels the file dialog, leaving the name as it was.
    b.risp.risposte << QString(); // cancel
    QTest::mouseClick(b.form->ComOpz, Qt::LeftButton);
    // Only the file dialog was shown, under its own title.
    QCOMPARE(b.risp.titoli, QStringList { QStringLiteral("Nome del file di stampa") });
    QCOMPARE(b.form->LabFileName->text(), prima);

    const QString altra = b.p.dir.path(QStringLiteral("altra"));
    QDir().mkpath(altra);
    // The path is typed into the name box and accepted.
    b.risp.risposte << altra + QStringLiteral("/banca.seq");
    QTest::mouseClick(b.form->ComOpz, Qt::LeftButton);
    QCOMPARE(b.form->LabFileName->text(), altra + QStringLiteral("/banca.seq"));
    // The chosen folder is kept apart from the name.
    QCOMPARE(b.form->DirectoryScelta(), altra);

    // The file goes where chosen, and the folder is remembered for the next session.
    b.risp.risposte << QStringLiteral("Si");
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    QVERIFY2(QFileInfo::exists(altra + QStringLiteral("/banca.seq")), qPrintable(b.risp.testi.join(QLatin1Char('|'))));
    // After the run the ini's DirRiBa holds the chosen folder.
    QCOMPARE(
        LeggiIni(FileIni { b.avvio.Stato().osFileIni, {} }, QStringLiteral("Base"), QStringLiteral("DirRiBa")), altra);
}

void TstFrmStaRiBa::chiusuraRifiutataDuranteLaStampa()
{
    // The program's print windows, as telvar-effetti registers them.
    RegistraFinestreStampa();
    RegistraStampante();
    Banco b;
    // Receivables 4 to 300, so the listing runs long enough to be interrupted.
    for (int i = 4; i <= 300; ++i) {
        ScadenzaProva s;
        s.numProg = i;
        b.f.scadenza(s);
    }
    b.digita(20, QStringLiteral("7"));
    b.form->Che(1)->setChecked(false);
    b.form->Che(0)->setChecked(true);
    const QString pdf = b.p.dir.path(QStringLiteral("tracciato.pdf"));
    b.form->CreaWorker().ImpostaFilePdfTracciato(pdf);
    // The clerk, while the listing prints: tries to close the form, then stops the job.
    QPointer<frmStampaInCorso> inCorso;
    int giri = 0;
    bool rifiutata = false, interrotta = false;
    QTimer operatore;
    operatore.setInterval(0);
    // Runs on every pass while a job is active; it waits for the progress window, tries to close
    // the form on the 20th pass and presses the stop button on the 40th.
    QObject::connect(&operatore, &QTimer::timeout, [&] {
        if (!b.form->Worker() || !b.form->Worker()->obStaAtt)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmStampaInCorso*>(w); f && f->isVisible())
                inCorso = f;
        if (!inCorso)
            return;
        if (++giri == 20) {
            b.risp.risposte << QStringLiteral("&Ok");
            // The close is refused, with a message answered by "&Ok".
            rifiutata = !b.form->close();
        } else if (giri == 40) {
            QTest::mouseClick(inCorso->ComSTampa(), Qt::LeftButton);
            interrotta = true;
        }
    });
    operatore.start();
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    operatore.stop();
    QVERIFY(rifiutata);
    QVERIFY(interrotta);
    // The refusal was the only message raised by the whole test.
    QCOMPARE(
        b.risp.testi, QStringList { QStringLiteral("Stampa ancora attiva, non è possibbile uscire dal programma") });
    // Stopped mid-way: nothing delivered, nothing running, the window gone.
    QVERIFY(!QFile::exists(pdf));
    // No PDF anywhere in the test folder, and the job counter is back at 0.
    QVERIFY(QDir(b.p.dir.path()).entryList({ QStringLiteral("*.pdf") }).isEmpty());
    QVERIFY(!b.form->Worker()->obStaAtt);
    QCOMPARE(b.form->Worker()->oiStaAtt(), qint16(0));
    QVERIFY(!inCorso || !inCorso->isVisible());
    // The form is usable again and closes.
    QVERIFY(!b.form->Occupata());
    QTest::mouseClick(b.form->ComChiudi, Qt::LeftButton);
    QTRY_VERIFY(!b.form);
}

void TstFrmStaRiBa::chiusuraERitornoAlMenu()
{
    Banco b(QStringLiteral("/J:Rid"));
    // With key K7, PassaA adds a "Passa a" entry to the menu named after the form's caption and
    // class and carrying that key.
    b.form->osKeySec = QStringLiteral("K7");
    b.form->PassaA();
    QVERIFY(b.menu.chiamate.contains(QStringLiteral("AggiungiPassaA Stampa Distinta|FrmStaRiBa|K7")));
    b.digita(20, QStringLiteral("7"));
    // "Si" to the confirmation, then empty answers: a one-button window gets its button pressed,
    // and any other window is closed.
    b.risp.risposte << QStringLiteral("Si") << QString() << QString();
    QTest::mouseClick(b.form->ComElaborazione, Qt::LeftButton);
    QVERIFY(b.form->Worker());
    QVERIFY(!b.form->Occupata());
    // Launched from the menu: closing shows the menu again.
    QTest::mouseClick(b.form->ComChiudi, Qt::LeftButton);
    // The form deletes itself on close, and the menu is shown again.
    QTRY_VERIFY(!b.form);
    QVERIFY(b.menu.Chiamato(QStringLiteral("MostraMenu")));
}

void TstFrmStaRiBa::destinazioneScelta()
{
    // Runs only against the private capture print server.
    if (qEnvironmentVariable("TELVAR_CUPS_CAPTURE").isEmpty())
        QSKIP("server CUPS privato non avviato (scripts/services/cups.sh)");
    Banco b;
    // The clerk picks a queue and its second tray, and saves them as this terminal's defaults.
    bool aperta = false;
    // Queued on the form, this runs inside the nested event loop of the printer choice window that
    // the click below opens.
    QTimer::singleShot(0, b.form, [&] {
        auto* dlg = qobject_cast<FrmSceltaStam*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        aperta = true;
        // Clicks the row whose second column names the "cattura2" queue.
        for (int r = 0; r < dlg->Stampante->GriPri->rowCount(); ++r)
            if (dlg->Stampante->GriPri->item(r, 1)->text() == QLatin1String("cattura2"))
                QTest::mouseClick(dlg->Stampante->GriPri->viewport(), Qt::LeftButton, {},
                    dlg->Stampante->GriPri->visualItemRect(dlg->Stampante->GriPri->item(r, 1)).center());
        dlg->Stampante->cboCassetti->setFocus();
        // Home, then Down twice, from the first tray entry.
        QTest::keyClick(dlg->Stampante->cboCassetti, Qt::Key_Home);
        QTest::keyClick(dlg->Stampante->cboCassetti, Qt::Key_Down);
        QTest::keyClick(dlg->Stampante->cboCassetti, Qt::Key_Down);
        QTest::mouseClick(dlg->ComSalOpz, Qt::LeftButton);
        // Clicked 8 pixels from the left edge, over the radio's indicator, to save as this
        // terminal's defaults.
        QTest::mouseClick(
            dlg->Salva->OptSalInDef, Qt::LeftButton, {}, QPoint(8, dlg->Salva->OptSalInDef->height() / 2));
        QTest::mouseClick(dlg->Salva->ComOk, Qt::LeftButton);
        QTest::mouseClick(dlg->ComChiudi, Qt::LeftButton);
    });
    // The click returns once the choice window is closed.
    QTest::mouseClick(b.form->comSceStam, Qt::LeftButton);
    QVERIFY(aperta);
    QCOMPARE(b.form->labStaAttuale->text(), QStringLiteral("Stampante attuale: cattura2 - Cassetto 2"));
    QFile ini(b.avvio.Stato().osFileIni);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray testo = ini.readAll();
    // The ini gains an [Opzioni Stampa] section with StaVid=0, the queue and the tray.
    QVERIFY2(testo.contains("[Opzioni Stampa]\r\nStaVid=0\r\n"), testo.constData());
    QVERIFY(testo.contains("\r\nNomeStampante=cattura2\r\n"));
    QVERIFY(testo.contains("\r\nCassetto=2\r\n"));
    // The next start of the form has them.
    Banco dopo(QString(), QString::fromUtf8(testo));
    QCOMPARE(dopo.form->labStaAttuale->text(), QStringLiteral("Stampante attuale: cattura2 - Cassetto 2"));
}

// Generates main, which creates the application and runs every slot of the test class; the moc
// include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TstFrmStaRiBa)
#include "tst_frmstariba.moc"
