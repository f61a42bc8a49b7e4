/*
 * Qt Test suite for the window-scaling code. It checks how a screen's size gives a factor, how a
 * table of settings keys gives the start-up factors, how AdattaForm picks a factor for a whole
 * window and applies it, how FlagEsclusione matches control names against exclusion triples, and
 * how ScalaControlli resizes hand-placed and laid-out controls. Before every test, init clears the
 * global settings with ImpostaVideo({}). Each test then installs its own settings, read from an
 * in-memory key table through Chiavi. main starts the application on a 1024 x 768 offscreen
 * screen, which is why many rows expect 1.28.
 */
#include "RisoluzioneVideo.h"
#include "Schermo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

using Chiavi_t = QHash<QString, QString>;

// Keys of "Risoluzione Video" as a table: what the initialisation files would hold.
static LeggiChiaveVideo Chiavi(const Chiavi_t& valori)
{
    // The table is captured by value, so the reader stays usable after the caller's hash is gone.
    // Keys are matched without regard to case by a linear scan, and the default is returned when
    // no key matches.
    return [valori](const QString& chiave, const QString& predefinito) {
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            if (it.key().compare(chiave, Qt::CaseInsensitive) == 0)
                return it.value();
        return predefinito;
    };
}

// A window placed by hand, as the suite's windows were designed.
struct FinestraAssoluta {
    // Members are initialised in declaration order, so w is built before the children that take &w
    // as their parent. w owns them and deletes them with itself.
    QWidget w;
    QPushButton* bottone = new QPushButton(QStringLiteral("&Ok"), &w);
    QLineEdit* fermo = new QLineEdit(&w); // flag 1
    QLineEdit* misura = new QLineEdit(&w); // flag 2
    QLabel* carattere = new QLabel(QStringLiteral("Fisso"), &w); // flag 4
    QLabel* logo = new QLabel(&w); // image that does not stretch
    QLabel* sfondo = new QLabel(&w); // image that stretches
    QListWidget* lista = new QListWidget(&w);
    FinestraAssoluta()
    {
        // Other tests scale from these design sizes: 400 x 300 becomes 500 x 375 at 1.25 and 512 x
        // 384 at 1.28.
        w.resize(400, 300);
        bottone->setObjectName(QStringLiteral("ComEsegui_1"));
        bottone->setGeometry(10, 10, 100, 30);
        fermo->setObjectName(QStringLiteral("Txt_10"));
        fermo->setGeometry(20, 50, 100, 24);
        misura->setObjectName(QStringLiteral("Txt_20"));
        misura->setGeometry(20, 80, 100, 24);
        carattere->setObjectName(QStringLiteral("LabFisso"));
        carattere->setGeometry(20, 110, 100, 20);
        QPixmap p(32, 32);
        p.fill(Qt::red);
        logo->setObjectName(QStringLiteral("imgLogo"));
        logo->setPixmap(p);
        logo->setGeometry(200, 10, 32, 32);
        sfondo->setObjectName(QStringLiteral("imgSfondo"));
        sfondo->setPixmap(p);
        sfondo->setScaledContents(true);
        sfondo->setGeometry(200, 50, 32, 32);
        lista->setObjectName(QStringLiteral("lstVoci"));
        lista->addItems({ QStringLiteral("uno"), QStringLiteral("due") });
        // The list is 4 pixels tall, less than one row, so controlliAssoluti can check that
        // scaling raises it to at least one row.
        lista->setGeometry(20, 140, 100, 4);
    }
};

class TstScala : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function and every data row, so settings installed by one test
    // never reach the next.
    void init() { ImpostaVideo({}); }
    void fattoreDelloSchermo_data();
    void fattoreDelloSchermo();
    void schermoPrimarioEBarra();
    void fattoriDiAvvio_data();
    void fattoriDiAvvio();
    void casiLimite_data();
    void casiLimite();
    void generaleMenoUnoMaFinestraMessaggi();
    void chiaveDellaFinestra();
    void barraInBassoRiduceIlFattore();
    void esclusioni_data();
    void esclusioni();
    void controlliAssoluti();
    void finestraConLayoutCresceTutta_data();
    void finestraConLayoutCresceTutta();
};

