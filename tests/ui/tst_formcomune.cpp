/*
 * Exercises FormComune, the shared behaviour of function forms. It covers turning stored colour
 * numbers into colours, the caption with the company name, focus and error backgrounds, date
 * fields normalised on leaving, Enter moving to the next control, and the keypad comma. It also
 * covers Ctrl keys handed to a menu callback and the building of the settings from company data or
 * per-user values. FormProva puts each form together in the same order, then shows it and
 * activates it, so that focus events actually run.
 */
#include "DatiDitta.h"
#include "FormComune.h"
#include "ImpostazioniDitta.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// A small form with three fields and a button, set up as the function forms do.
struct FormProva {
    // The layout reparents the four controls to this widget, so they are deleted with it.
    QWidget form;
    QLineEdit* data = new QLineEdit;
    QLineEdit* numero = new QLineEdit;
    QLineEdit* testo = new QLineEdit;
    QPushButton* bottone = new QPushButton(QStringLiteral("&Elaborazione"));
    FormComune* fc = nullptr;
    // tastiInviati records every code passed to the Ctrl callback. rispostaMenu is what the
    // callback returns, and each test sets it before pressing a key.
    QList<int> tastiInviati;
    QString rispostaMenu;

    explicit FormProva(ImpostazioniForm imp = {})
    {
        form.setWindowTitle(QStringLiteral("Ricevute Bancarie"));
        auto* l = new QVBoxLayout(&form);
        for (QWidget* w : { static_cast<QWidget*>(data), static_cast<QWidget*>(numero), static_cast<QWidget*>(testo),
                 static_cast<QWidget*>(bottone) })
            l->addWidget(w);
        // Replaces any tastiCtrl in imp, so every FormProva routes its Ctrl keys to this recorder.
        imp.tastiCtrl = [this](int codice) {
            tastiInviati << codice;
            return rispostaMenu;
        };
        // FormComune takes the form and its settings. ImpostaForm comes first, then CampoData
        // marks the date field, and ImpostaCampi then applies the field handling.
        fc = new FormComune(&form, imp);
        fc->ImpostaForm();
        fc->CampoData(data);
        fc->ImpostaCampi();
        // Showing, activating and focusing the date field, then processing events, makes the
        // focus-in colouring happen before any test reads a background.
        form.show();
        QApplication::setActiveWindow(&form);
        data->setFocus();
        QCoreApplication::processEvents();
    }
    // The Base role is the line edit's background, which is where the focus, no-focus and error
    // colours appear.
    QColor sfondo(QLineEdit* e) const { return e->palette().color(QPalette::Base); }
};

class TstFormComune : public QObject {
    Q_OBJECT
private slots:
    void coloreTelvar_data();
    void coloreTelvar();
    void didascaliaEColoreForm();
    void coloriDeiCampi();
    void campoDataAlRilascio_data();
    void campoDataAlRilascio();
    void invioPassaAlCampoSuccessivo();
    void virgolaDelTastierino();
    void tastiCtrlAlMenu();
    void impostazioniComuni();
};

// As these rows show, a plain value is read with red in its lowest byte: 0x00FFFF80 gives
// (0x80,0xFF,0xFF). Values with the 0x80000000 bit set select a role of the application palette
// instead.
void TstFormComune::coloreTelvar_data()
{
    QTest::addColumn<qint64>("numero");
    QTest::addColumn<QColor>("atteso");
    QTest::newRow("rosso") << qint64(0x000000FF) << QColor(255, 0, 0);
    QTest::newRow("azzurro focus") << qint64(0x00FFFF80) << QColor(0x80, 0xFF, 0xFF);
    QTest::newRow("blu") << qint64(0x00FF0000) << QColor(0, 0, 255);
    QTest::newRow("sfondo finestra di sistema") << qint64(0x80000005) << QApplication::palette().color(QPalette::Base);
    QTest::newRow("faccia bottone di sistema") << qint64(0x8000000F) << QApplication::palette().color(QPalette::Window);
}

void TstFormComune::coloreTelvar()
{
    QFETCH(qint64, numero);
    QFETCH(QColor, atteso);
    QCOMPARE(ColoreTelvar(numero), atteso);
}

