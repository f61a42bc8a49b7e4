// The screen preview driven as the operator does, while a real job composes its pages.
#include "CartellaLavoro.h"
#include "FinestreStampa.h"
#include "FrmVStampa.h"
#include "Gen.h"
#include "MessaggiProva.h"
#include "OpzSta.h"
#include "PaginaStampa.h"
#include "Screenshot.h"
#include "Stampa.h"
#include "frmVStaPar.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QtTest>
#include <deque>
#include <functional>

namespace {

using Passo = std::function<void(FrmVStampa&)>;

// A screen job of n pages; each step runs once while the preview holds the job in Continua.
struct Anteprima {
    OpzSta opz;
    MessaggiProva msg;
    std::deque<Passo> passi;
    int passiFatti = 0;

    Anteprima()
    {
        opz.StaVid = OpzSta::Video;
        opz.Fatt = 1;
    }

    void stampa(int pagine)
    {
        Stampa job;
        job.setOpzioniStampa(&opz);
        job.setMessaggi(&msg);
        job.setPrefissoLavoro(Gen::PrefissoLavoro());
        job.setConservaPagine(false);
        QTimer operatore;
        operatore.setInterval(5);
        QObject::connect(&operatore, &QTimer::timeout, [this] {
            FrmVStampa* w = AnteprimaCorrente();
            if (!w || !w->InAttesa() || passi.empty())
                return;
            Passo p = std::move(passi.front());
            passi.pop_front();
            ++passiFatti;
            p(*w);
        });
        operatore.start();
        bool annulla = false;
        job.ApriStampa(1, annulla);
        FontStampa titolo;
        titolo.Size = 14;
        titolo.Bold = true;
        job.DefinisciStile(QStringLiteral("Titolo"), titolo);
        job.DefinisciStile(QStringLiteral("Corpo"), FontStampa {});
        job.IniziaDocumento();
        for (int p = 1; p <= pagine && !job.StampaFermata(); ++p) {
            if (p > 1) {
                job.NuovaPagina();
                if (job.StampaFermata())
                    break;
            }
            job.Stile(QStringLiteral("Titolo"));
            job.StampaTesto(0, QStringLiteral("Distinta Effetti - pagina %1").arg(p));
            job.NuovaRiga();
            job.Linea(0, 1, 2);
            job.Stile(QStringLiteral("Corpo"));
            for (int r = 1; r <= 40 && !job.StampaInterrotta(); ++r) {
                job.StampaTesto(0,
                    QStringLiteral("%1  Officine Meccaniche Brianza S.p.A.   31/03/2025   1.234,%2")
                        .arg(r, 3, 10, QLatin1Char('0'))
                        .arg(r % 100, 2, 10, QLatin1Char('0')));
                job.NuovaRiga();
            }
        }
        job.ChiudiStampa();
    }
};

QStringList filePagine(const QString& base)
{
    const QFileInfo fi(base);
    return fi.absoluteDir().entryList({ fi.fileName() + QStringLiteral(".*") }, QDir::Files);
}

bool attive(FrmVStampa& w, bool prima, bool prec, bool succ, bool ultima)
{
    return w.imaMuovi[1]->isEnabled() == prima && w.imaMuovi[2]->isEnabled() == prec
        && w.imaMuovi[3]->isEnabled() == succ && w.imaMuovi[4]->isEnabled() == ultima;
}

} // namespace

class TstFrmVStampa : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegistraFinestreStampa(); }
    void senzaMemoriaSoloAvanti();
    void memoriaIntervalloEUscita();
    void memoriaDisabilitataSenzaSpazio();
    void fattoriDiVisualizzazione();
    void paginaTroppoAlta();
    void opzioniDiVisualizzazione();
    void barraInAltoIngrandisce();
    void campioneComeAnteprima_data();
    void campioneComeAnteprima();
};

