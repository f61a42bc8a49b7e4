// The message window: answers, Enter/Escape, layout (label, wrap, text box), the mouse pointer,
// the error channels and the beep setting.
#include "Avvio.h"
#include "AvvioConfigurazione.h"
#include "ErroreTelvar.h"
#include "MenuLink.h"
#include "MessaggiQt.h"
#include "RisoluzioneVideo.h"
#include "Segnale.h"
#include "frmMsgCom.h"

#include "Screenshot.h"

#include "MenuProva.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
// Runs azione on the message window once it is open (it is modal: msgCom does not return before).
void QuandoAperta(std::function<void(frmMsgCom*)> azione)
{
    // The timer fires only once an event loop runs. msgCom runs the window modally, so the first
    // loop is the window's own, and the active modal widget at that moment should be the message
    // window.
    QTimer::singleShot(0, [azione] {
        // qobject_cast gives null when the modal widget is some other class or there is none. That
        // case takes the warning branch.
        auto* f = qobject_cast<frmMsgCom*>(QApplication::activeModalWidget());
        if (!f) {
            QWARN("nessuna finestra dei messaggi aperta");
            // Closing whatever other modal widget is up lets the blocked call return, so the test
            // does not sit waiting on it.
            if (auto* w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        // Simulated keys go to the focused widget, which may not take them before the window is
        // active. A timeout here only warns, and the action still runs.
        if (!QTest::qWaitForWindowActive(f))
            QWARN("la finestra dei messaggi non è diventata attiva");
        azione(f);
        // A failing QCOMPARE or QVERIFY returns from azione at once. done(0) then ends the modal
        // run with answer 0, so msgCom returns and the failure gets reported.
        if (f->isVisible()) { // a check failed before a button was pressed: do not hang
            QWARN("finestra ancora aperta: chiusa dal test");
            f->done(0);
        }
    });
}
} // namespace

// The channels are called through the interface, as the workers call them: the defaults live there.
class TstFrmMsgCom : public QObject {
    Q_OBJECT
private slots:
    void risposte_data()
    {
        // bottoni is how many captions are passed (1 to 3). iniziale is the 1-based button that
        // starts with the focus. atteso is the answer, which is the 1-based index of the button
        // chosen.
        QTest::addColumn<int>("bottoni");
        QTest::addColumn<int>("iniziale");
        QTest::addColumn<QString>("azione"); // "click N", "enter", "escape", "tab enter"
        QTest::addColumn<int>("atteso");
        // Worked cases: "click 2" answers 2. Escape with two buttons answers 2. Enter answers the
        // focused button, so three buttons with iniziale 2 give 2.
        QTest::newRow("sì con click") << 2 << 1 << "click 1" << 1;
        QTest::newRow("no con click") << 2 << 1 << "click 2" << 2;
        QTest::newRow("enter = sì") << 2 << 1 << "enter" << 1;
        QTest::newRow("escape = no") << 2 << 1 << "escape" << 2;
        QTest::newRow("tre bottoni, terzo") << 3 << 1 << "click 3" << 3;
        QTest::newRow("tre bottoni, enter sul fuoco") << 3 << 2 << "enter" << 2;
        QTest::newRow("iniziale 2, enter") << 2 << 2 << "enter" << 2;
        QTest::newRow("ok solo, enter") << 1 << 1 << "enter" << 1;
    }
    void risposte()
    {
        QFETCH(int, bottoni);
        QFETCH(int, iniziale);
        QFETCH(QString, azione);
        QFETCH(int, atteso);
        MessaggiQt msg;
        QuandoAperta([=](frmMsgCom* f) {
            // The window makes one button per caption given, so the button count must match the
            // row.
            QCOMPARE(f->ComEsegui.size(), bottoni);
            QCOMPARE(f->windowTitle(), QStringLiteral("Domanda"));
            // iniziale counts from 1 but ComEsegui from 0, hence the -1.
            QCOMPARE(f->focusWidget(), f->ComEsegui[iniziale - 1]);
            // mid(6) skips the six characters of "click ", so "click 3" reads 3 and presses
            // ComEsegui[2].
            if (azione.startsWith(QLatin1String("click")))
                QTest::mouseClick(f->ComEsegui[azione.mid(6).toInt() - 1], Qt::LeftButton);
            else if (azione == QLatin1String("enter"))
                QTest::keyClick(f->focusWidget(), Qt::Key_Return);
            else if (azione == QLatin1String("escape"))
                QTest::keyClick(f->focusWidget(), Qt::Key_Escape);
        });
        // A caption is passed only when the row wants that many buttons. With bottoni 2, c2 is
        // "&No" and c3 is nullopt, so no third button is made.
        const std::optional<QString> c2 = bottoni >= 2 ? std::optional(QStringLiteral("&No")) : std::nullopt;
        const std::optional<QString> c3 = bottoni >= 3 ? std::optional(QStringLiteral("&Annulla")) : std::nullopt;
        // The scheduled action has closed the window by the time msgCom returns; its answer is the
        // one compared with atteso.
        QCOMPARE(static_cast<Messaggi&>(msg).msgCom(QStringLiteral("Confermi la creazione del file ASCII ?"),
                     QStringLiteral("&Sì"), c2, c3, QStringLiteral("Domanda"), 80, false, 600, {}, iniziale),
            atteso);
        // No window may still count as open: while one is, a further msgCom answers 0 at once, as
        // treBottoniSenzaAnnulla checks.
        QVERIFY(!frmMsgCom::Aperto());
    }

    // Three buttons: no default and no cancel; Escape does nothing, the answer comes from a button.
    void treBottoniSenzaAnnulla()
    {
        MessaggiQt msg;
        QuandoAperta([](frmMsgCom* f) {
            // only the button with the focus takes Enter
            QCOMPARE(f->focusWidget(), f->ComEsegui[0]);
            // Enter reaches only the focused button, so neither of the other two may be the dialog
            // default.
            QVERIFY(!f->ComEsegui[1]->isDefault());
            QVERIFY(!f->ComEsegui[2]->isDefault());
            // Escape is sent to the window itself. With three buttons there is no cancel button,
            // so the window must stay open.
            QTest::keyClick(f, Qt::Key_Escape);
            QVERIFY(f->isVisible());
            // A second message while this one is open answers 0 at once.
            MessaggiQt altro;
            // The nested call is made from inside the open modal window. It returns 0 without
            // opening a second window, so the lambda can go on to press a button.
            QCOMPARE(static_cast<Messaggi&>(altro).msgCom(QStringLiteral("altro")), 0);
            // Clicking the second button ends the outer msgCom with the answer 2.
            QTest::mouseClick(f->ComEsegui[1], Qt::LeftButton);
        });
        QCOMPARE(static_cast<Messaggi&>(msg).msgCom(
                     QStringLiteral("Scegli"), QStringLiteral("&Uno"), QStringLiteral("&Due"), QStringLiteral("&Tre")),
            2);
    }

    void disposizione_data()
    {
        // sempreTxt forces the text box whatever the length. atteso names which of the three
        // layouts the text must get.
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("sempreTxt");
        QTest::addColumn<QString>("atteso"); // "etichetta", "a capo", "casella"
        // "larga" repeats a 34-character sentence 20 times on one line, about 680 characters, too
        // wide for a plain label, so it wraps. "alta" has 200 lines, too tall for a label, so it
        // goes to the text box.
        QTest::newRow("breve") << "Distinta inesistente" << false << "etichetta";
        QTest::newRow("righe brevi") << "Parametri letti:\r\nDatabase: azienda.db\r\nTipo Connessione: " << false
                                     << "etichetta";
        QTest::newRow("larga") << QStringLiteral("Rec. 30: codice fiscale mancante. ").repeated(20) << false
                               << "a capo";
        QTest::newRow("alta")
            << QStringLiteral("Rec. 30 del cliente 01020035: codice fiscale mancante\r\n").repeated(200) << false
            << "casella";
        QTest::newRow("sempre casella") << "breve" << true << "casella";
    }
    void disposizione()
    {
        QFETCH(QString, testo);
        QFETCH(bool, sempreTxt);
        QFETCH(QString, atteso);
        MessaggiQt msg;
        // The limit checked below is 80% of the primary screen's available width. For example, an
        // available width of 1920 allows at most 1536 pixels, computed in integers.
        const QRect schermo = QGuiApplication::primaryScreen()->availableGeometry();
        QuandoAperta([=](frmMsgCom* f) {
            // Label and text box are exclusive: exactly one of them is shown.
            const bool etichetta = f->LabMessaggio->isVisible();
            QCOMPARE(etichetta, atteso != QLatin1String("casella"));
            QCOMPARE(f->txtMessaggio->isVisible(), atteso == QLatin1String("casella"));
            if (etichetta) {
                QCOMPARE(f->LabMessaggio->wordWrap(), atteso == QLatin1String("a capo"));
                QCOMPARE(f->LabMessaggio->text(), testo);
            } else {
                // The text box holds the message with CRLF turned into LF, so the expected text
                // gets the same replacement.
                QCOMPARE(
                    f->txtMessaggio->toPlainText(), QString(testo).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            }
            QVERIFY(f->width() <= schermo.width() * 80 / 100);
            QVERIFY(f->height() <= schermo.height());
            if (atteso == QLatin1String("etichetta"))
                QVERIFY(f->width() < schermo.width() * 80 / 100); // narrowed to the text
            // buttons in one row under the text, inside the window
            const QWidget* testoW = etichetta ? static_cast<QWidget*>(f->LabMessaggio) : f->txtMessaggio;
            // Every button must start at or below the bottom of the text widget and lie wholly
            // inside the window.
            for (QPushButton* b : f->ComEsegui) {
                QVERIFY(b->geometry().top() >= testoW->geometry().bottom());
                QVERIFY(f->rect().contains(b->geometry()));
            }
            // The file name comes from the data tag with spaces turned into underscores, e.g.
            // "righe brevi" gives "msgcom-righe_brevi".
            salvaSchermata(f,
                QStringLiteral("msgcom-")
                    + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
            QTest::mouseClick(f->ComEsegui[0], Qt::LeftButton);
        });
        // The last argument is sempreTxt. Clicking the first button, "&Ok", must give 1.
        QCOMPARE(static_cast<Messaggi&>(msg).msgCom(testo, QStringLiteral("&Ok"), QStringLiteral("&Annulla"), {}, {},
                     80, false, 600, {}, 1, {}, sempreTxt),
            1);
    }

    void larghezzaBottoneEFont()
    {
        MessaggiQt msg;
        QuandoAperta([](frmMsgCom* f) {
            // The button width argument is scaled by logicalDpiX/1440. At 96 dpi, 3000 * 96 / 1440
            // = 200 pixels.
            QCOMPARE(f->ComEsegui[0]->width(), qRound(3000 * f->logicalDpiX() / 1440.0));
            // The 14.0 passed to msgCom becomes the label's point size unchanged.
            QCOMPARE(f->LabMessaggio->font().pointSizeF(), 14.0);
            QTest::keyClick(f->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(static_cast<Messaggi&>(msg).msgCom(
                     QStringLiteral("Testo"), QStringLiteral("&Ok"), {}, {}, {}, 80, false, 600, 14.0, 1, 3000.0),
            1);
    }

    // The hourglass set by the caller is normal while the window is open and comes back after.
    void puntatore()
    {
        MessaggiQt msg;
        // The test plays a caller that has already set the hourglass before asking.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Qt::CursorShape durante = Qt::WaitCursor;
        // durante is captured by reference. The lambda runs inside the modal call, before msgCom
        // returns and the value is read.
        QuandoAperta([&durante](frmMsgCom* f) {
            durante = QApplication::overrideCursor()->shape();
            QTest::mouseClick(f->ComEsegui[0], Qt::LeftButton);
        });
        static_cast<Messaggi&>(msg).msgCom(QStringLiteral("Elaborazione terminata"));
        // While the window is open the override cursor is the arrow; after it closes, the caller's
        // hourglass is back.
        QCOMPARE(durante, Qt::ArrowCursor);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // This undoes the test's own override. Since none remains afterwards, the window left no
        // extra override on the stack.
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
    }

    void msgErrfrm()
    {
        MessaggiQt msg;
        QString visto;
        QuandoAperta([&visto](frmMsgCom* f) {
            visto = f->windowTitle() + QLatin1Char('|') + f->LabMessaggio->text();
            // An error report has a single "&Ok" button.
            QCOMPARE(f->ComEsegui.size(), 1);
            QCOMPARE(f->ComEsegui[0]->text(), QStringLiteral("&Ok"));
            QTest::keyClick(f->focusWidget(), Qt::Key_Return);
        });
        // No error object is passed to MsgErrfrm, yet the shown text holds the thrown code,
        // message and source. The call is therefore made while the exception is being handled.
        try {
            throw ErroreTelvar(3021, QStringLiteral("Nessun record corrente"), QStringLiteral("StDistinta"));
        } catch (...) {
            QCOMPARE(static_cast<Messaggi&>(msg).MsgErrfrm({}, {},
                         QStringLiteral("(Distinta Effetti) Errore durante la stampa  "), {},
                         QStringLiteral("Stampa distinta")),
                1);
        }
        // The title is the fifth argument. The text is the given prefix, keeping its two trailing
        // spaces, then "Errore(code): message - source".
        QCOMPARE(visto,
            QStringLiteral("Stampa distinta|(Distinta Effetti) Errore durante la stampa  Errore(3021): "
                           "Nessun record corrente - StDistinta"));
    }

    void msgErroreEMenu()
    {
        MenuProva menu;
        // The constructor gets a function that returns the menu link to use, here the fake one.
        MessaggiQt msg([&menu] { return &menu; });
        int scaricata = 0;
        // The hook counts its calls and then throws. That throw must not leave MsgErroreMenu, or
        // the test would stop inside the catch block.
        msg.ImpostaScaricaConnessione([&scaricata] {
            ++scaricata;
            throw ErroreTelvar(364, QStringLiteral("già scaricata"));
        });
        QString visto;
        // MsgErrore shows a QMessageBox with a warning icon, not the message window, so this
        // handler looks for that class and presses Ok.
        QTimer::singleShot(0, [&visto] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            visto = box->text();
            QCOMPARE(box->icon(), QMessageBox::Warning);
            box->button(QMessageBox::Ok)->click();
        });
        try {
            throw ErroreTelvar(53, QStringLiteral("File non trovato"), QStringLiteral("ApriDb"));
        } catch (...) {
            // Ok answers 1. MsgErroreMenu then sends the menu "Errore(code): source", without the
            // message text, and calls the disconnect hook once.
            QCOMPARE(static_cast<Messaggi&>(msg).MsgErrore(), 1);
            static_cast<Messaggi&>(msg).MsgErroreMenu();
        }
        QCOMPARE(visto, QStringLiteral("Errore(53): File non trovato - ApriDb"));
        QCOMPARE(menu.chiamate, QStringList { QStringLiteral("InviaComando MsgBox|Tutti|Errore(53): ApriDb") });
        QCOMPARE(scaricata, 1);
    }

    // The plain message box: style -> buttons and icon, button -> answer.
    void msgBox_data()
    {
        QTest::addColumn<int>("stile");
        QTest::addColumn<int>("bottone"); // QMessageBox::StandardButton to press, 0 = Escape
        QTest::addColumn<int>("atteso");
        // The rows pick buttons by the low value (0 Ok, 1 Ok/Cancel, 3 Yes/No/Cancel) and the icon
        // by adding 16 or 32. The answers are Ok 1, Cancel 2, Yes 6 and No 7; Escape on
        // Yes/No/Cancel counts as Cancel, so it gives 2.
        QTest::newRow("ok") << 0 << int(QMessageBox::Ok) << 1;
        QTest::newRow("ok annulla: annulla") << 1 + 32 << int(QMessageBox::Cancel) << 2;
        QTest::newRow("sì no annulla: sì") << 3 + 32 << int(QMessageBox::Yes) << 6;
        QTest::newRow("sì no annulla: no") << 3 + 32 << int(QMessageBox::No) << 7;
        QTest::newRow("sì no annulla: escape") << 3 + 32 << 0 << 2;
        QTest::newRow("critico") << 16 << int(QMessageBox::Ok) << 1;
    }
    void msgBox()
    {
        QFETCH(int, stile);
        QFETCH(int, bottone);
        QFETCH(int, atteso);
        MessaggiQt msg;
        QTimer::singleShot(0, [=] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Worked case: 3 + 32 = 35, and 35 & 0x70 = 32 gives Question. 16 gives Critical; 0 or
            // 1 gives no icon.
            const auto icona = (stile & 0x70) == 16 ? QMessageBox::Critical
                : (stile & 0x70) == 32              ? QMessageBox::Question
                                                    : QMessageBox::NoIcon;
            QCOMPARE(box->icon(), icona);
            // A bottone value of 0 means press Escape instead of a button.
            if (bottone)
                box->button(QMessageBox::StandardButton(bottone))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(static_cast<Messaggi&>(msg).MsgBox(QStringLiteral("Parametri letti:"), stile), atteso);
    }

    void inputBox()
    {
        MessaggiQt msg;
        QTimer::singleShot(0, [] {
            auto* d = QApplication::activeModalWidget();
            QVERIFY(d);
            // Types "2" into the focused field and confirms with Return.
            QTest::keyClicks(d->focusWidget(), QStringLiteral("2"));
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(static_cast<Messaggi&>(msg).InputBox(
                     QStringLiteral("Numero di ini scelto"), QStringLiteral("Scelta dell'INI"), QString()),
            std::optional<QString>(QStringLiteral("2")));
        // Escape cancels. The answer is nullopt even though a default "0" was given, so cancelling
        // stays distinct from any typed or default text.
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        QCOMPARE(static_cast<Messaggi&>(msg).InputBox(
                     QStringLiteral("Numero"), QStringLiteral("Scelta dell'INI"), QStringLiteral("0")),
            std::nullopt);
    }

    void interpretaBeep_data()
    {
        QTest::addColumn<QString>("beep");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<double>("frequenza");
        QTest::addColumn<double>("durata");
        QTest::addColumn<QString>("file");
        // Blank (spaces only) gives a plain beep. "frequency;duration" gives a tone. A frequency
        // alone, or with an empty duration, gets 20 ms. A path is taken as a sound file.
        QTest::newRow("vuoto") << "  " << int(ComandoSuono::Tipo::Beep) << 0.0 << 0.0 << "";
        QTest::newRow("tono e durata") << "800;150" << int(ComandoSuono::Tipo::Tono) << 800.0 << 150.0 << "";
        QTest::newRow("solo tono") << "1000" << int(ComandoSuono::Tipo::Tono) << 1000.0 << 20.0 << "";
        QTest::newRow("tono, durata vuota") << "440;" << int(ComandoSuono::Tipo::Tono) << 440.0 << 20.0 << "";
        QTest::newRow("file") << "/usr/share/sounds/ding.wav" << int(ComandoSuono::Tipo::File) << 0.0 << 0.0
                              << "/usr/share/sounds/ding.wav";
    }
    void interpretaBeep()
    {
        QFETCH(QString, beep);
        QFETCH(int, tipo);
        QFETCH(double, frequenza);
        QFETCH(double, durata);
        QFETCH(QString, file);
        // InterpretaBeepCome only parses the setting into a ComandoSuono; nothing is played.
        const ComandoSuono c = InterpretaBeepCome(beep);
        QCOMPARE(int(c.tipo), tipo);
        QCOMPARE(c.frequenza, frequenza);
        QCOMPARE(c.durataMs, durata);
        QCOMPARE(c.file, file);
    }

    void scalaConIlSuoFattore()
    {
        // "Generale" -1 leaves the forms as designed; the message window still takes "MsgCom".
        const auto chiavi = [](const QString& chiave, const QString& predefinito) {
            // The lookup stands in for the configuration keys: "-1" for "Generale", "1.5" for
            // "MsgCom", and the caller's default for any other key.
            if (chiave == QLatin1String("Generale"))
                return QStringLiteral("-1");
            return chiave == QLatin1String("MsgCom") ? QStringLiteral("1.5") : predefinito;
        };
        // ImpostaVideo sets process-wide video settings. They stay in force until the reset at the
        // end of this test.
        ImpostaVideo({ LeggiFattoriVideo(chiavi, 1.0), QStringLiteral("46"), chiavi });
        // Each run opens one message window and records the first button's size, the label's point
        // size and the window's odRisVidVal property.
        auto misura = [](bool collegata) {
            MessaggiQt msg;
            Avvio avvio(msg);
            if (collegata)
                CollegaConfigurazione(avvio); // as the program wires the message window
            QSize bottone;
            double font = 0, fattore = 0;
            QuandoAperta([&](frmMsgCom* f) {
                bottone = f->ComEsegui[0]->size();
                font = f->LabMessaggio->font().pointSizeF();
                fattore = f->property("odRisVidVal").toDouble();
                if (collegata)
                    salvaSchermata(f, QStringLiteral("frmMsgCom-fattore-1.5"));
                QTest::mouseClick(f->ComEsegui[0], Qt::LeftButton);
            });
            static_cast<Messaggi&>(msg).msgCom(QStringLiteral("Confermi la creazione del file ASCII ?"),
                QStringLiteral("Si"), QStringLiteral("No"), {}, QStringLiteral("Ricevute Bancarie / RID"));
            return std::tuple { bottone, font, fattore };
        };
        const auto [bottone, font, fattore] = misura(false);
        const auto [bottoneGrande, fontGrande, fattoreGrande] = misura(true);
        // The font must grow exactly by 1.5. The button width may be one pixel short of round(w *
        // 1.5) for rounding, so 200 must reach at least 299.
        QCOMPARE(fattore, 0.0);
        QCOMPARE(fattoreGrande, 1.5);
        QCOMPARE(fontGrande, font * 1.5);
        QVERIFY(bottoneGrande.width() >= qRound(bottone.width() * 1.5) - 1);
        QVERIFY(bottoneGrande.height() >= bottone.height());
        // Restores the default video settings so later tests are not scaled.
        ImpostaVideo({});
    }
};

// QTEST_MAIN creates the QApplication that the widgets and modal loops above need.
QTEST_MAIN(TstFrmMsgCom)
#include "tst_frmmsgcom.moc"