void TstFormComune::didascaliaEColoreForm()
{
    ImpostazioniForm imp;
    imp.descrizioneAzienda = QStringLiteral("Demo S.r.l.");
    imp.coloreForm = 0x00C0E0FF;
    FormProva f(imp);
    QCOMPARE(f.form.windowTitle(), QStringLiteral("Ricevute Bancarie - Demo S.r.l."));
    // The same byte order applies to the form colour: 0x00C0E0FF becomes (0xFF,0xE0,0xC0).
    QCOMPARE(f.form.palette().color(QPalette::Window), QColor(0xFF, 0xE0, 0xC0));
    // ImpostaForm may run more than once without appending " - Demo S.r.l." again.
    f.fc->ImpostaForm(); // a second set-up does not repeat the company
    QCOMPARE(f.form.windowTitle(), QStringLiteral("Ricevute Bancarie - Demo S.r.l."));

    FormProva senza; // colour 0 keeps the designed background
    QCOMPARE(senza.form.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
}

void TstFormComune::coloriDeiCampi()
{
    ImpostazioniForm imp;
    imp.coloreFocus = 0x00FFFF80;
    imp.coloreNoFocus = 0x00EEEEEE;
    FormProva f(imp);
    // The date field has focus after construction, so it alone shows the focus colour.
    QCOMPARE(f.sfondo(f.data), ColoreTelvar(0x00FFFF80));
    QCOMPARE(f.sfondo(f.numero), ColoreTelvar(0x00EEEEEE));

    QList<QLineEdit*> lasciati;
    QObject::connect(f.fc, &FormComune::CampoLasciato, [&](QLineEdit* c) { lasciati << c; });
    // Moving focus swaps the two colours and emits CampoLasciato only for the field left.
    f.numero->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.sfondo(f.data), ColoreTelvar(0x00EEEEEE));
    QCOMPARE(f.sfondo(f.numero), ColoreTelvar(0x00FFFF80));
    QCOMPARE(lasciati, QList<QLineEdit*> { f.data });

    f.fc->SegnaErrore(f.numero, true);
    QVERIFY(f.fc->InErrore(f.numero));
    QCOMPARE(f.sfondo(f.numero), QColor(255, 0, 0));
    // Clearing an error restores the system Base colour from 0x80000005, not coloreNoFocus, even
    // though the field has no focus.
    f.fc->SegnaErrore(f.numero, false);
    QVERIFY(!f.fc->InErrore(f.numero));
    QCOMPARE(f.sfondo(f.numero), ColoreTelvar(0x80000005));
}

// Each row is text typed and then left with Tab. Two-digit years map to 2026 for 26 and 1999 for
// 99. Separators may be slashes or dashes, or absent when six or eight digits are typed. Blanks
// become an empty field without error. Invalid or out-of-range text stays as typed and is marked
// in error.
void TstFormComune::campoDataAlRilascio_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("mostrato");
    QTest::addColumn<bool>("errore");
    QTest::newRow("completa") << "07/03/2026"
                              << "07/03/2026" << false;
    QTest::newRow("cifre corte") << "7/3/26"
                                 << "07/03/2026" << false;
    QTest::newRow("ggmmaa") << "150326"
                            << "15/03/2026" << false;
    QTest::newRow("ggmmaaaa") << "15032026"
                              << "15/03/2026" << false;
    QTest::newRow("trattini") << "07-03-2026"
                              << "07/03/2026" << false;
    QTest::newRow("anno 99 nel novecento") << "311299"
                                           << "31/12/1999" << false;
    QTest::newRow("29 febbraio bisestile") << "29022028"
                                           << "29/02/2028" << false;
    QTest::newRow("vuota resta vuota") << "  "
                                       << "" << false;
    QTest::newRow("29 febbraio non bisestile") << "29022026"
                                               << "29022026" << true;
    QTest::newRow("non una data") << "31/02/2026"
                                  << "31/02/2026" << true;
    QTest::newRow("cinque cifre") << "07032"
                                  << "07032" << true;
    QTest::newRow("lettere") << "oggi"
                             << "oggi" << true;
    QTest::newRow("prima della data minima") << "31/12/1899"
                                             << "31/12/1899" << true;
}

void TstFormComune::campoDataAlRilascio()
{
    QFETCH(QString, digitato);
    QFETCH(QString, mostrato);
    QFETCH(bool, errore);
    FormProva f;
    QTest::keyClicks(f.data, digitato);
    // Tab triggers the check on leaving, and focus must still move on even when the date is wrong.
    QTest::keyClick(f.data, Qt::Key_Tab);
    QVERIFY(f.numero->hasFocus());
    QCOMPARE(f.data->text(), mostrato);
    QCOMPARE(f.fc->InErrore(f.data), errore);
    // A valid or empty date leaves the field with the system Base background. An error paints it
    // red.
    QCOMPARE(f.sfondo(f.data), errore ? QColor(255, 0, 0) : ColoreTelvar(0x80000005));
}

