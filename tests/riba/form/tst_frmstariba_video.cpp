// The bank receipts form at the screen factors of "Risoluzione Video", and F1 on it with the
// demo's help file.
#include "Avvio.h"
#include "AvvioConfigurazione.h"
#include "DlgAiuto.h"
#include "FinestraGuida.h"
#include "FrmStaRiBa.h"
#include "GuidaInLinea.h"
#include "MenuProva.h"
#include "MessaggiProva.h"
#include "Processo.h"
#include "Screenshot.h"
#include "TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextBrowser>

namespace {
// The form loaded as the start-up does it, with the settings of the given initialisation file.
struct Banco {
    // The temporary folder holds the initialisation file and is also the DirRiBa folder named in
    // it. Members are built in declaration order, so msg must stay above avvio, which is built
    // with it.
    TempDir dir;
    MenuProva menu;
    MessaggiProva msg;
    Avvio avvio { msg };
    // A QPointer clears itself when the form is destroyed elsewhere, which is why the destructor
    // tests it before deleting.
    QPointer<FrmStaRiBa> form;

    // risoluzione is copied verbatim under [Risoluzione Video], so one row can carry several
    // key=value lines joined by CRLF.
    explicit Banco(const QString& risoluzione)
    {
        StatoAvvio& st = avvio.Stato();
        st.ogMenu = &menu;
        // The fattori row "46-=1.5" is matched against this program key; changing it would leave
        // that row with the general factors.
        st.osKeyPrg = QStringLiteral("46");
        st.osFileIni = dir.scrivi(QStringLiteral("telvar.ini"),
            (QStringLiteral("[Base]\r\nDirRiBa=") + dir.path() + QStringLiteral("\r\n[Risoluzione Video]\r\n")
                + risoluzione + QStringLiteral("\r\n"))
                .toUtf8());
        menu.valori.insert(QStringLiteral("idazienda"), QStringLiteral("01"));
        menu.valori.insert(QStringLiteral("DescAzie"), QStringLiteral("Telvar Demo Spa"));
        // Configuration is linked and the settings are read before the form is built, because the
        // form's fonts and sizes must already reflect the factor when it loads.
        CollegaConfigurazione(avvio);
        avvio.leggiImpostazioni(avvio); // the start-up reads the screen factors here
        form = new FrmStaRiBa(avvio);
        form->Carica();
        form->show();
        // The form is made the active window so that focus and the simulated F1 key presses reach
        // its fields.
        QApplication::setActiveWindow(form);
    }
    ~Banco()
    {
        // The delete runs only while the QPointer still holds the form, so a form already
        // destroyed is not deleted twice.
        if (form) {
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            delete form;
        }
    }
};

// The demo's help file, compiled from the sources in the repository.
QString GuidaDemo(const TempDir& dir)
{
    // If TELVAR_SOURCE_DIR is unset, the sources are looked for under "/demo/aiuto".
    const QString sorgenti = qEnvironmentVariable("TELVAR_SOURCE_DIR") + QStringLiteral("/demo/aiuto");
    for (const QFileInfo& f : QDir(sorgenti).entryInfoList(QDir::Files))
        QFile::copy(f.absoluteFilePath(), dir.path(f.fileName()));
    // The exit result of the compiler is ignored; success is judged only by whether the .chm file
    // exists afterwards.
    esegui(QStringLiteral(TELVAR_CHMCMD), { QStringLiteral("telvar-effetti.hhp") }, dir.path());
    const QString chm = dir.path(QStringLiteral("telvar-effetti.chm"));
    // An empty string means the help file was not produced, and each caller turns that into a
    // failed QVERIFY2 with a hint about chmcmd.
    return QFileInfo::exists(chm) ? chm : QString();
}
} // namespace

class TstFrmStaRiBaVideo : public QObject {
    Q_OBJECT
private slots:
    void fattori_data();
    void fattori();
    void f1SulNumeroDistinta();
    void guidaDiOgniCampo_data();
    void guidaDiOgniCampo();
    void finestraDellaGuidaConIlSuoFattore();
};