void TstScala::fattoreDelloSchermo_data()
{
    QTest::addColumn<int>("larghezza");
    QTest::addColumn<int>("altezza");
    QTest::addColumn<double>("fattore");
    // The rows fit the smaller of width/800 and height/600. For 1920 x 1080 that is 2.4 against
    // 1.8, so 1.8. For 1280 x 1024 it is 1.6 against about 1.71, so 1.6. A zero size gives 1, not
    // 0.
    QTest::newRow("800x600") << 800 << 600 << 1.0;
    QTest::newRow("1024x768") << 1024 << 768 << 1.28;
    QTest::newRow("1920x1080 the height decides") << 1920 << 1080 << 1.8;
    QTest::newRow("1280x1024 the width decides") << 1280 << 1024 << 1.6;
    QTest::newRow("640x480") << 640 << 480 << 0.8;
    QTest::newRow("nothing: 1") << 0 << 0 << 1.0;
}

void TstScala::fattoreDelloSchermo()
{
    QFETCH(int, larghezza);
    QFETCH(int, altezza);
    QFETCH(double, fattore);
    Schermo s;
    s.larghezza = larghezza;
    s.altezza = altezza;
    // QCOMPARE on doubles compares fuzzily, so a factor computed as a quotient still matches 1.28.
    QCOMPARE(FattoreSchermo(s), fattore);
}

void TstScala::schermoPrimarioEBarra()
{
    // The test runs on a 1024 x 768 offscreen screen (see main).
    int l = 0, a = 0;
    // This overload reads the primary screen and writes its size into l and a.
    QCOMPARE(FattoreSchermo(l, a), 1.28);
    QCOMPARE(l, 1024);
    QCOMPARE(a, 768);
    // The available area is 68 pixels shorter at the bottom, so the taskbar is below, with its top
    // at 700. The three cases that follow are all read as no bottom bar.
    const Schermo pannello = SchermoDa(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 700));
    QVERIFY(pannello.barraInBasso);
    QCOMPARE(pannello.cimaBarra, 700);
    QVERIFY(!SchermoDa(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)).barraInBasso); // hides itself
    QVERIFY(!SchermoDa(QRect(0, 0, 1024, 768), QRect(0, 32, 1024, 736)).barraInBasso); // at the top
    QVERIFY(!SchermoDa(QRect(0, 0, 1024, 768), QRect(60, 0, 964, 768)).barraInBasso); // on the left
}

void TstScala::fattoriDiAvvio_data()
{
    QTest::addColumn<Chiavi_t>("chiavi");
    QTest::addColumn<QList<double>>("attesi"); // generale, persBase, staVid, help, msgCom
    using H = Chiavi_t;
    // Unset, generale and persBase read as 0, while staVid, help and msgCom fall back to the
    // screen factor passed in.
    QTest::newRow("nothing set: the screen factor") << H {} << QList<double> { 0, 0, 1.28, 1.28, 1.28 };
    QTest::newRow("generale 1") << H { { "Generale", "1" } } << QList<double> { 1, 1, 1, 1, 1 };
    QTest::newRow("generale -1, message window its own")
        << H { { "Generale", "-1" }, { "MsgCom", "1.25" } } << QList<double> { -1, -1, -1, -1, 1.25 };
    // With generale -2 the personal base 1.1 fills the keys that are unset; the help key, set to
    // 0, takes the screen factor.
    QTest::newRow("generale -2 takes the personal base") << H { { "Generale", "-2" }, { "PersBase", "1.1" },
        { "Help", "0" } } << QList<double> { -2, 1.1, 1.1, 1.28, 1.1 };
    // "0,9" shows that a comma is read as a decimal point.
    QTest::newRow("both -2: the screen factor") << H { { "Generale", "-2" }, { "PersBase", "-2" }, { "StaVid", "0,9" } }
                                                << QList<double> { -2, -2, 0.9, 1.28, 1.28 };
    // A positive generale overrides every other key, persBase included.
    QTest::newRow("generale wins over persbase")
        << H { { "Generale", "1.5" }, { "PersBase", "0.7" } } << QList<double> { 1.5, 1.5, 1.5, 1.5, 1.5 };
}

