/*
 * Tests the program's help viewer against a small help project that is compiled with chmcmd once
 * per run into a private temporary folder. It checks the sitemap parser, the FileChm reader, and
 * the FinestraGuida window that F1 opens on forms prepared by PreparaFinestra. The topic is found
 * from the HelpContextID of the focused field's frame or of the window. Ctrl+F1 and Alt+F1 open
 * the contents and the index tabs. Further cases cover links and history, .hlp names, unreadable
 * files and modal dialogs. cleanup closes the viewer and clears the help file after every test, so
 * each test starts without help.
 */
#include "FileChm.h"
#include "FinestraGuida.h"
#include "FinestraTelvar.h"
#include "GuidaInLinea.h"
#include "Processo.h"
#include "Screenshot.h"
#include "TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A small help project: contents, index, context numbers 100 and 120, two topics and an image.
QString CompilaGuida(const TempDir& dir)
{
    // The [MAP] and [ALIAS] sections link context numbers 100 and 120 to the two topics. The
    // form's HelpContextID values use these numbers.
    dir.scrivi(QStringLiteral("prova.hhp"), R"([OPTIONS]
Compatibility=1.1 or later
Compiled file=prova.chm
Contents file=sommario.hhc
Index file=indice.hhk
Default topic=intro.htm
Display compile progress=No
Language=0x410 Italiano (Italia)
Title=Guida di prova

[ALIAS]
IDH_INTRO=intro.htm
IDH_CAMPO=pagine/campo.htm

[MAP]
#define IDH_INTRO 100
#define IDH_CAMPO 120

[FILES]
intro.htm
pagine/campo.htm
)");
    // The introduction contains UTF-8 text, a relative link into a subfolder and an image. The
    // image must later be read back from the compiled file.
    dir.scrivi(QStringLiteral("intro.htm"),
        QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Introduzione</title></head><body>"
                       "<h1>Introduzione</h1><p>Perché leggere: vedere <a href=\"pagine/campo.htm\">il campo</a>.</p>"
                       "<img src=\"logo.png\"></body></html>")
            .toUtf8());
    QDir(dir.path()).mkpath(QStringLiteral("pagine"));
    dir.scrivi(QStringLiteral("pagine/campo.htm"),
        "<html><head><title>Campo</title></head><body><h1>Il campo della distinta</h1>"
        "<p><a href=\"../intro.htm\">Torna</a></p></body></html>");
    // A 12x12 image, whose size collegamentiAvantiIndietro checks after loading it through the
    // viewer.
    QImage logo(12, 12, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    logo.save(dir.path(QStringLiteral("logo.png")));
    // The contents use a backslash path and an &amp; entity. The tests expect "/pagine/campo.htm"
    // and a plain "&".
    dir.scrivi(QStringLiteral("sommario.hhc"), R"(<HTML><BODY><UL>
<LI> <OBJECT type="text/sitemap"><param name="Name" value="Introduzione"><param name="Local" value="intro.htm"></OBJECT>
<UL><LI> <OBJECT type="text/sitemap"><param name="Name" value="Il campo &amp; la distinta"><param name="Local" value="pagine\campo.htm"></OBJECT></UL>
</UL></BODY></HTML>)");
    // The index lists "campo" before "introduzione", so a search for "CAM" lands on the first
    // entry.
    dir.scrivi(QStringLiteral("indice.hhk"), R"(<HTML><BODY><UL>
<LI> <OBJECT type="text/sitemap"><param name="Name" value="campo"><param name="Local" value="pagine\campo.htm"></OBJECT>
<LI> <OBJECT type="text/sitemap"><param name="Name" value="introduzione"><param name="Local" value="intro.htm"></OBJECT>
</UL></BODY></HTML>)");
    // chmcmd runs inside the project folder so the relative names resolve. Any failure prints its
    // output and returns an empty path, which initTestCase reports.
    const Esito e = esegui(QStringLiteral(TELVAR_CHMCMD), { QStringLiteral("prova.hhp") }, dir.path());
    if (e.codice != 0 || !QFileInfo::exists(dir.path(QStringLiteral("prova.chm")))) {
        qWarning().noquote() << e.out << e.err;
        return {};
    }
    return dir.path(QStringLiteral("prova.chm"));
}