// Return and keypad Enter both move to the next control, up to the button. Space on the button
// still fires clicked exactly once.
void TstFormComune::invioPassaAlCampoSuccessivo()
{
    FormProva f;
    QTest::keyClick(f.data, Qt::Key_Return);
    QVERIFY(f.numero->hasFocus());
    QTest::keyClick(f.numero, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(f.testo->hasFocus());
    QTest::keyClick(f.testo, Qt::Key_Return);
    QVERIFY(f.bottone->hasFocus());
    QSignalSpy premuto(f.bottone, &QPushButton::clicked);
    QTest::keyClick(f.bottone, Qt::Key_Space); // the button still works with its own keys
    QCOMPARE(premuto.count(), 1);
}

// With tastierinoVirgola, only the keypad full stop becomes a comma. Typing 1, keypad stop, 5,
// main stop gives "1,5.".
void TstFormComune::virgolaDelTastierino()
{
    ImpostazioniForm imp;
    imp.tastierinoVirgola = true;
    FormProva f(imp);
    f.testo->setFocus();
    QTest::keyClick(f.testo, Qt::Key_1);
    QTest::keyClick(f.testo, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(f.testo, Qt::Key_5);
    QTest::keyClick(f.testo, Qt::Key_Period); // the main keyboard's full stop stays
    QCOMPARE(f.testo->text(), QStringLiteral("1,5."));

    FormProva senza; // without the setting the keypad types its own character
    senza.testo->setFocus();
    QTest::keyClick(senza.testo, Qt::Key_Period, Qt::KeypadModifier, 0);
    QCOMPARE(senza.testo->text(), QStringLiteral("."));
}

// The callback's answer decides what happens to a Ctrl key. With "1", the key is consumed and the
// text stays "abc".
void TstFormComune::tastiCtrlAlMenu()
{
    FormProva f;
    f.testo->setFocus();
    f.testo->setText(QStringLiteral("abc"));

    f.rispostaMenu = QStringLiteral("1"); // the menu used the key: nothing else happens
    QTest::keyClick(f.testo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.testo, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    // These are the codes the test expects for Ctrl+A and for Ctrl+Shift+F5.
    QCOMPARE(f.tastiInviati, (QList<int> { 65, -116 }));
    QCOMPARE(f.testo->text(), QStringLiteral("abc"));

    // Another answer fills the field. From "D  CLI0042 " the field gets "CLI0042", without the
    // leading D and the spaces.
    f.rispostaMenu = QStringLiteral("D  CLI0042 "); // the menu hands back a value for the field
    QTest::keyClick(f.testo, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(f.testo->text(), QStringLiteral("CLI0042"));

    // An empty answer lets the line edit act: Ctrl+A selects "abc", and typing "z" replaces it.
    f.rispostaMenu.clear(); // not used: the field handles the key itself (select all + type)
    QTest::keyClick(f.testo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.testo, QStringLiteral("z"));
    QCOMPARE(f.testo->text(), QStringLiteral("z"));

    // A menu that cannot be reached leaves the key to the field.
    FormProva persa;
    // The recording FormComune is removed and replaced by one whose callback throws. The exception
    // must not stop the key from reaching the field, which ends as "y".
    delete persa.fc;
    ImpostazioniForm rotta;
    rotta.tastiCtrl = [](int) -> QString { throw std::runtime_error("menu perso"); };
    auto* fc2 = new FormComune(&persa.form, rotta);
    fc2->ImpostaForm();
    persa.testo->setFocus();
    persa.testo->setText(QStringLiteral("abc"));
    QTest::keyClick(persa.testo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(persa.testo, QStringLiteral("y"));
    QCOMPARE(persa.testo->text(), QStringLiteral("y"));

    // Back on the first form, which is still alive. A bare Control press and Ctrl+Alt combinations
    // must not call the callback.
    f.tastiInviati.clear(); // Ctrl alone and Alt+Ctrl combinations are not sent
    QTest::keyClick(f.testo, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(f.testo, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(f.tastiInviati.isEmpty());
}

// Company data supplies every value directly. "S" switches the keypad comma on, and with no menu
// link no Ctrl callback is set.
void TstFormComune::impostazioniComuni()
{
    DatiDitta d;
    d.osDescAzie = QStringLiteral("Demo S.r.l.");
    d.olColFocus = 0x0000FF00;
    d.olColNoFocus = 0x00EEEEEE;
    d.olColForm = 0x00C0C0C0;
    d.osTastierinoVirgola = QStringLiteral("S");
    ImpostazioniForm imp = ImpostazioniComuni(&d, nullptr, {});
    QCOMPARE(imp.descrizioneAzienda, QStringLiteral("Demo S.r.l."));
    QCOMPARE(imp.coloreFocus, qint64(0x0000FF00));
    QCOMPARE(imp.coloreNoFocus, qint64(0x00EEEEEE));
    QCOMPARE(imp.coloreForm, qint64(0x00C0C0C0));
    QVERIFY(imp.tastierinoVirgola);
    QVERIFY(!imp.tastiCtrl); // no menu link: Ctrl keys stay with the form

    // Without company defaults: the personal values of group "Tutti".
    QStringList chiesti;
    // Without company data, the values are read through the lookup callback by group and key.
    // Returning the default for every key except ColBackForm shows the built-in defaults, such as
    // focus 0x00FFFF80.
    imp = ImpostazioniComuni(nullptr, nullptr, [&](const QString& g, const QString& k, const QString& def) {
        chiesti << g + QLatin1Char('.') + k;
        return k == QLatin1String("ColBackForm") ? QStringLiteral("12632256") : def;
    });
    QCOMPARE(imp.coloreForm, qint64(12632256));
    QVERIFY(!imp.tastierinoVirgola);
    QCOMPARE(imp.coloreFocus, qint64(0x00FFFF80));
    QVERIFY(chiesti.contains(QStringLiteral("Tutti.TastierinoVirgola")));
}

QTEST_MAIN(TstFormComune)
#include "tst_formcomune.moc"