void TstFrmVStampa::senzaMemoriaSoloAvanti()
{
    Anteprima a;
    a.opz.MemVid = 0;
    QString base;
    bool ok1 = false, ok2 = false;
    a.passi.push_back([&](FrmVStampa& w) {
        base = w.BaseFile();
        ok1 = w.labPage->text() == QLatin1String("Pag.001") && attive(w, false, false, true, false)
            && w.LabMsg->text().isEmpty();
        // A running print keeps its window.
        ok1 = ok1 && !w.close() && w.isVisible();
        w.imaMuovi_Click(1); // nothing to go back to
        ok1 = ok1 && w.labPage->text() == QLatin1String("Pag.001");
        QTest::mouseClick(w.imaMuovi[3], Qt::LeftButton);
    });
    a.passi.push_back([&](FrmVStampa& w) {
        ok2 = w.labPage->text() == QLatin1String("Pag.002") && attive(w, false, false, true, false);
        QTest::mouseClick(w.imaMuovi[3], Qt::LeftButton);
    });
    a.stampa(3);
    QVERIFY(ok1);
    QVERIFY(ok2);
    QCOMPARE(a.msg.testi, QStringList { QStringLiteral("Stampa ancora attiva\r\nNon si puo' uscire") });
    FrmVStampa* w = AnteprimaCorrente();
    QVERIFY(w);
    QCOMPARE(w->LabMsg->text(), QStringLiteral("Stampa Terminata"));
    QCOMPARE(w->labPage->text(), QStringLiteral("Pag.003"));
    QVERIFY(attive(*w, false, false, false, false));
    w->imaMuovi_Click(3); // after the end, next does nothing
    QCOMPARE(w->labPage->text(), QStringLiteral("Pag.003"));
    QVERIFY(filePagine(base).isEmpty()); // no memory, nothing written
    QVERIFY(w->close());
    QTRY_VERIFY(!AnteprimaCorrente());
}

void TstFrmVStampa::memoriaIntervalloEUscita()
{
    Anteprima a;
    a.opz.MemVid = 1;
    a.opz.ImpostaValoreOpz(QStringLiteral("PaginaDa"), 12, QStringLiteral("3"));
    a.opz.ImpostaValoreOpz(QStringLiteral("PaginaA"), 12, QStringLiteral("5"));
    QString base;
    QStringList visti, file;
    bool indietro = false;
    for (int i = 0; i < 4; ++i)
        a.passi.push_back([&](FrmVStampa& w) {
            base = w.BaseFile();
            visti << w.labPage->text();
            QTest::mouseClick(w.imaMuovi[3], Qt::LeftButton);
        });
    a.passi.push_back([&](FrmVStampa& w) {
        visti << w.labPage->text();
        // Page 5 closes the range: no next; first goes to the range's first page.
        indietro = !w.imaMuovi[3]->isEnabled();
        QTest::mouseClick(w.imaMuovi[1], Qt::LeftButton);
        visti << w.labPage->text();
        indietro = indietro && !w.imaMuovi[2]->isEnabled() && w.imaMuovi[4]->isEnabled();
        QTest::mouseClick(w.imaMuovi[3], Qt::LeftButton);
        visti << w.labPage->text();
        QTest::mouseClick(w.imaMuovi[4], Qt::LeftButton);
        visti << w.labPage->text();
        file = filePagine(base);
        QTest::mouseClick(w.ComEsci, Qt::LeftButton);
    });
    a.stampa(8);
    QCOMPARE(a.passiFatti, 5);
    QCOMPARE(
        visti, QStringList({ "Pag.001", "Pag.002", "Pag.003", "Pag.004", "Pag.005", "Pag.003", "Pag.004", "Pag.005" }));
    QVERIFY(indietro);
    QCOMPARE(file.size(), 5); // pages 1 to 5 kept while shown
    QVERIFY(file.contains(QFileInfo(base).fileName() + QStringLiteral(".003")));
    // "Esci" stopped the job and the window went with it, taking its page files.
    QTRY_VERIFY(!AnteprimaCorrente());
    QVERIFY(filePagine(base).isEmpty());
    QVERIFY(a.msg.testi.isEmpty());
}

void TstFrmVStampa::memoriaDisabilitataSenzaSpazio()
{
    // The working folder can take no more files: here it was swept away under the running
    // program (a full disk fails the same way).
    const QString cartella = CartellaLavoro::Percorso();
    QVERIFY(!cartella.isEmpty());
    Anteprima a;
    a.opz.MemVid = 1;
    bool ok = false;
    a.passi.push_back([&](FrmVStampa& w) {
        QDir(cartella).removeRecursively();
        QTest::mouseClick(w.imaMuovi[3], Qt::LeftButton);
    });
    a.passi.push_back([&](FrmVStampa& w) {
        ok = !w.MemoriaPagine() && attive(w, false, false, true, false) && w.labPage->text() == "Pag.002";
        QTest::mouseClick(w.imaMuovi[3], Qt::LeftButton);
    });
    a.stampa(3);
    QVERIFY(ok);
    QCOMPARE(a.msg.testi,
        QStringList {
            QStringLiteral("Non c'è abbastanza memoria per memorizzare le pagine:\r\n"
                           "Provare con una dimensione di caratteri minore.\r\nMEMORIZZAZIONE DISABILITATA") });
    QCOMPARE(AnteprimaCorrente()->labPage->text(), QStringLiteral("Pag.003"));
    AnteprimaCorrente()->close();
    QTRY_VERIFY(!AnteprimaCorrente());
}