// A form as the function forms are: a field inside a frame with a topic, another field outside it.
struct FormGuida {
    QWidget form;
    QGroupBox* frame = new QGroupBox(QStringLiteral("Tipo di Elaborazione"));
    QLineEdit* nelFrame = new QLineEdit;
    QLineEdit* fuori = new QLineEdit;
    QList<int> tastiArrivati; // keys that reached the form's own handling

    FormGuida()
    {
        // The window carries context 100 and the frame carries 120. The field outside the frame
        // has none, so the window's context applies to it.
        form.setProperty("HelpContextID", 100);
        frame->setProperty("HelpContextID", 120);
        auto* lf = new QVBoxLayout(frame);
        lf->addWidget(nelFrame);
        auto* l = new QVBoxLayout(&form);
        l->addWidget(fuori);
        l->addWidget(frame);
        // The filter records F1 presses that reach the form itself and returns false, so it never
        // consumes them. An empty list means the help took the key first.
        form.installEventFilter(new Registra(this));
        PreparaFinestra(&form);
        form.show();
        QApplication::setActiveWindow(&form);
    }

    struct Registra : QObject {
        FormGuida* f;
        explicit Registra(FormGuida* f)
            : QObject(&f->form)
            , f(f)
        {
        }
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1)
                f->tastiArrivati << static_cast<QKeyEvent*>(e)->key();
            return false;
        }
    };
};
} // namespace

class TstGuida : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void mappaDelSito();
    void fileCompilato();
    void f1NelCampoDelFrame_data();
    void f1NelCampoDelFrame();
    void contestoSenzaArgomento();
    void ctrlF1Sommario();
    void altF1IndiceECerca();
    void collegamentiAvantiIndietro();
    void nomeHlp_data();
    void nomeHlp();
    void fileNonLeggibile();
    void daUnaFinestraModale();

private:
    TempDir m_dir;
    QString m_chm;
};

void TstGuida::initTestCase()
{
    // The help file is compiled once. m_dir keeps it for every test.
    m_chm = CompilaGuida(m_dir);
    QVERIFY2(!m_chm.isEmpty(), "chmcmd (package fp-utils) did not compile the help project");
}

void TstGuida::cleanup()
{
    if (FinestraGuida* g = GuidaAperta())
        g->close();
    // Clearing the file means a test that expects no help does not see the previous test's file.
    ImpostaFileGuida({});
}

void TstGuida::mappaDelSito()
{
    // The parser decodes entities such as &quot; and &#232; and accepts tags and attributes in any
    // case. It turns backslashes into slashes with a leading "/" and keeps one topic per Local
    // parameter. The first Name wins, so "titolo" is ignored. Objects that are not text/sitemap
    // are skipped, nested lists raise livello, and an entry with no Local has no topics, which
    // gives three entries.
    const QList<VoceGuida> v = LeggiMappaSito(R"(<ul><li><object type="text/sitemap">
        <param name="Name" value="Capitolo &quot;uno&quot;"><param name="Local" value="a.htm"></object>
        <UL><LI><OBJECT TYPE='text/sitemap'><PARAM NAME='name' VALUE='Sotto &#232;'>
        <PARAM name="Name" value="titolo"><param name="Local" value="dir\b.htm#x"><param name="Local" value="c.htm">
        </OBJECT></UL><li><object type="text/site properties"><param name="Name" value="no"></object>
        <li><object type="text/sitemap"><param name="Name" value="Libro"></object></ul>)");
    QCOMPARE(v.size(), 3);
    QCOMPARE(v[0].nome, QStringLiteral("Capitolo \"uno\""));
    QCOMPARE(v[0].argomenti, QStringList { QStringLiteral("/a.htm") });
    QCOMPARE(v[0].livello, 0);
    QCOMPARE(v[1].nome, QStringLiteral("Sotto è"));
    QCOMPARE(v[1].argomenti, (QStringList { QStringLiteral("/dir/b.htm#x"), QStringLiteral("/c.htm") }));
    QCOMPARE(v[1].livello, 1);
    QCOMPARE(v[2].nome, QStringLiteral("Libro"));
    QVERIFY(v[2].argomenti.isEmpty());
    QCOMPARE(v[2].livello, 0);
}