void TstFrmStaRiBaVideo::fattori_data()
{
    QTest::addColumn<QString>("risoluzione");
    QTest::addColumn<double>("fattore");
    QTest::newRow("0.8") << "Generale=0.8" << 0.8;
    QTest::newRow("1") << "Generale=1" << 1.0;
    // Banco sets the program key to "46", so the "46-" entry overrides both Generale=-2 and
    // PersBase=1 and the expected factor is 1.5.
    QTest::newRow("1.5 from the function's own key") << "Generale=-2\r\nPersBase=1\r\n46-=1.5" << 1.5;
}

void TstFrmStaRiBaVideo::fattori()
{
    QFETCH(QString, risoluzione);
    QFETCH(double, fattore);
    const QFont normale = QApplication::font();
    Banco b(risoluzione);
    FrmStaRiBa* f = b.form;
    QCOMPARE(f->oiLoadOk, 1);
    // The factor the form settled on is read back from its odRisVidVal dynamic property.
    QCOMPARE(f->property("odRisVidVal").toDouble(), fattore);
    // Fonts and fields grew together.
    QCOMPARE(f->Txt(20)->font().pointSizeF(), normale.pointSizeF() * fattore);
    QCOMPARE(f->Label1(5)->font().pointSizeF(), normale.pointSizeF() * fattore);
    QCOMPARE(f->Che(1)->font().pointSizeF(), normale.pointSizeF() * fattore);
    // A date field is as wide as the text "00/00/00000" in the normal font plus 16 pixels, times
    // the factor, rounded; with an 80-pixel text at factor 1.5 that is qRound(96 × 1.5) = 144.
    const int largData = QFontMetrics(normale).horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    QCOMPARE(f->Txt(20)->width(), qRound(largData * fattore));
    // The date fits its field at every factor, and nothing is cut off.
    QVERIFY(f->Txt(10)->width() >= f->Txt(10)->fontMetrics().horizontalAdvance(f->Txt(10)->text()));
    // Every visible label or button must be at least its minimum size hint in both directions; on
    // failure the message names the widget and its text.
    for (QWidget* w : f->findChildren<QWidget*>())
        if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            QVERIFY2(w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height(),
                qPrintable(w->objectName() + QLatin1Char(' ') + w->property("text").toString()));
    // The factor goes into the file name, e.g. "FrmStaRiBa-fattore-0.8", so each data row keeps
    // its own screenshot.
    salvaSchermata(f, QStringLiteral("FrmStaRiBa-fattore-%1").arg(fattore));
}

void TstFrmStaRiBaVideo::f1SulNumeroDistinta()
{
    TempDir guida;
    const QString chm = GuidaDemo(guida);
    QVERIFY2(!chm.isEmpty(), "chmcmd (package fp-utils) did not compile demo/aiuto");
    Banco b(QStringLiteral("Generale=1"));
    // The help file must be set before F1 is pressed, because F1 opens the page from this file.
    ImpostaFileGuida(chm); // letter H of the launch data, as the start-up sets it
    b.form->Txt(20)->setFocus();
    QTest::keyClick(b.form->Txt(20), Qt::Key_F1);
    // GuidaAperta can yield null, so the pointer is tested before the window is used.
    FinestraGuida* g = GuidaAperta();
    QVERIFY(g && g->isVisible());
    QCOMPARE(g->ArgomentoCorrente(), QStringLiteral("/ricevute.htm")); // help context 40800
    QVERIFY(g->pagina->toPlainText().contains(QStringLiteral("Nr. Distinta")));
    salvaSchermata(g, QStringLiteral("FinestraGuida-FrmStaRiBa"));
    g->close();
}

void TstFrmStaRiBaVideo::guidaDiOgniCampo_data()
{
    QTest::addColumn<QString>("lancio");
    // Both RID rows pass the same launch string and differ only in the index chosen in ComTipoRid.
    QTest::addColumn<int>("tipoRid"); // -1: RiBa
    QTest::newRow("RiBa") << QString() << -1;
    QTest::newRow("RID a lunghezza fissa") << QStringLiteral("/J:Rid") << 0;
    QTest::newRow("SEPA SDD XML") << QStringLiteral("/J:Rid") << 1;
}