void TstFrmVStampa::fattoriDiVisualizzazione()
{
    for (double f : { 0.67, 1.0, 1.5 }) {
        Anteprima a;
        a.opz.Fatt = float(f);
        a.stampa(1);
        FrmVStampa* w = AnteprimaCorrente();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The page is A4 at the factor; bars only when it does not fit.
        const double atteso = 210 / 25.4 * w->logicalDpiX() * f;
        QVERIFY2(std::abs(w->PicSec->width() - atteso) <= 2, qPrintable(QString::number(w->PicSec->width())));
        // The window opens inside the screen, as wide as the page with its border and the
        // vertical bar, or as the screen when the page is wider.
        const QRect schermo = w->screen()->availableGeometry();
        QVERIFY2(schermo.contains(w->frameGeometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())));
        const int intera = w->PicSec->width() + 16 + w->vscPosVert->sizeHint().width();
        const int cornice = w->frameGeometry().width() - w->width();
        QCOMPARE(w->width(), std::min(intera, schermo.width() - cornice));
        QCOMPARE(w->hscPosOri->isVisible(), intera > schermo.width() - cornice);
        // As tall as the page, or the screen less a title bar.
        QVERIFY(w->height() >= std::min(schermo.height() - 40, w->PicSec->height() + 16 + w->PicTasti->height()));
        QCOMPARE(w->vscPosVert->isVisible(),
            w->PicSec->height() + 16
                > w->PicPrinc->height() + (w->hscPosOri->isVisible() ? w->hscPosOri->height() : 0));
        if (f < 0.7)
            QVERIFY(!w->hscPosOri->isVisible());
        if (f > 1.2)
            QVERIFY(w->hscPosOri->isVisible() && w->vscPosVert->isVisible());
        if (w->vscPosVert->isVisible()) {
            const int y = w->PicSec->y();
            const int passo = std::min(100, w->vscPosVert->maximum());
            w->vscPosVert->setValue(passo);
            QCOMPARE(w->PicSec->y(), y - passo);
        }
        w->vscPosVert->setValue(0);
        salvaSchermata(w, QStringLiteral("FrmVStampa-%1").arg(int(f * 100)));
        // Resizing keeps the layout: a wide window needs no horizontal bar at 0.67.
        w->resize(1000, 500);
        QCOMPARE(w->PicTasti->geometry().bottom(), w->height() - 1);
        w->close();
        QTRY_VERIFY(!AnteprimaCorrente());
    }
}

void TstFrmVStampa::paginaTroppoAlta()
{
    PaginaStampa p;
    p.larghezza = 210;
    p.altezza = 20000; // a paper roll 20 m long
    bool troncata = false;
    const QImage img = ImmaginePagina(p, 1, 96, &troncata);
    QVERIFY(troncata);
    QCOMPARE(img.height(), LatoMassimoImmagine);
    QVERIFY(AltezzaMassimaMm(1, 96) < 20000);
    p.altezza = 297;
    QVERIFY(!ImmaginePagina(p, 1, 96, &troncata).isNull());
    QVERIFY(!troncata);
}

void TstFrmVStampa::opzioniDiVisualizzazione()
{
    OpzSta opz;
    opz.Fatt = 0; // never set: 1
    frmVStaPar f;
    f.Carica(opz, 0);
    QCOMPARE(f.Valore(), 100);
    QCOMPARE(opz.Fatt, 1.0f);
    opz.Fatt = 1.8f; // as loaded with a screen factor of 1.5
    f.Carica(opz, 1.5);
    QCOMPARE(f.Valore(), 120);
    QCOMPARE(f.LabProp->text(), QStringLiteral("120"));
    QVERIFY(!f.CheMemVid->isChecked());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::mouseDClick(f.LabProp, Qt::LeftButton);
    QCOMPARE(f.Valore(), 67);
    QCOMPARE(f.LabProp->text(), QStringLiteral("67"));
    QVERIFY(f.CheMemVid->isChecked());
    salvaSchermata(&f, QStringLiteral("frmVStaPar"));
    QTest::mouseClick(f.ComOk, Qt::LeftButton);
    QVERIFY(!f.isVisible());
    f.Salva(opz, 1.5);
    QCOMPARE(opz.MemVid, qint16(1));
    QVERIFY(std::abs(opz.Fatt - 1.005f) < 1e-4);
}

namespace {
// The box around the dark pixels of a picture, in the picture's logical pixels.
QRectF inchiostro(const QImage& img)
{
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    const double r = img.devicePixelRatio();
    return x1 < 0 ? QRectF() : QRectF(x0 / r, y0 / r, (x1 - x0 + 1) / r, (y1 - y0 + 1) / r);
}
} // namespace

