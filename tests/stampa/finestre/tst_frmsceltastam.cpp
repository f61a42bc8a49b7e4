// The destination dialog on real widgets (offscreen), real initialisation files and the private
// CUPS server of the test script (queues cattura, cattura2 and cattura3, the last one with five
// trays and five papers).
#include "Ambiente.h"
#include "CodaCups.h"
#include "CollegaIni.h"
#include "ContestoStampa.h"
#include "FrameFile.h"
#include "FrameFissa.h"
#include "FrameStampante.h"
#include "FrameVideo.h"
#include "FrmSceltaStam.h"
#include "GrigliaStampanti.h"
#include "IniFile.h"
#include "MenuProva.h"
#include "MessaggiProva.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "PannelloSalva.h"
#include "Screenshot.h"
#include "Stampa.h"
#include "StampaAttiva.h"
#include "Stampanti.h"
#include "TempDir.h"
#include "UscitaStampante.h"
#include "UtilStampe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QtTest>

namespace {

// mancaCups returns an empty string when the private server can be used.
bool cupsAvviato() { return mancaCups().isEmpty(); }

// Fails the calling test when the button is missing, hidden or disabled, so nothing passes by
// clicking a dead control. The click lands 8 px from the left edge at mid-height, not at the
// centre.
void clicca(QAbstractButton* b)
{
    QVERIFY(b);
    QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(b->objectName()));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// Column 1 of the grid holds the queue name; -1 when no row has it.
int rigaDi(QTableWidget* griglia, const QString& nome)
{
    for (int r = 0; r < griglia->rowCount(); ++r)
        if (griglia->item(r, 1)->text() == nome)
            return r;
    return -1;
}

// A real mouse click on the row's name cell, so the grid's own click handling runs.
void cliccaRiga(QTableWidget* griglia, const QString& nome)
{
    const int r = rigaDi(griglia, nome);
    QVERIFY2(r >= 0, qPrintable(nome));
    const QRect zona = griglia->visualItemRect(griglia->item(r, 1));
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, zona.center());
}

// Chooses an entry of a combo with the keyboard, as a clerk does.
void scegliVoce(QComboBox* combo, const QString& inizio)
{
    // Home, then Down presses, at most one per entry, until the text starts with the prefix; fails
    // if no entry matches.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && !combo->currentText().startsWith(inizio); ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QVERIFY2(combo->currentText().startsWith(inizio), qPrintable(combo->currentText()));
}

// Answers the next file dialog: the name typed and the filter chosen, or cancel with an empty name.
void rispondiFile(const QString& nome, int filtro = 0)
{
    // Polls every 50 ms until a QFileDialog is the active modal widget. An empty name rejects the
    // dialog.
    QTimer::singleShot(50, [nome, filtro] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) {
            rispondiFile(nome, filtro);
            return;
        }
        if (nome.isEmpty()) {
            dlg->reject();
            return;
        }
        // value() yields an empty filter when the index is past the end.
        if (!dlg->nameFilters().isEmpty())
            dlg->selectNameFilter(dlg->nameFilters().value(filtro));
        // fileNameEdit is the object name of the file-name box in Qt's own file dialog.
        if (auto* campo = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            campo->setText(nome);
        // Queued, so accept runs after this callback returns, inside the dialog's event loop.
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
    });
}

// The entry texts of a combo, in order.
QStringList voci(const QComboBox* combo)
{
    QStringList r;
    for (int i = 0; i < combo->count(); ++i)
        r << combo->itemText(i);
    return r;
}

} // namespace

class TstFrmSceltaStam : public QObject {
    Q_OBJECT
private slots:
    // The printer output, as the programs register it.
    void initTestCase() { RegistraStampante(); }
    // Before each test the active-print flag is reset to 0, so stampaInCorso's setting cannot
    // reach the others.
    void init() { ImpostaValoreStampaAttiva(0); }
    void stampanteCassettoECartaArrivanoAlLavoro();
    void stampantiNoCassetti_data();
    void stampantiNoCassetti();
    void formatiDisponibili();
    void stampantePredefinita();
    void stampanteAttuale_data();
    void stampanteAttuale();
    void fattoreInPercentualeEFlagSiNo();
    void testiInteri();
    void stampanteDaGrigliaSpegnePdfEEmail();
    void caselleVisibiliSoloConParametriPdf();
    void intervalloPagine_data();
    void intervalloPagine();
    void fileObbligatorio();
    void fissaSuCodaEInvioAlCampoSuccessivo();
    void salvaTuttoETerminaleCancellaLaSezione();
    void comuneCancellaChiavePerChiave();
    void salvaSoloSpuntati();
    void stampaInCorso();
    void sceltaDelFile();
    void doppioClicSuStampaSu();
    void schermate();
};