void TstGuida::fileCompilato()
{
    FileChm chm(m_chm);
    QVERIFY(chm.Aperto());
    QCOMPARE(chm.Titolo(), QStringLiteral("Guida di prova"));
    QCOMPARE(chm.ArgomentoIniziale(), QStringLiteral("/intro.htm"));
    QCOMPARE(chm.Sommario().size(), 2);
    QCOMPARE(chm.Sommario()[1].nome, QStringLiteral("Il campo & la distinta"));
    QCOMPARE(chm.Sommario()[1].livello, 1);
    QCOMPARE(chm.Indice().size(), 2);
    // The compiled map of [MAP] and [ALIAS].
    QCOMPARE(chm.Argomento(100), QStringLiteral("/intro.htm"));
    QCOMPARE(chm.Argomento(120), QStringLiteral("/pagine/campo.htm"));
    QVERIFY(chm.Argomento(121).isEmpty());
    QVERIFY(chm.Leggi(QStringLiteral("/logo.png")).has_value());
    QVERIFY(!chm.Leggi(QStringLiteral("/manca.htm")).has_value());
}

void TstGuida::f1NelCampoDelFrame_data()
{
    QTest::addColumn<bool>("nelFrame");
    QTest::addColumn<int>("modificatori");
    QTest::addColumn<QString>("argomento");
    // Each row says whether the focused field is in the frame, which modifiers go with F1, and
    // which topic is expected.
    QTest::newRow("field in the frame: the frame's topic") << true << int(Qt::NoModifier) << "/pagine/campo.htm";
    QTest::newRow("Shift+F1 as F1") << true << int(Qt::ShiftModifier) << "/pagine/campo.htm";
    QTest::newRow("no context anywhere: the window's") << false << int(Qt::NoModifier) << "/intro.htm";
}

void TstGuida::f1NelCampoDelFrame()
{
    QFETCH(bool, nelFrame);
    QFETCH(int, modificatori);
    QFETCH(QString, argomento);
    ImpostaFileGuida(m_chm);
    FormGuida f;
    QLineEdit* campo = nelFrame ? f.nelFrame : f.fuori;
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_F1, Qt::KeyboardModifiers(modificatori));
    FinestraGuida* g = GuidaAperta();
    QVERIFY(g && g->isVisible());
    QCOMPARE(g->ArgomentoCorrente(), argomento);
    QCOMPARE(g->schede->currentIndex(), 0); // the contents beside the topic
    QVERIFY(g->Avviso().isEmpty());
    // The key was consumed by the help and never reached the form's own filter.
    QVERIFY(f.tastiArrivati.isEmpty()); // the key went no further
    // The page text, the contents selection and the screenshot are checked only for the plain F1
    // row.
    if (nelFrame && modificatori == Qt::NoModifier) {
        QVERIFY(g->pagina->toPlainText().contains(QStringLiteral("Il campo della distinta")));
        QCOMPARE(g->sommario->currentItem()->text(0), QStringLiteral("Il campo & la distinta"));
        QVERIFY(!salvaSchermata(g, QStringLiteral("FinestraGuida-argomento")).isEmpty());
    }
}