void TstScala::fattoriDiAvvio()
{
    QFETCH(Chiavi_t, chiavi);
    QFETCH(QList<double>, attesi);
    // The screen factor is passed in, so these rows do not depend on the display.
    const FattoriVideo f = LeggiFattoriVideo(Chiavi(chiavi), 1.28);
    QCOMPARE((QList<double> { f.generale, f.persBase, f.staVid, f.help, f.msgCom }), attesi);
}

void TstScala::casiLimite_data()
{
    QTest::addColumn<Chiavi_t>("chiavi");
    QTest::addColumn<double>("fattore");
    using H = Chiavi_t;
    QTest::newRow("generale 1 leaves the window as designed") << H { { "Generale", "1" } } << 1.0;
    QTest::newRow("generale -1: nothing scaled") << H { { "Generale", "-1" } } << 1.0;
    QTest::newRow("generale -2, persbase 0, no key: 1.28 on 1024x768")
        << H { { "Generale", "-2" }, { "PersBase", "0" } } << 1.28;
    // The key is made of the function code "46", a dash and the window's osKeySec property:
    // "46-ditta 1".
    QTest::newRow("the function's key") << H { { "Generale", "-2" }, { "46-ditta 1", "1.5" } } << 1.5;
}

void TstScala::casiLimite()
{
    QFETCH(Chiavi_t, chiavi);
    QFETCH(double, fattore);
    const LeggiChiaveVideo leggi = Chiavi(chiavi);
    // The brace list holds the computed factors, the function code and the same reader, so
    // AdattaForm can look up per-window keys.
    ImpostaVideo({ LeggiFattoriVideo(leggi, 1.28), QStringLiteral("46"), leggi });
    FinestraAssoluta f;
    f.w.setProperty("osKeySec", QStringLiteral("ditta 1"));
    const QFont prima = f.bottone->font();
    // With -2 requested, AdattaForm picks the factor from the settings, as the rows show.
    double richiesto = -2;
    QCOMPARE(AdattaForm(&f.w, false, richiesto), fattore);
    // AdattaForm also leaves the factor it chose on the window as property odRisVidVal.
    QCOMPARE(f.w.property("odRisVidVal").toDouble(), fattore);
    // Each size is rounded on its own: at 1.28, 400 x 300 gives 512 x 384.
    QCOMPARE(f.w.size(), QSize(qRound(400 * fattore), qRound(300 * fattore)));
    QCOMPARE(f.bottone->geometry(),
        QRect(qRound(10 * fattore), qRound(10 * fattore), qRound(100 * fattore), qRound(30 * fattore)));
    QCOMPARE(f.bottone->font().pointSizeF(), prima.pointSizeF() * fattore);
}

void TstScala::generaleMenoUnoMaFinestraMessaggi()
{
    const LeggiChiaveVideo leggi = Chiavi({ { "Generale", "-1" }, { "MsgCom", "1.25" } });
    ImpostaVideo({ LeggiFattoriVideo(leggi, 1.28), QStringLiteral("46"), leggi });
    FinestraAssoluta forma, messaggio;
    double f = -2;
    // generale -1 leaves an ordinary form at its design size.
    QCOMPARE(AdattaForm(&forma.w, false, f), 1.0);
    QCOMPARE(forma.w.size(), QSize(400, 300));
    // Passing the msgCom factor explicitly still scales the message window: 400 x 300 at 1.25
    // gives 500 x 375.
    double m = Video().fattori.msgCom;
    QCOMPARE(AdattaForm(&messaggio.w, false, m), 1.25);
    QCOMPARE(messaggio.w.size(), QSize(500, 375));
}