// The chosen queue, tray and paper are shown, saved, read back and sent to the server as job
// options.
void TstFrmSceltaStam::stampanteCassettoECartaArrivanoAlLavoro()
{
    // Skipped, not failed, when the private server is not running.
    if (!cupsAvviato())
        QSKIP("server CUPS privato non avviato (scripts/services/cups.sh, eseguito da scripts/test.sh)");
    Ambiente a("[EFFRB]\r\nStaVid=0\r\n");
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    // StaVid=0 shows the printer frame.
    QVERIFY(dlg.FraOpz(0)->isVisible());
    QVERIFY(dlg.Stampante->labTotStamp->text().startsWith(QStringLiteral("Stampanti disponibili: ")));
    const int riga = rigaDi(dlg.Stampante->GriPri, QStringLiteral("cattura3"));
    QVERIFY(riga >= 0);
    // Column 0 numbers the rows from 0.
    QCOMPARE(dlg.Stampante->GriPri->item(riga, 0)->text(), QString::number(riga));
    // The port column shows "capture:" followed by the TELVAR_CUPS_CAPTURE variable.
    const QString porta = QStringLiteral("capture:") + qEnvironmentVariable("TELVAR_CUPS_CAPTURE");
    QCOMPARE(dlg.Stampante->GriPri->item(riga, 2)->text(), porta);

    // Clicking a row sets both the queue name and its port in the options.
    cliccaRiga(dlg.Stampante->GriPri, QStringLiteral("cattura3"));
    QCOMPARE(a.opz.NomeStampante, QStringLiteral("cattura3"));
    QCOMPARE(a.opz.NomePorta, porta);
    // A "no setting" entry, then each tray as code and name in the queue's order; the code is what
    // is stored.
    QCOMPARE(voci(dlg.Stampante->cboCassetti),
        (QStringList { QStringLiteral("Nessuna impostazione - Default"), QStringLiteral("1 - Cassetto 1"),
            QStringLiteral("2 - Cassetto 2"), QStringLiteral("3 - Alimentazione manuale"),
            QStringLiteral("4 - Cassetto 3"), QStringLiteral("5 - Alimentatore buste") }));
    // Papers in the queue's order; the codes are not sorted.
    QCOMPARE(voci(dlg.Stampante->cboTipoCarta),
        (QStringList { QStringLiteral("Nessuna impostazione - Default"), QStringLiteral("9 - A4"),
            QStringLiteral("8 - A3"), QStringLiteral("1 - US Letter"), QStringLiteral("11 - A5"),
            QStringLiteral("5 - US Legal") }));
    scegliVoce(dlg.Stampante->cboCassetti, QStringLiteral("4 - "));
    scegliVoce(dlg.Stampante->cboTipoCarta, QStringLiteral("11 - "));
    // The codes chosen, 4 and 11, are stored; 2 is passed to ValoreOpz unchanged.
    QCOMPARE(a.opz.ValoreOpz(QStringLiteral("NumCassetto"), 2).toInt(), 4);
    QCOMPARE(a.opz.ValoreOpz(QStringLiteral("NumTipoCarta"), 2).toInt(), 11);
    // The label adds the tray to the queue name.
    QCOMPARE(dlg.labStaAttuale->text(), QStringLiteral("Stampante attuale: cattura3 - Cassetto 4"));
    // Choosing another printer starts again from no tray and no paper.
    cliccaRiga(dlg.Stampante->GriPri, QStringLiteral("cattura2"));
    // cattura2 has three trays besides the "no setting" entry, and the stored tray goes back to 0.
    QCOMPARE(dlg.Stampante->cboCassetti->count(), 4);
    QCOMPARE(a.opz.ValoreOpz(QStringLiteral("NumCassetto"), 2).toInt(), 0);
    // Chosen again, so the save below writes tray 4 and paper 11.
    cliccaRiga(dlg.Stampante->GriPri, QStringLiteral("cattura3"));
    scegliVoce(dlg.Stampante->cboCassetti, QStringLiteral("4 - "));
    scegliVoce(dlg.Stampante->cboTipoCarta, QStringLiteral("11 - "));

    // Saved for this print in the terminal's file, so the next load of the form has it.
    clicca(dlg.ComSalOpz);
    QVERIFY(dlg.Salva->isVisible());
    clicca(dlg.Salva->ComOk);
    clicca(dlg.ComChiudi);
    QVERIFY(!dlg.isVisible());
    QVERIFY(a.msg.testi.isEmpty());
    // Written to the terminal's file, with CRLF line ends like the rest of that file.
    QVERIFY(a.Terminale().contains("NomeStampante=cattura3\r\n"));
    QVERIFY(a.Terminale().contains("Cassetto=4\r\n"));
    QVERIFY(a.Terminale().contains("TipoCarta=11\r\n"));
    // A fresh options record read from the file has the same queue, tray and paper.
    OpzSta riletta;
    OpzioniStampa::IniOpzSta(a.ctx, riletta, QStringLiteral("RB"));
    QCOMPARE(riletta.NomeStampante, QStringLiteral("cattura3"));
    QCOMPARE(riletta.ValoreOpz(QStringLiteral("NumCassetto"), 2).toInt(), 4);
    QCOMPARE(riletta.ValoreOpz(QStringLiteral("NumTipoCarta"), 2).toInt(), 11);

    // The job of the form goes to that queue, tray and paper.
    Stampa job;
    UtilStampe::PreparaStampa(a.ctx, job);
    job.setOpzioniStampa(&a.opz);
    UtilStampe::IniParamStampa(a.ctx, a.opz.SezioneIni, job);
    QCOMPARE(job.Stampante(), QStringLiteral("cattura3"));
    // A title of its own picks this job out of the queue's jobs.
    const QString titolo = QStringLiteral("Scelta destinazione cassetto 4");
    job.ImpostaParametro(QStringLiteral("TitoloLavoro"), 12, titolo);
    // The jobs already there, so attendiLavoroCups waits for a new one.
    const QStringList prima = lavoriCups();
    bool annulla = false;
    job.ApriStampa(1, annulla);
    FontStampa f;
    UtilStampe::StiliTesta(a.ctx, job, f);
    UtilStampe::StiliCorpo(a.ctx, job, f);
    job.IniziaDocumento();
    UtilStampe::StampaTesta(a.ctx, job, QStringLiteral("Prova del cassetto"));
    job.ChiudiStampa();
    QVERIFY2(a.msg.testi.isEmpty(), qPrintable(a.msg.testi.join('|')));
    const QString lavoro = attendiLavoroCups(prima, titolo);
    QVERIFY2(!lavoro.isEmpty(), "nessun lavoro ricevuto dalla coda");
    const auto o = opzioniLavoroCups(lavoro);
    // Tray 4, listed as "Cassetto 3", reaches the server as InputSlot Tray3.
    QCOMPARE(o.value(QStringLiteral("opt:InputSlot")), QStringLiteral("Tray3"));
    // The paper may arrive as PageSize or as media; either one must be A5.
    QVERIFY2(o.value(QStringLiteral("opt:PageSize")) == QLatin1String("A5")
            || o.value(QStringLiteral("opt:media")) == QLatin1String("A5"),
        qPrintable(o.value(QStringLiteral("options"))));
}