// F1 on the form opens a page that names every field and choice the form shows.
void TstFrmStaRiBaVideo::guidaDiOgniCampo()
{
    QFETCH(QString, lancio);
    QFETCH(int, tipoRid);
    TempDir guida;
    const QString chm = GuidaDemo(guida);
    QVERIFY2(!chm.isEmpty(), "chmcmd (package fp-utils) did not compile demo/aiuto");
    Banco b(QStringLiteral("Generale=1"));
    FrmStaRiBa* f = b.form;
    if (!lancio.isEmpty())
        f->AdattaAlLancio(lancio);
    if (tipoRid >= 0)
        f->ComTipoRid->setCurrentIndex(tipoRid);
    // The type combo appears only for a RID launch, and the B2B checkbox only when index 1 (SEPA
    // SDD XML) is selected.
    QCOMPARE(f->ComTipoRid->isVisible(), tipoRid >= 0);
    QCOMPARE(f->CheB2b->isVisible(), tipoRid == 1);
    ImpostaFileGuida(chm);
    // F1 is sent to the type combo when it is shown, otherwise to Txt(20).
    QWidget* campo = tipoRid >= 0 ? static_cast<QWidget*>(f->ComTipoRid) : f->Txt(20);
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_F1);
    FinestraGuida* g = GuidaAperta();
    QVERIFY(g && g->isVisible());
    // simplified() collapses runs of whitespace, so a multi-word label still matches even where
    // the page breaks it across lines.
    const QString pagina = g->pagina->toPlainText().simplified();
    g->close();
    // What the form shows as its own words; values (file name, batch date, printer) are not.
    QStringList testi;
    const QList<QWidget*> valori { f->LabFileName, f->labStaAttuale, f->LabEsito, f->LabDataPresentazione };
    for (QWidget* w : f->findChildren<QWidget*>()) {
        if (!w->isVisible() || valori.contains(w))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            testi << l->text();
        else if (auto* c = qobject_cast<QAbstractButton*>(w))
            testi << c->text();
        else if (auto* gr = qobject_cast<QGroupBox*>(w))
            testi << gr->title();
    }
    // Combo items are neither labels, buttons nor group boxes, so they are added by hand.
    if (tipoRid >= 0)
        testi << f->ComTipoRid->itemText(0) << f->ComTipoRid->itemText(1);
    // Without this, an empty list would let the loop below pass without checking anything.
    QVERIFY(testi.size() > 5);
    for (QString t : testi) {
        // Mnemonic ampersands and colons are removed before searching, e.g. "&Nr. Distinta:"
        // becomes "Nr. Distinta"; the search ignores case.
        t = t.remove(QLatin1Char('&')).remove(QLatin1Char(':')).simplified();
        if (!t.isEmpty())
            QVERIFY2(
                pagina.contains(t, Qt::CaseInsensitive), qPrintable(QStringLiteral("\"%1\" non descritto").arg(t)));
    }
}

void TstFrmStaRiBaVideo::finestraDellaGuidaConIlSuoFattore()
{
    // The lookup-help window takes "Help" (here over "PersBase"), the forms "PersBase".
    Banco b(QStringLiteral("Generale=-2\r\nPersBase=1\r\nHelp=1.5"));
    // The form uses PersBase (1) rather than Generale=-2, and is not affected by Help=1.5.
    QCOMPARE(b.form->property("odRisVidVal").toDouble(), 1.0);
    // prepara must be set, or the call below would have nothing to run.
    QVERIFY(DlgAiuto::prepara);
    QDialog aiuto;
    aiuto.resize(640, 400);
    DlgAiuto::prepara(&aiuto);
    QCOMPARE(aiuto.property("odRisVidVal").toDouble(), 1.5);
    // The dialog's size is scaled by the Help factor: 640×400 × 1.5 = 960×600.
    QCOMPARE(aiuto.size(), QSize(960, 600));
}

QTEST_MAIN(TstFrmStaRiBaVideo)
#include "tst_frmstariba_video.moc"