void TstScala::chiaveDellaFinestra()
{
    // The print windows read "StaVid" instead of the function's key; compute-only scales nothing.
    const LeggiChiaveVideo leggi = Chiavi({ { "Generale", "-2" }, { "PersBase", "1.1" }, { "StaVid", "0.8" } });
    ImpostaVideo({ LeggiFattoriVideo(leggi, 1.28), QStringLiteral("46"), leggi });
    FinestraAssoluta anteprima, forma;
    // osRisVidKey names the key this window reads instead of the function's key.
    anteprima.w.setProperty("osRisVidKey", QStringLiteral("StaVid"));
    double f = -2;
    // true asks only for the computation: the factor 0.8 is returned and stored, but the size
    // stays 400 x 300.
    QCOMPARE(AdattaForm(&anteprima.w, true, f), 0.8);
    QCOMPARE(anteprima.w.size(), QSize(400, 300));
    QCOMPARE(anteprima.w.property("odRisVidVal").toDouble(), 0.8);
    f = -2;
    QCOMPARE(AdattaForm(&forma.w, false, f), 1.1); // no key of its own: the personal base
}

void TstScala::barraInBassoRiduceIlFattore()
{
    // 1.5 on a window at the top, 600 pixels tall (9000 twips), with a taskbar whose top is at
    // 700 pixels (10500 twips): reduced to 10500 / 9000.
    const LeggiChiaveVideo leggi = Chiavi({ { "Generale", "1.5" } });
    ImpostaVideo({ LeggiFattoriVideo(leggi, 1.28), QStringLiteral("46"), leggi });
    QWidget w;
    // At 1.5 the window would be 900 pixels tall, past the taskbar top at 700. The factor drops to
    // 700/600, about 1.1667, and the height becomes exactly 700.
    w.resize(500, 600);
    const Schermo schermo = SchermoDa(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 700));
    double f = -2;
    const double atteso = 700.0 / 600.0;
    // The quotient is compared with a tolerance. {} passes no exclusions, and the constructed
    // screen replaces the real one.
    QVERIFY(std::abs(AdattaForm(&w, false, f, {}, schermo) - atteso) < 1e-9);
    QCOMPARE(w.height(), 700);
    // Without a taskbar a given factor may go past the screen (only the screen factor is kept in).
    QWidget senza;
    senza.resize(500, 600);
    f = -2;
    QCOMPARE(AdattaForm(&senza, false, f, {}, SchermoDa(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768))), 1.5);
    // The screen factor keeps the window inside in both directions.
    const LeggiChiaveVideo zero = Chiavi({ { "Generale", "0" } });
    // generale 0 gives the screen factor 1.28. At that factor 900 pixels would become 1152, wider
    // than 1024, so the factor drops to 1024/900, about 1.138.
    ImpostaVideo({ LeggiFattoriVideo(zero, 1.28), QStringLiteral("46"), zero });
    QWidget largo;
    largo.resize(900, 300);
    f = -2;
    QCOMPARE(
        AdattaForm(&largo, false, f, {}, SchermoDa(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768))), 1024.0 / 900.0);
}

void TstScala::esclusioni_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("flag");
    // The rows assume names split into a base and an index at the underscore. Index -1 matches any
    // index. A name with no index matches only -1. Base names ignore case. For "Lab_5" the first
    // matching triple, {"lab", 5, 4}, gives 4: flags are not combined.
    QTest::newRow("every index") << "ComEsegui_2" << 2;
    QTest::newRow("one index") << "Txt_10" << 1;
    QTest::newRow("another index") << "Txt_30" << 0;
    QTest::newRow("case ignored") << "IMGLOGO" << 6;
    QTest::newRow("first triple wins") << "Lab_5" << 4;
    QTest::newRow("not named") << "ComChiudi" << 0;
    QTest::newRow("an index on a control that has none") << "Txt" << 0;
}