// Queues listed in the StampantiNoCassetti customisation get neither tray nor paper choice.
void TstFrmSceltaStam::stampantiNoCassetti_data()
{
    QTest::addColumn<QString>("elenco");
    QTest::addColumn<QString>("stampante");
    QTest::addColumn<bool>("esclusa");
    // "tutte", in any case, excludes every queue.
    QTest::newRow("tutte, cattura3") << "tutte"
                                     << "cattura3" << true;
    QTest::newRow("tutte, cattura") << "TUTTE"
                                    << "cattura" << true;
    // A comma-delimited list, with or without commas at its ends.
    QTest::newRow("elenco con la stampante") << ",cattura2,cattura3,"
                                             << "cattura3" << true;
    QTest::newRow("elenco senza virgole ai lati") << "cattura3"
                                                  << "cattura3" << true;
    // Names match whole: cattura3 in the list does not exclude cattura, nor the reverse.
    QTest::newRow("nome intero: cattura non è cattura3") << ",cattura3,"
                                                         << "cattura" << false;
    QTest::newRow("nome intero: cattura3 non è cattura") << ",cattura,"
                                                         << "cattura3" << false;
    // Empty: the key is not inserted at all.
    QTest::newRow("vuoto") << ""
                           << "cattura3" << false;
}

void TstFrmSceltaStam::stampantiNoCassetti()
{
    if (!cupsAvviato())
        QSKIP("server CUPS privato non avviato");
    QFETCH(QString, elenco);
    QFETCH(QString, stampante);
    QFETCH(bool, esclusa);
    Ambiente a("[EFFRB]\nStaVid=0\nNomeStampante=" + stampante.toUtf8() + "\n");
    // Inserted only when not empty, so the "vuoto" row tests a missing key.
    if (!elenco.isEmpty())
        a.menu.valori.insert(QStringLiteral("Personal.Tutti.§StampantiNoCassetti"), elenco);
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    // An excluded queue has both combos disabled and empty; any other has them enabled with
    // entries.
    QCOMPARE(dlg.Stampante->cboCassetti->isEnabled(), !esclusa);
    QCOMPARE(dlg.Stampante->cboTipoCarta->isEnabled(), !esclusa);
    QCOMPARE(dlg.Stampante->cboCassetti->count() == 0, esclusa);
    QCOMPARE(dlg.Stampante->cboTipoCarta->count() == 0, esclusa);
}

// The list of papers of the current queue, and a saved queue the server no longer has.
void TstFrmSceltaStam::formatiDisponibili()
{
    if (!cupsAvviato())
        QSKIP("server CUPS privato non avviato");
    Ambiente a("[EFFRB]\nStaVid=0\nNomeStampante=cattura3\n");
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    // A4 is marked ATTUALE although the file names no paper; the entries are separated by CRLF.
    clicca(dlg.Stampante->ComPaperSize);
    QCOMPARE(a.msg.testi.value(0),
        QStringLiteral(
            "Formati disponibili \r\n9 - A4 (ATTUALE)\r\n8 - A3\r\n1 - US Letter\r\n11 - A5\r\n5 - US Legal"));
    // A queue the server does not know (removed since it was saved).
    Ambiente b("[EFFRB]\nStaVid=0\nNomeStampante=sparita\n");
    // The unknown queue leaves only the "no setting" tray entry, and the paper button gives the
    // driver error message.
    b.Carica();
    FrmSceltaStam dlg2(b.ctx, b.file, b.opz);
    QVERIFY(dlg2.VisDecodOk());
    dlg2.show();
    QCOMPARE(voci(dlg2.Stampante->cboCassetti), QStringList { QStringLiteral("Nessuna impostazione - Default") });
    clicca(dlg2.Stampante->ComPaperSize);
    QCOMPARE(b.msg.testi, QStringList { QStringLiteral("Errore nel driver nella ricerca informazioni Papersize") });
}

// "Stampante predefinita" switches to the server's default, for the printer and for the
// fixed-width destination.
void TstFrmSceltaStam::stampantePredefinita()
{
    if (!cupsAvviato())
        QSKIP("server CUPS privato non avviato");
    Ambiente a("[EFFRB]\nStaVid=0\nNomeStampante=cattura3\nCassetto=2\n");
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    // Tray 2 from the file.
    QCOMPARE(dlg.Stampante->cboCassetti->currentText(), QStringLiteral("2 - Cassetto 2"));
    // The default queue also resets the tray to 0 and selects its grid row.
    clicca(dlg.ComUsaDef);
    QCOMPARE(a.opz.NomeStampante, QStringLiteral("cattura")); // the user's CUPS default
    QCOMPARE(a.opz.ValoreOpz(QStringLiteral("NumCassetto"), 2).toInt(), 0);
    QCOMPARE(dlg.Stampante->cboCassetti->currentIndex(), 0);
    QCOMPARE(dlg.Stampante->GriPri->currentRow(), rigaDi(dlg.Stampante->GriPri, QStringLiteral("cattura")));
    // Fixed width: the default queue becomes the target.
    clicca(dlg.OptStampaSu(3));
    clicca(dlg.ComUsaDef);
    QCOMPARE(a.opz.FisFileName, QStringLiteral("cattura"));
    QVERIFY(a.opz.FisStampante);
    QVERIFY(a.msg.testi.isEmpty());
}

// The label names the queue the jobs go to: the server's default (cattura) when the options name
// none or one the server does not have.
void TstFrmSceltaStam::stampanteAttuale_data()
{
    // Each row gives the terminal's file, whether PDF creation is on, and the description
    // expected.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("nessuna: la predefinita") << QByteArray("[EFFRB]\nStaVid=0\n") << false << QStringLiteral("cattura");
    QTest::newRow("scelta") << QByteArray("[EFFRB]\nStaVid=0\nNomeStampante=cattura3\nCassetto=2\n") << false
                            << QStringLiteral("cattura3 - Cassetto 2");
    // A missing queue falls back to the default and names the missing one in brackets.
    QTest::newRow("non installata") << QByteArray("[EFFRB]\nStaVid=0\nNomeStampante=HP LaserJet 4\n") << false
                                    << QStringLiteral("cattura (HP LaserJet 4 non disponibile)");
    // The automatic PDF replaces the queue only when UsaPdfCreator is on, which the pdf column
    // inserts.
    QTest::newRow("pdf automatico") << QByteArray("[EFFRB]\nStaVid=0\nPdfNomeAutom=S\n") << true
                                    << QStringLiteral("Pdf automatico (al posto di cattura)");
    QTest::newRow("video") << QByteArray("[EFFRB]\nStaVid=1\n") << false << QStringLiteral("Video");
}