void TstGuida::contestoSenzaArgomento()
{
    ImpostaFileGuida(m_chm);
    FormGuida f;
    // Context 999 has no topic. The viewer still opens on the default topic, with a notice that
    // names the number.
    f.form.setProperty("HelpContextID", 999);
    f.fuori->setFocus();
    // TastoGuida accepts 112 as the help key and sets it to 0 to show it was used. 113 is returned
    // unchanged, with false.
    int tasto = 112;
    QVERIFY(TastoGuida(tasto, 0, &f.form));
    QCOMPARE(tasto, 0);
    FinestraGuida* g = GuidaAperta();
    QCOMPARE(g->schede->currentIndex(), 0);
    QVERIFY2(g->Avviso().contains(QStringLiteral("999")), qPrintable(g->Avviso()));
    QCOMPARE(g->ArgomentoCorrente(), QStringLiteral("/intro.htm")); // the default topic
    // Other keys are not the help key.
    int altro = 113;
    QVERIFY(!TastoGuida(altro, 0, &f.form));
    QCOMPARE(altro, 113);
}

void TstGuida::ctrlF1Sommario()
{
    ImpostaFileGuida(m_chm);
    FormGuida f;
    f.nelFrame->setFocus();
    QTest::keyClick(f.nelFrame, Qt::Key_F1, Qt::ControlModifier);
    FinestraGuida* g = GuidaAperta();
    QVERIFY(g && g->isVisible());
    QCOMPARE(g->schede->currentIndex(), 0);
    QCOMPARE(g->sommario->topLevelItemCount(), 1);
    QCOMPARE(g->sommario->topLevelItem(0)->child(0)->text(0), QStringLiteral("Il campo & la distinta"));
    QCOMPARE(g->ArgomentoCorrente(), QStringLiteral("/intro.htm"));
    QCOMPARE(g->windowTitle(), QStringLiteral("Guida di prova"));
    // A click in the contents shows its topic.
    QTreeWidgetItem* voce = g->sommario->topLevelItem(0)->child(0);
    // Emitting itemClicked directly stands in for a mouse click on the child entry.
    emit g->sommario->itemClicked(voce, 0);
    QCOMPARE(g->ArgomentoCorrente(), QStringLiteral("/pagine/campo.htm"));
}

void TstGuida::altF1IndiceECerca()
{
    ImpostaFileGuida(m_chm);
    FormGuida f;
    f.fuori->setFocus();
    QTest::keyClick(f.fuori, Qt::Key_F1, Qt::AltModifier);
    FinestraGuida* g = GuidaAperta();
    QVERIFY(g && g->isVisible());
    // Alt+F1 opens the index on tab 1. Typing "CAM" selects "campo" regardless of case, and Return
    // shows its topic.
    QCOMPARE(g->schede->currentIndex(), 1);
    QCOMPARE(g->indice->count(), 2);
    QTest::keyClicks(g->cercaIndice, QStringLiteral("CAM"));
    QCOMPARE(g->indice->currentItem()->text(), QStringLiteral("campo"));
    QTest::keyClick(g->cercaIndice, Qt::Key_Return);
    QCOMPARE(g->ArgomentoCorrente(), QStringLiteral("/pagine/campo.htm"));
}

void TstGuida::collegamentiAvantiIndietro()
{
    ImpostaFileGuida(m_chm);
    FormGuida f;
    int tasto = 112;
    QVERIFY(TastoGuida(tasto, 2, &f.form));
    FinestraGuida* g = GuidaAperta();
    // MostraArgomento accepts a name without the leading slash.
    QVERIFY(g->MostraArgomento(QStringLiteral("intro.htm")));
    // The page's image comes from the help file.
    const QVariant img = g->pagina->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("logo.png")));
    QCOMPARE(img.value<QImage>().size(), QSize(12, 12));
    emit g->pagina->anchorClicked(QUrl(QStringLiteral("pagine/campo.htm")));
    QCOMPARE(g->ArgomentoCorrente(), QStringLiteral("/pagine/campo.htm"));
    // A relative link from a page in a folder.
    emit g->pagina->anchorClicked(QUrl(QStringLiteral("../intro.htm")));
    QCOMPARE(g->ArgomentoCorrente(), QStringLiteral("/intro.htm"));
    QVERIFY(g->indietro->isEnabled());
    g->indietro->click();
    QCOMPARE(g->ArgomentoCorrente(), QStringLiteral("/pagine/campo.htm"));
    QVERIFY(g->avanti->isEnabled());
    g->avanti->click();
    QCOMPARE(g->ArgomentoCorrente(), QStringLiteral("/intro.htm"));
}