void TstScala::esclusioni()
{
    QFETCH(QString, nome);
    QFETCH(int, flag);
    const Esclusioni e { { "ComEsegui", -1, 2 }, { "Txt", 10, 1 }, { "imgLogo", -1, 6 }, { "lab", 5, 4 },
        { "Lab", -1, 1 } };
    QCOMPARE(FlagEsclusione(nome, e), flag);
}

void TstScala::controlliAssoluti()
{
    FinestraAssoluta f;
    const QFont base = f.w.font();
    const QRect logo = f.logo->geometry();
    // Factor 2 with Txt_10 at flag 1, Txt_20 at flag 2 and LabFisso at flag 4; every other control
    // is scaled fully.
    ScalaControlli(&f.w, 2.0, { { "Txt", 10, 1 }, { "Txt", 20, 2 }, { "LabFisso", -1, 4 } });
    // flag 1: size and font follow, the place stays.
    QCOMPARE(f.fermo->geometry(), QRect(20, 50, 200, 48));
    QCOMPARE(f.fermo->font().pointSizeF(), base.pointSizeF() * 2);
    // flag 2: it moves, the size stays.
    QCOMPARE(f.misura->geometry(), QRect(40, 160, 100, 24));
    // flag 4: the font stays though the window's grew.
    QCOMPARE(f.carattere->font().pointSizeF(), base.pointSizeF());
    // Place and size still double under flag 4; only the font is held.
    QCOMPARE(f.carattere->geometry(), QRect(40, 220, 200, 40));
    QCOMPARE(f.w.font().pointSizeF(), base.pointSizeF() * 2);
    // An image that does not stretch is left alone; one that stretches is scaled.
    QCOMPARE(f.logo->geometry(), logo);
    // sfondo scales its contents, so (200,50,32,32) doubles to (400,100,64,64).
    QCOMPARE(f.sfondo->geometry(), QRect(400, 100, 64, 64));
    // The list, 4 pixels tall by design, shows at least one row.
    QVERIFY(f.lista->height() >= f.lista->sizeHintForRow(0));
    // Factor 1 and factors not above 0 do nothing.
    FinestraAssoluta g;
    ScalaControlli(&g.w, 1, {});
    ScalaControlli(&g.w, 0, {});
    ScalaControlli(&g.w, -1, {});
    QCOMPARE(g.bottone->geometry(), QRect(10, 10, 100, 30));
    QCOMPARE(g.w.size(), QSize(400, 300));
}

void TstScala::finestraConLayoutCresceTutta_data()
{
    QTest::addColumn<double>("fattore");
    QTest::newRow("0.8") << 0.8;
    QTest::newRow("1.5") << 1.5;
}