void TstFrmSceltaStam::stampanteAttuale()
{
    if (!cupsAvviato())
        QSKIP("server CUPS privato non avviato");
    QFETCH(QByteArray, ini);
    QFETCH(bool, pdf);
    QFETCH(QString, atteso);
    Ambiente a(ini);
    // Inserted before Carica, so loading sees it.
    if (pdf)
        a.menu.valori.insert(QStringLiteral("UsaPdfCreator"), QStringLiteral("S"));
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    // Label and DescrStampanteAttuale give the same description.
    QCOMPARE(dlg.labStaAttuale->text(), QStringLiteral("Stampante attuale: ") + atteso);
    QCOMPARE(Stampanti::DescrStampanteAttuale(a.ctx, a.opz), atteso);
    // Only the printer destination without PDF sends a job to a queue.
    if (pdf || a.opz.StaVid != OpzSta::Stampante)
        return;
    // A job of these options goes to that queue.
    Stampa job;
    job.setOpzioniStampa(&a.opz);
    UtilStampe::PreparaStampa(a.ctx, job);
    UtilStampe::IniParamStampa(a.ctx, a.opz.SezioneIni, job, {}, 0);
    // An empty job queue means the server's default. The expected queue is the first word, so
    // "cattura3 - Cassetto 2" gives cattura3.
    QCOMPARE(job.Stampante().isEmpty() ? QStringLiteral("cattura") : job.Stampante(),
        atteso.section(QLatin1Char(' '), 0, 0));
}

// The display factor speaks in % wherever it is shown, the screen factor of printouts taken out
// (0.67 saved, 1.67 screen factor: 1.1189 held, "67%" shown); page memory is a Sì/No flag.
void TstFrmSceltaStam::fattoreInPercentualeEFlagSiNo()
{
    // Once with page memory off and once on.
    for (const char* memVid : { "0", "1" }) {
        Ambiente a(QByteArray("[EFFRB]\nStaVid=1\nFatt=0.67\nMemVid=") + memVid + "\n");
        // The screen factor multiplies the saved one.
        a.ctx.fattoreVideoStampa = 1.67;
        a.Carica();
        // Held as 0.67 × 1.67 = 1.1189, within 1e-4 for float rounding.
        QVERIFY(std::abs(a.opz.Fatt - 1.1189f) < 1e-4);
        FrmSceltaStam dlg(a.ctx, a.file, a.opz);
        QVERIFY(dlg.VisDecodOk());
        dlg.show();
        const QString siNo = qstrcmp(memVid, "1") == 0 ? QStringLiteral("Sì") : QStringLiteral("No");
        // Shown as the saved factor, 67%, not the held 1.1189.
        QCOMPARE(dlg.Video->labFatt->text(), QStringLiteral("67%"));
        QCOMPARE(dlg.Video->LabMemVid->text(), siNo);
        clicca(dlg.ComSalOpz);
        QCOMPARE(dlg.Salva->LabValParam(8)->text(), QStringLiteral("67%"));
        QCOMPARE(dlg.Salva->LabValParam(9)->text(), siNo);
        // Saved as before: the factor without the screen's.
        clicca(dlg.Salva->ComOk);
        // Written back as 1.1189 / 1.67 = 0.67, with the file's own LF line ends.
        QVERIFY2(a.Terminale().contains("\nFatt=0.67\n"), a.Terminale().constData());
    }
}

// Nothing is cut: the combos' first entry and a long path in the save panel show whole.
void TstFrmSceltaStam::testiInteri()
{
    // Combos and the save panel's path label must show their text uncut.
    if (!cupsAvviato())
        QSKIP("server CUPS privato non avviato");
    const QString lungo = QStringLiteral("/home/ufficio/Documenti/Amministrazione/Banche/Distinte effetti "
                                         "presentate/2026/distinta-effetti-riepilogo.csv");
    // A long path as FileName, shown in the save panel below.
    Ambiente a("[EFFRB]\nStaVid=0\nNomeStampante=cattura3\nFileName=" + lungo.toUtf8() + "\n");
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // For each combo the style's edit-field rectangle must be at least as wide as the text's
    // advance.
    for (QComboBox* c : { dlg.Stampante->cboCassetti, dlg.Stampante->cboTipoCarta }) {
        QCOMPARE(c->currentText(), QStringLiteral("Nessuna impostazione - Default"));
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.editable = c->isEditable();
        o.currentText = c->currentText();
        const QRect campo = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
        QVERIFY2(campo.width() >= c->fontMetrics().horizontalAdvance(c->currentText()),
            qPrintable(QStringLiteral("%1: %2 px").arg(c->objectName()).arg(campo.width())));
    }
    // The height before the save panel opens, compared after it closes.
    const int altezzaDialogo = dlg.height();
    clicca(dlg.ComSalOpz);
    QLabel* percorso = dlg.Salva->LabValParam(2);
    // The label may hold zero-width spaces as break points; removed, the text is exactly the path.
    QCOMPARE(percorso->text().remove(QChar(0x200B)), lungo);
    // No part of the path wider than its column: it breaks after a separator.
    QVERIFY2(percorso->width() >= percorso->minimumSizeHint().width(), qPrintable(QString::number(percorso->width())));
    // Nor cut at the bottom: the window leaves room for every line it wraps over.
    QVERIFY2(percorso->height() >= percorso->heightForWidth(percorso->width()),
        qPrintable(
            QStringLiteral("%1 px < %2 px").arg(percorso->height()).arg(percorso->heightForWidth(percorso->width()))));
    // Captured with the panel open and the path wrapped.
    salvaSchermata(&dlg, QStringLiteral("sceltastam-salva-percorso"));
    // Leaving the panel gives the dialog back its own height: no empty band under its frames.
    clicca(dlg.Salva->ComAnnulla);
    // Closing the panel gives back exactly the old height.
    QCOMPARE(dlg.height(), altezzaDialogo);
}