// The upper arrow and the Up key enlarge, as the thumb going up shows.
void TstFrmVStampa::barraInAltoIngrandisce()
{
    OpzSta opz;
    frmVStaPar f;
    f.Carica(opz, 0);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QScrollBar* b = f.VsbProp;
    QStyleOptionSlider o;
    o.initFrom(b);
    o.orientation = Qt::Vertical;
    o.minimum = b->minimum();
    o.maximum = b->maximum();
    o.sliderPosition = o.sliderValue = b->value();
    o.singleStep = b->singleStep();
    o.pageStep = b->pageStep();
    const QRect su = b->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSubLine, b);
    const QRect giu = b->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarAddLine, b);
    QVERIFY(su.center().y() < giu.center().y());
    QTest::mouseClick(b, Qt::LeftButton, {}, su.center());
    QCOMPARE(f.Valore(), 101);
    QCOMPARE(f.LabProp->text(), QStringLiteral("101"));
    QTest::mouseClick(b, Qt::LeftButton, {}, giu.center());
    QTest::mouseClick(b, Qt::LeftButton, {}, giu.center());
    QCOMPARE(f.Valore(), 99);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Up);
    QCOMPARE(f.Valore(), 100);
    // The thumb stands higher for a larger value.
    auto cima = [&] {
        o.sliderPosition = o.sliderValue = b->value();
        return b->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, b).top();
    };
    const int a100 = cima();
    f.ImpostaValore(200);
    QVERIFY(cima() < a100);
    // Limits as before: 20 to 300.
    f.ImpostaValore(1000);
    QCOMPARE(f.Valore(), 300);
    f.ImpostaValore(1);
    QCOMPARE(f.Valore(), 20);
}

// The sample text is as large as the preview draws 10-point Arial at the same value, whatever
// the screen factor of printouts; the white box holds the text without a large empty band.
void TstFrmVStampa::campioneComeAnteprima_data()
{
    QTest::addColumn<double>("fattoreSchermo");
    QTest::addColumn<int>("valore");
    QTest::newRow("1 a 100") << 1.0 << 100;
    QTest::newRow("1,6 a 100") << 1.6 << 100;
    QTest::newRow("1,67 a 67") << 1.67 << 67;
}

void TstFrmVStampa::campioneComeAnteprima()
{
    QFETCH(double, fattoreSchermo);
    QFETCH(int, valore);
    OpzSta opz;
    opz.Fatt = float(valore / 100.0 * fattoreSchermo); // as the options hold it once loaded
    frmVStaPar f;
    f.Carica(opz, fattoreSchermo);
    QCOMPARE(f.Valore(), valore);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // A window opens no wider than 2/3 of the screen, and the test screen is small.
    f.resize(f.sizeHint());
    QTRY_COMPARE(f.PicProva->height(), f.PicProva->sizeHint().height());
    salvaSchermata(&f, QStringLiteral("frmVStaPar-%1-%2").arg(fattoreSchermo).arg(valore));
    const QRectF campione = inchiostro(f.PicProva->grab().toImage());
    QVERIFY(campione.isValid());

    // The same two lines on a preview page at the factor the dialog stores.
    f.Salva(opz, fattoreSchermo);
    PaginaStampa p;
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(10);
    const QFontMetricsF fm(arial, &f);
    double y = 10;
    for (const char* riga :
        { "Testo di Prova. Grandezza dei Caratteri in stampa, ", "usando come Font base Arial di grandezza 10 " }) {
        ElementoPagina e;
        e.font = arial;
        e.testo = QString::fromUtf8(riga);
        e.box = QRectF(10, y, 190, 6);
        e.ascent = 4;
        p.elementi.push_back(e);
        y += fm.lineSpacing() * 25.4 / f.logicalDpiY(); // the line spacing of 10-point Arial, in mm
    }
    const QRectF pagina = inchiostro(ImmaginePagina(p, opz.Fatt, f.logicalDpiY()));
    const double rapporto = campione.width() / pagina.width();
    QVERIFY2(rapporto > 0.95 && rapporto < 1.05,
        qPrintable(QStringLiteral("campione %1 px in %3x%4, anteprima %2 px")
                       .arg(campione.width())
                       .arg(pagina.width())
                       .arg(f.PicProva->width())
                       .arg(f.PicProva->height())));
    // The box is about the text's size, not a large white area around it.
    QVERIFY2(campione.width() > 0.8 * f.PicProva->width() && campione.height() > 0.5 * f.PicProva->height(),
        qPrintable(QStringLiteral("testo %1x%2 in %3x%4")
                       .arg(campione.width())
                       .arg(campione.height())
                       .arg(f.PicProva->width())
                       .arg(f.PicProva->height())));
}

QTEST_MAIN(TstFrmVStampa)
#include "tst_frmvstampa.moc"