void TstScala::finestraConLayoutCresceTutta()
{
    QFETCH(double, fattore);
    // A form laid out as the function forms are: a grid of labels and fixed-width fields, a
    // frame with check boxes, spacing, a row of buttons.
    auto crea = [] {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(14, 14, 14, 12);
        v->setSpacing(10);
        auto* riga = new QHBoxLayout;
        riga->addWidget(new QLabel(QStringLiteral("Nr. Distinta:")));
        auto* campo = new QLineEdit;
        campo->setObjectName(QStringLiteral("TxtNumero"));
        campo->setFixedWidth(90);
        riga->addWidget(campo);
        riga->addSpacing(12);
        riga->addStretch();
        v->addLayout(riga);
        auto* frame = new QGroupBox(QStringLiteral("Tipo di Elaborazione"));
        auto* g = new QVBoxLayout(frame);
        auto* c = new QCheckBox(QStringLiteral("Creazione File ASCII:"));
        c->setObjectName(QStringLiteral("CheFile"));
        c->setMinimumWidth(160);
        g->addWidget(c);
        v->addWidget(frame);
        // Options in a layout of their own, its spacing taken from the window's.
        auto* opzioni = new QVBoxLayout;
        for (const char* nome : { "Che0", "Che1" }) {
            auto* o = new QCheckBox(QStringLiteral("Totali per Data Scad./Cliente:"));
            o->setObjectName(QLatin1String(nome));
            opzioni->addWidget(o);
        }
        v->addLayout(opzioni);
        v->addWidget(new QPushButton(QStringLiteral("&Elaborazione")));
        return w;
    };
    // The windows have no parent; unique_ptr deletes them when the test ends.
    std::unique_ptr<QWidget> prima(crea()), dopo(crea());
    // Scaling happens before show, so the layouts are first computed with the scaled margins,
    // spacing and widths.
    ScalaControlli(dopo.get(), fattore, {});
    // Showing both runs their layouts; the positions and widths compared below are valid only
    // after that.
    prima->show();
    dopo->show();
    // Fixed widths are rounded from the design: 90 gives 72 at 0.8 and 135 at 1.5.
    QCOMPARE(dopo->findChild<QLineEdit*>(QStringLiteral("TxtNumero"))->width(), qRound(90 * fattore));
    QCOMPARE(dopo->findChild<QCheckBox*>(QStringLiteral("CheFile"))->minimumWidth(), qRound(160 * fattore));
    // 14 gives 11 at 0.8 (11.2 rounded) and 21 at 1.5.
    QCOMPARE(dopo->layout()->contentsMargins().left(), qRound(14 * fattore));
    QCOMPARE(dopo->layout()->spacing(), qRound(10 * fattore));
    // Rows of check boxes as far apart as the factor says (not its square), and their squares
    // as large.
    auto passo = [](QWidget* w) {
        return w->findChild<QCheckBox*>(QStringLiteral("Che1"))->y()
            - w->findChild<QCheckBox*>(QStringLiteral("Che0"))->y();
    };
    // This compares the pitch between two check-box rows, scaled against unscaled. Scaling both
    // the options layout's spacing and the font would move the ratio towards the square of the
    // factor.
    const double rp = double(passo(dopo.get())) / passo(prima.get());
    QVERIFY2(std::abs(rp - fattore) < 0.12 * fattore, qPrintable(QString::number(rp)));
    auto quadrato = [](QCheckBox* c) {
        QStyleOptionButton o;
        o.initFrom(c);
        // The indicator width comes from the style, measured with the box's own font and options.
        return c->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, c).width();
    };
    const double rq = double(quadrato(dopo->findChild<QCheckBox*>(QStringLiteral("Che0"))))
        / quadrato(prima->findChild<QCheckBox*>(QStringLiteral("Che0")));
    QVERIFY2(std::abs(rq - fattore) < 0.1 * fattore, qPrintable(QString::number(rq)));
    // The window as a whole follows the factor (fonts come in whole pixels: a few per cent).
    // (its size hint: a top-level window is never narrower than the platform's minimum)
    const double rl = double(dopo->sizeHint().width()) / prima->sizeHint().width();
    const double ra = double(dopo->sizeHint().height()) / prima->sizeHint().height();
    QVERIFY2(std::abs(rl - fattore) < 0.12 * fattore, qPrintable(QString::number(rl)));
    QVERIFY2(std::abs(ra - fattore) < 0.12 * fattore, qPrintable(QString::number(ra)));
    // Nothing is cut: every control gets the room it asks for.
    for (QWidget* c : dopo->findChildren<QWidget*>())
        if (c->isVisible() && !c->isWindow())
            QVERIFY2(c->width() >= c->minimumSizeHint().width(), qPrintable(c->metaObject()->className()));
}

int main(int argc, char** argv)
{
    // A 1024 x 768 screen: the screen factor is 1.28.
    const QString config
        = QDir::temp().filePath(QStringLiteral("tst_scala-%1.json").arg(QCoreApplication::applicationPid()));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(
            R"({"screens":[{"name":"S1","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    // The platform must be chosen before QApplication is built, because the offscreen platform
    // reads its screen from this file then.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    // The file is removed only after QApplication is built, once the offscreen platform has been
    // set up from it.
    QFile::remove(config);
    TstScala t;
    // qExec also receives the command line, so its test-selection options still work.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_scala.moc"