// An .hlp name in any case is served when a .chm with the same base name exists. prova.chm exists
// in m_dir, manca.chm does not, and an empty name serves nothing.
void TstGuida::nomeHlp_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("servito");
    QTest::newRow("older extension, .chm there") << "prova.hlp" << true;
    QTest::newRow("older extension in capitals") << "prova.HLP" << true;
    QTest::newRow("older extension, no .chm") << "manca.hlp" << false;
    QTest::newRow(".chm missing") << "manca.chm" << false;
    QTest::newRow("empty") << "" << false;
}

void TstGuida::nomeHlp()
{
    QFETCH(QString, nome);
    QFETCH(bool, servito);
    // FileGuida is empty exactly when no help will be served.
    ImpostaFileGuida(nome.isEmpty() ? QString() : m_dir.path(nome));
    QCOMPARE(FileGuida().isEmpty(), !servito);
    FormGuida f;
    f.fuori->setFocus();
    QTest::keyClick(f.fuori, Qt::Key_F1);
    QCOMPARE(GuidaAperta() && GuidaAperta()->isVisible(), servito);
    // Without a help file F1 goes on to the window's own handling.
    QCOMPARE(f.tastiArrivati, servito ? QList<int> {} : QList<int> { Qt::Key_F1 });
}

void TstGuida::fileNonLeggibile()
{
    // The file holds bytes that are not a help file. The viewer still opens with a notice naming
    // the file, and the contents stay empty.
    ImpostaFileGuida(m_dir.scrivi(QStringLiteral("rotto.chm"), "non una guida"));
    FormGuida f;
    int tasto = 112;
    QVERIFY(TastoGuida(tasto, 0, &f.form));
    FinestraGuida* g = GuidaAperta();
    QVERIFY(g->isVisible());
    QVERIFY2(g->Avviso().contains(QStringLiteral("rotto.chm")), qPrintable(g->Avviso()));
    QCOMPARE(g->sommario->topLevelItemCount(), 0);
}

void TstGuida::daUnaFinestraModale()
{
    // A modal window blocks the others: the help opened from it must not be one of them.
    ImpostaFileGuida(m_chm);
    // The single-shot callback runs inside exec's event loop while the dialog is modal. A help
    // window that is not the dialog's child would be blocked. accept ends exec.
    QDialog dialogo;
    dialogo.setProperty("HelpContextID", 120);
    auto* campo = new QLineEdit(&dialogo);
    PreparaFinestra(&dialogo);
    bool bloccata = true;
    QString argomento;
    // GuidaAperta is null if F1 opened nothing. bloccata then stays true and the check below
    // fails.
    QTimer::singleShot(0, &dialogo, [&] {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_F1);
        if (FinestraGuida* g = GuidaAperta()) {
            bloccata = g->parentWidget() != &dialogo; // a modal window lets its own windows through
            argomento = g->ArgomentoCorrente();
        }
        dialogo.accept();
    });
    dialogo.exec();
    QVERIFY(!bloccata);
    QCOMPARE(argomento, QStringLiteral("/pagine/campo.htm"));
    // Once the modal window is gone the help opens on its own again.
    QWidget form;
    form.setProperty("HelpContextID", 100);
    PreparaFinestra(&form);
    form.show();
    int tasto = 112;
    QVERIFY(TastoGuida(tasto, 0, &form));
    QVERIFY(GuidaAperta() && !GuidaAperta()->parentWidget());
    QCOMPARE(GuidaAperta()->ArgomentoCorrente(), QStringLiteral("/intro.htm"));
}

QTEST_MAIN(TstGuida)
#include "tst_guida.moc"