// Choosing a queue from the grid turns off the automatic PDF and the sending by e-mail.
void TstFrmSceltaStam::stampanteDaGrigliaSpegnePdfEEmail()
{
    if (!cupsAvviato())
        QSKIP("server CUPS privato non avviato");
    // The file asks for both; the menu below enables both features.
    Ambiente a("[EFFRB]\nStaVid=0\nPdfNomeAutom=S\nInviaEmail=S\n");
    a.menu.valori.insert(QStringLiteral("UsaPdfCreator"), QStringLiteral("S"));
    a.menu.valori.insert(QStringLiteral("StampeEmail"), QStringLiteral("S"));
    // The mail login is known, so ticking "Invia per Email" asks nothing.
    a.menu.valori.insert(QStringLiteral("EmailLogin"), QStringLiteral("ufficio"));
    a.menu.valori.insert(QStringLiteral("EmailPwd"), QStringLiteral("segreta"));
    a.Carica();
    // Loading turns PdfNomeAutom=S into PdfAutomAbil.
    QVERIFY(a.opz.BoolOpz(QStringLiteral("PdfAutomAbil")));
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    QVERIFY(dlg.Stampante->ChePdfAutom->isVisible() && dlg.Stampante->ChePdfAutom->isChecked());
    QVERIFY(dlg.Stampante->CheInviaEmail->isVisible() && dlg.Stampante->CheInviaEmail->isChecked()
        && dlg.Stampante->CheInviaEmail->isEnabled());
    // A queue chosen from the grid clears both boxes and disables the e-mail one.
    cliccaRiga(dlg.Stampante->GriPri, QStringLiteral("cattura2"));
    QCOMPARE(a.opz.NomeStampante, QStringLiteral("cattura2"));
    QVERIFY(!dlg.Stampante->ChePdfAutom->isChecked());
    QVERIFY(!dlg.Stampante->CheInviaEmail->isChecked());
    QVERIFY(!dlg.Stampante->CheInviaEmail->isEnabled());
    QVERIFY(!a.opz.BoolOpz(QStringLiteral("PdfAutomAbil")));
    QVERIFY(!a.opz.BoolOpz(QStringLiteral("EmailInvia")));
    // The boxes store what the clerk ticks.
    clicca(dlg.Stampante->ChePdfAutom);
    QVERIFY(a.opz.BoolOpz(QStringLiteral("PdfAutomAbil")));
    QVERIFY(dlg.Stampante->CheInviaEmail->isEnabled());
    clicca(dlg.Stampante->CheInviaEmail);
    QVERIFY(a.opz.BoolOpz(QStringLiteral("EmailInvia")));
    // "Stampante predefinita" with the automatic PDF on only switches the PDF off.
    clicca(dlg.ComUsaDef);
    // With the PDF on, the default button keeps cattura2 and switches off PDF and e-mail.
    QCOMPARE(a.opz.NomeStampante, QStringLiteral("cattura2"));
    QVERIFY(!a.opz.BoolOpz(QStringLiteral("PdfAutomAbil")));
    QVERIFY(!a.opz.BoolOpz(QStringLiteral("EmailInvia")));
}

void TstFrmSceltaStam::caselleVisibiliSoloConParametriPdf()
{
    // Menu values for the two PDF options and for e-mail, with the visibility expected of each
    // box.
    struct Caso {
        const char* creator;
        const char* pdf995;
        const char* email;
        bool pdf, invia;
    };
    // Either PDF option shows the PDF box. The e-mail box also needs StampeEmail S: e-mail without
    // PDF stays hidden. Empty values count as off.
    const Caso casi[] = {
        { "N", "N", "S", false, false },
        { "S", "N", "N", true, false },
        { "N", "S", "S", true, true },
        { "", "", "", false, false },
    };
    for (const Caso& c : casi) {
        Ambiente a("[EFFRB]\nStaVid=1\n");
        a.menu.valori.insert(QStringLiteral("UsaPdfCreator"), QString::fromLatin1(c.creator));
        a.menu.valori.insert(QStringLiteral("UsaPdf995"), QString::fromLatin1(c.pdf995));
        a.menu.valori.insert(QStringLiteral("StampeEmail"), QString::fromLatin1(c.email));
        a.Carica();
        FrmSceltaStam dlg(a.ctx, a.file, a.opz);
        QVERIFY(dlg.VisDecodOk());
        // isVisibleTo the printer frame, since the dialog is never shown.
        QCOMPARE(dlg.Stampante->ChePdfAutom->isVisibleTo(dlg.FraOpz(0)), c.pdf);
        QCOMPARE(dlg.Stampante->CheInviaEmail->isVisibleTo(dlg.FraOpz(0)), c.invia);
    }
}

// Start page above end page is refused; empty or non-numeric boxes are let through.
void TstFrmSceltaStam::intervalloPagine_data()
{
    QTest::addColumn<QString>("da");
    QTest::addColumn<QString>("a");
    QTest::addColumn<bool>("chiude");
    QTest::newRow("5 a 3") << "5"
                           << "3" << false;
    QTest::newRow("caselle vuote") << ""
                                   << "" << true;
    QTest::newRow("3 a 5") << "3"
                           << "5" << true;
    QTest::newRow("non numeri") << "x"
                                << "y" << true;
}

void TstFrmSceltaStam::intervalloPagine()
{
    QFETCH(QString, da);
    QFETCH(QString, a);
    QFETCH(bool, chiude);
    Ambiente amb("[EFFRB]\nStaVid=1\n");
    amb.Carica();
    FrmSceltaStam dlg(amb.ctx, amb.file, amb.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    // StaVid=1 shows the video frame and sets VideoDiretto.
    QVERIFY(dlg.FraOpz(1)->isVisible());
    QVERIFY(!dlg.FraOpz(0)->isVisible());
    QVERIFY(amb.opz.VideoDiretto);
    // Typed in the video frame's boxes; the printer frame's twins, 10 and 20, follow.
    QTest::keyClicks(dlg.Txt(30), da);
    QTest::keyClicks(dlg.Txt(40), a);
    QCOMPARE(dlg.Txt(10)->text(), da); // the twin box of the printer frame
    QCOMPARE(dlg.Txt(20)->text(), a);
    clicca(dlg.ComChiudi);
    QCOMPARE(!dlg.isVisible(), chiude);
    QCOMPARE(amb.msg.testi.isEmpty(), chiude);
    if (!chiude) {
        QCOMPARE(amb.msg.testi.value(0), QStringLiteral("Selezione Pagina Da maggiore di Pagina A"));
        // Stored as typed, even though Chiudi refused them.
        QCOMPARE(amb.opz.ValoreOpz(QStringLiteral("PaginaDa"), 2).toInt(), 5);
        QCOMPARE(amb.opz.ValoreOpz(QStringLiteral("PaginaA"), 2).toInt(), 3);
        // The close box asks the same.
        dlg.close();
        QVERIFY(dlg.isVisible());
        QCOMPARE(amb.msg.testi.size(), 2);
    }
}

// A file destination needs a file name; fixed width needs only its own.
void TstFrmSceltaStam::fileObbligatorio()
{
    // Only FisFileName is set; FileName is empty.
    Ambiente a("[EFFRB]\nStaVid=1\nFisFileName=/tmp/fissa.txt\n");
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    // File destination with no name: Chiudi is refused with one message.
    clicca(dlg.OptStampaSu(2));
    QCOMPARE(a.opz.StaVid, OpzSta::File);
    QVERIFY(dlg.FraOpz(2)->isVisible());
    clicca(dlg.ComChiudi);
    QVERIFY(dlg.isVisible());
    QCOMPARE(a.msg.testi,
        QStringList { QStringLiteral("In caso di stampa su file è obbligatorio specificare il nome file.") });
    // The fixed-width destination has its file: it closes.
    clicca(dlg.OptStampaSu(3));
    // The fixed-width destination has FisFileName, so the dialog closes.
    clicca(dlg.ComChiudi);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(a.opz.StaVid, OpzSta::Fissa);
}

// Fixed-width fields commit on Enter or Tab, and a queue is chosen from its grid.
void TstFrmSceltaStam::fissaSuCodaEInvioAlCampoSuccessivo()
{
    // StaVid=3 opens on the fixed-width frame with 66 lines.
    Ambiente a("[EFFRB]\nStaVid=3\nFisRighe=66\n");
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    // Waits for activation, so focus and key presses reach the fields.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY(dlg.FraOpz(3)->isVisible());
    QCOMPARE(dlg.Fissa->TxtFisRighe->text(), QStringLiteral("66"));
    dlg.Fissa->TxtFisRighe->setFocus();
    dlg.Fissa->TxtFisRighe->selectAll();
    QTest::keyClicks(dlg.Fissa->TxtFisRighe, QStringLiteral("72"));
    // Enter stores 72 and moves focus on.
    QTest::keyClick(dlg.Fissa->TxtFisRighe, Qt::Key_Return);
    QCOMPARE(a.opz.FisRighe, qint16(72));
    QVERIFY(!dlg.Fissa->TxtFisRighe->hasFocus()); // Enter moved on
    dlg.Fissa->TxtFisCodIniComp->setFocus();
    QTest::keyClicks(dlg.Fissa->TxtFisCodIniComp, QStringLiteral("27,15"));
    // Tab leaving the field stores the text.
    QTest::keyClick(dlg.Fissa->TxtFisCodIniComp, Qt::Key_Tab);
    QCOMPARE(a.opz.FisCodIniComp, QStringLiteral("27,15"));
    clicca(dlg.Fissa->CheFisUtilComp);
    QVERIFY(a.opz.FisUtilComp);
    // The queue part needs the server; the rest runs without it.
    if (!cupsAvviato())
        return;
    // A row of the ports grid sets the queue as FisFileName, FisStampante on, and both labels.
    cliccaRiga(dlg.Fissa->GriPorte, QStringLiteral("cattura2"));
    QCOMPARE(a.opz.FisFileName, QStringLiteral("cattura2"));
    QVERIFY(a.opz.FisStampante);
    QCOMPARE(dlg.Fissa->LabFileStampaFis->text(), QStringLiteral("cattura2"));
    QCOMPARE(dlg.labStaAttuale->text(), QStringLiteral("Stampante attuale: Fissa su stampante: cattura2"));
    // Enter on a row takes it as well.
    dlg.Fissa->GriPorte->setFocus();
    dlg.Fissa->GriPorte->setCurrentCell(rigaDi(dlg.Fissa->GriPorte, QStringLiteral("cattura3")), 1);
    QTest::keyClick(dlg.Fissa->GriPorte, Qt::Key_Return);
    QCOMPARE(a.opz.FisFileName, QStringLiteral("cattura3"));
}

void TstFrmSceltaStam::salvaTuttoETerminaleCancellaLaSezione()
{
    // The terminal's file has a comment line, an unknown key Vecchia in the section, and another
    // section.
    Ambiente a("; terminale\r\n[EFFRB]\r\nStaVid=1\r\nVecchia=1\r\n[Altro]\r\nChiave=valore\r\n");
    a.Carica();
    // Set in the options after loading, so only the save can put it in the file.
    a.opz.NomeStampante = QStringLiteral("cattura2");
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    clicca(dlg.OptStampaSu(2));
    clicca(dlg.File->OptSepCampi(1)); // ";"
    clicca(dlg.File->OptDelimStr(0)); // no qualifier
    clicca(dlg.File->CheNumNoForm);
    // In save mode the panel has everything ticked, the terminal's file and "this print" chosen.
    clicca(dlg.ComSalOpz);
    QCOMPARE(dlg.Salva->FraQualeIni->title(), QStringLiteral("Dove salvare"));
    QCOMPARE(dlg.Salva->ComOk->text(), QStringLiteral("&Salvare"));
    QCOMPARE(dlg.Salva->LabValParam(0)->text(), QStringLiteral("File"));
    QCOMPARE(dlg.Salva->LabValParam(5)->text(), QStringLiteral(";"));
    QCOMPARE(dlg.Salva->LabValParam(7)->text(), QStringLiteral("Sì"));
    QCOMPARE(dlg.Salva->LabValParam(21)->text(), QStringLiteral("Default"));
    // NumParametri is the number of tick boxes.
    for (int i = 0; i < PannelloSalva::NumParametri; ++i)
        QVERIFY(dlg.Salva->Check1(i)->isChecked());
    QVERIFY(dlg.Salva->OptIniPers->isChecked());
    QVERIFY(dlg.Salva->OptSalInStamp->isChecked());
    clicca(dlg.Salva->ComOk);
    QVERIFY(!dlg.Salva->isVisible());
    const QByteArray t = a.Terminale();
    // Saved in place: the comment stays, StaVid becomes 2, and Vecchia stays where it was.
    QVERIFY2(t.startsWith("; terminale\r\n[EFFRB]\r\nStaVid=2\r\nVecchia=1\r\n"), t.constData());
    for (const char* riga : { "SepCampi=59\r\n", "DelimStr=-1\r\n", "NumNoForm=-1\r\n", "NomeStampante=cattura2\r\n",
             "FisColonne=80\r\n", "PdfNomeAutom=N\r\n", "InviaEmail=N\r\n", "FileForm=0\r\n" })
        QVERIFY2(t.contains(riga), riga);
    // Tray and paper 0 and blank texts are never written.
    for (const char* chiave : { "Cassetto=", "TipoCarta=", "FileName=", "NomePorta=", "RadSepCampo=" })
        QVERIFY2(!t.contains(chiave), chiave);
    // The other section is untouched.
    QVERIFY(t.contains("[Altro]\r\nChiave=valore\r\n"));
    // Read back: the same options.
    OpzSta riletta;
    OpzioniStampa::IniOpzSta(a.ctx, riletta, QStringLiteral("RB"));
    // SepCampi 59, the character code of ';', reads back as ";".
    QCOMPARE(riletta.SepCampi, QStringLiteral(";"));
    QVERIFY(riletta.DelimStr.isEmpty());
    QVERIFY(riletta.NumNoForm);

    // Delete mode starts with nothing ticked; everything ticked in the terminal's file: the section goes.
    clicca(dlg.ComCancOpz);
    // Delete mode renames the frame and the button.
    QCOMPARE(dlg.Salva->FraQualeIni->title(), QStringLiteral("Dove cancellare"));
    QCOMPARE(dlg.Salva->ComOk->text(), QStringLiteral("&Cancellare"));
    QVERIFY(!dlg.Salva->Check1(0)->isChecked());
    // Everything ticked in the terminal's file removes the whole section, Vecchia included; the
    // comment and the other section stay.
    clicca(dlg.Salva->ComSelTutto);
    clicca(dlg.Salva->ComOk);
    QCOMPARE(a.Terminale(), QByteArray("; terminale\r\n[Altro]\r\nChiave=valore\r\n"));
    QVERIFY(a.msg.testi.isEmpty());
}

void TstFrmSceltaStam::comuneCancellaChiavePerChiave()
{
    // The second text is the common file, section [Opzioni Stampa].
    Ambiente a("[EFFRB]\nStaVid=1\n",
        "[Opzioni Stampa]\r\nStaVid=0\r\nSepCampi=59\r\nCassetto=2\r\nAltra=1\r\nFisRighe=70\r\n");
    a.Carica();
    // FisRighe 70 comes from the common file; the terminal's file lacks it.
    QCOMPARE(a.opz.FisRighe, qint16(70));
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    // Deleting everything from the common defaults removes the known keys one by one. Altra,
    // unknown, stays, and the terminal's file is untouched.
    clicca(dlg.ComCancOpz);
    clicca(dlg.Salva->ComSelTutto);
    clicca(dlg.Salva->OptIniStd);
    clicca(dlg.Salva->OptSalInDef);
    clicca(dlg.Salva->ComOk);
    QCOMPARE(a.Comune(), QByteArray("[Opzioni Stampa]\r\nAltra=1\r\n"));
    QCOMPARE(a.Terminale(), QByteArray("[EFFRB]\nStaVid=1\n"));
    // Saving into the common defaults writes there, key by key.
    clicca(dlg.ComSalOpz);
    // Only two keys are ticked and appended after Altra. SepCampi comes before FisRighe, in panel
    // order, though it was ticked second.
    clicca(dlg.Salva->ComDeSelTutto);
    clicca(dlg.Salva->Check1(15)); // "FisRighe"
    clicca(dlg.Salva->Check1(5)); // "SepCampi"
    clicca(dlg.Salva->OptIniStd);
    clicca(dlg.Salva->OptSalInDef);
    clicca(dlg.Salva->ComOk);
    QCOMPARE(a.Comune(), QByteArray("[Opzioni Stampa]\r\nAltra=1\r\nSepCampi=59\r\nFisRighe=70\r\n"));
}

void TstFrmSceltaStam::salvaSoloSpuntati()
{
    // The file has a FileName and tray 3 that the save below removes.
    Ambiente a("[EFFRB]\nStaVid=1\nFileName=/vecchio.csv\nCassetto=3\n");
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    // Tray 0 and no file name, set after the dialog was built.
    a.opz.ImpostaValoreOpz(QStringLiteral("NumCassetto"), 2, 0);
    a.opz.FileName.clear();
    clicca(dlg.ComSalOpz);
    clicca(dlg.Salva->ComDeSelTutto);
    clicca(dlg.Salva->Check1(2)); // FileName: blank removes the key
    clicca(dlg.Salva->Check1(21)); // tray 0 removes "Cassetto"
    clicca(dlg.Salva->Check1(1)); // ForzaVert
    clicca(dlg.Salva->ComOk);
    // Blank FileName and tray 0 removed their keys; ForzaVert was added, StaVid left as it was.
    QCOMPARE(a.Terminale(), QByteArray("[EFFRB]\nStaVid=1\nForzaVert=0\n"));
    // Without a common file only the terminal's file can be chosen.
    clicca(dlg.ComSalOpz);
    // Built with the terminal's file only, so the common choice is disabled and the terminal's
    // file chosen.
    QVERIFY(!dlg.Salva->OptIniStd->isEnabled());
    QVERIFY(dlg.Salva->OptIniPers->isChecked());
    clicca(dlg.Salva->ComAnnulla);
    // "Annulla" only hides the panel.
    clicca(dlg.ComSalOpz);
    clicca(dlg.Salva->ComAnnulla);
    // Hidden, and the file as it was.
    QVERIFY(!dlg.Salva->isVisible());
    QCOMPARE(a.Terminale(), QByteArray("[EFFRB]\nStaVid=1\nForzaVert=0\n"));
}

// While a print is running the dialog does not open.
void TstFrmSceltaStam::stampaInCorso()
{
    Ambiente a("[EFFRB]\nStaVid=1\n");
    a.Carica();
    ImpostaValoreStampaAttiva(1);
    // Apri refuses with the active-print flag at 1.
    QVERIFY(!FrmSceltaStam::Apri(a.ctx, a.file, a.opz, nullptr));
    // Reset before the check, so a failing QCOMPARE leaves no print active.
    ImpostaValoreStampaAttiva(0);
    QCOMPARE(a.msg.testi,
        QStringList { QStringLiteral("C'è una stampa in esecuzione. Non è possibile variare i parametri di stampa") });
}

// The file dialog only names the target files, for the file destination and for fixed width.
void TstFrmSceltaStam::sceltaDelFile()
{
    Ambiente a("[EFFRB]\nStaVid=2\nFileName=/vecchio.csv\nFisFileName=cattura2\nFisStampante=-1\n");
    a.Carica();
    // The dialog starts in the test's temporary directory.
    a.opz.PathDefault = a.dir.path();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    QCOMPARE(dlg.File->LabFileName->text(), QStringLiteral("/vecchio.csv"));
    // Cancelled: nothing changes.
    rispondiFile(QString());
    // The answer registered just above cancels the dialog, which leaves FileName as it was.
    clicca(dlg.File->ComFile);
    QCOMPARE(a.opz.FileName, QStringLiteral("/vecchio.csv"));
    // Filter index 2, "Testo": FileForm becomes Testo and VideoDiretto goes off.
    rispondiFile(a.dir.path(QStringLiteral("distinta.txt")), 2); // "Testo" (after xlsx and csv)
    clicca(dlg.File->ComFile);
    QCOMPARE(a.opz.FileName, a.dir.path(QStringLiteral("distinta.txt")));
    QCOMPARE(a.opz.FileForm, OpzSta::Testo);
    QVERIFY(!a.opz.VideoDiretto);
    QCOMPARE(dlg.File->LabFileForm->text(), QStringLiteral("Testo"));
    QCOMPARE(dlg.labStaAttuale->text(), QStringLiteral("Stampante attuale: File: ") + a.opz.FileName);
    // Fixed width into a file instead of the queue.
    clicca(dlg.OptStampaSu(3));
    // Fixed width into a file: FisStampante goes off.
    rispondiFile(a.dir.path(QStringLiteral("fissa.txt")));
    clicca(dlg.Fissa->ComFisFile);
    QCOMPARE(a.opz.FisFileName, a.dir.path(QStringLiteral("fissa.txt")));
    QVERIFY(!a.opz.FisStampante);
    QCOMPARE(dlg.labStaAttuale->text(), QStringLiteral("Stampante attuale: Fissa su file: ") + a.opz.FisFileName);
    QVERIFY(a.msg.testi.isEmpty());
    // Nothing was written: the dialog only names the files.
    QVERIFY(!QFile::exists(a.opz.FileName));
    // Neither file exists: naming them wrote nothing.
    QVERIFY(!QFile::exists(a.opz.FisFileName));
}

// A double-click near the right end of the "Stampa su" frame turns FlagStampaSu on.
void TstFrmSceltaStam::doppioClicSuStampaSu()
{
    Ambiente a("[EFFRB]\nStaVid=1\n");
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    QVERIFY(!a.opz.FlagStampaSu);
    QTest::mouseDClick(
        dlg.FraStampaSu, Qt::LeftButton, {}, QPoint(dlg.FraStampaSu->width() - 10, dlg.FraStampaSu->height() / 2));
    QVERIFY(a.opz.FlagStampaSu);
}

// One capture per destination, then one of the save panel.
void TstFrmSceltaStam::schermate()
{
    Ambiente a("[EFFRB]\nStaVid=0\nNomeStampante=cattura3\nCassetto=2\nTipoCarta=9\nFileName=/srv/stampe/"
               "distinta.csv\nFisFileName=cattura2\nFisStampante=-1\nPaginaDa=1\n");
    a.menu.valori.insert(QStringLiteral("UsaPdfCreator"), QStringLiteral("S"));
    a.menu.valori.insert(QStringLiteral("StampeEmail"), QStringLiteral("S"));
    a.Carica();
    FrmSceltaStam dlg(a.ctx, a.file, a.opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    // Short waits give the widgets time to repaint before each capture.
    QTest::qWait(50);
    const char* nomi[4] = { "sceltastam-stampante", "sceltastam-video", "sceltastam-file", "sceltastam-fissa" };
    for (int i = 0; i < 4; ++i) {
        dlg.OptStampaSu(i)->click();
        QTest::qWait(20);
        salvaSchermata(&dlg, QString::fromLatin1(nomi[i]));
    }
    // Back to the printer destination before opening the save panel.
    dlg.OptStampaSu(0)->click();
    dlg.ComSalOpz->click();
    QTest::qWait(20);
    salvaSchermata(&dlg, QStringLiteral("sceltastam-salva"));
    dlg.Salva->ComAnnulla->click();
}

QTEST_MAIN(TstFrmSceltaStam)
#include "tst_frmsceltastam.moc"
