// The bills list form, offscreen: loading, field checks on leave and on print, the bank
// lookups and their help, the refusals while a print runs.
#include "Avvio.h"
#include "CartellaLavoro.h"
#include "CodaCups.h"
#include "DatiDistinta.h"
#include "DatiDitta.h"
#include "DbProva.h"
#include "DlgAiuto.h"
#include "FinestreStampa.h"
#include "FormComune.h"
#include "FrmSceltaStam.h"
#include "FrmStaDeffet.h"
#include "FrmVStampa.h"
#include "IniFile.h"
#include "MenuProva.h"
#include "MessaggiProva.h"
#include "OpzSta.h"
#include "Processo.h"
#include "Screenshot.h"
#include "StDistinta.h"
#include "StampaAttiva.h"
#include "TempDir.h"
#include "UscitaStampante.h"
#include "frmStampaInCorso.h"
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

// One form on a small company database (banks BP1 and B1, two bills of batch 1 of 2024).
struct Banco {
    DbProva p;
    std::shared_ptr<Database> db = std::make_shared<Database>();
    MenuProva menu;
    MessaggiProva msg;
    Avvio avvio { msg };
    QPointer<FrmStaDeffet> form;

    // ini: the terminal's initialisation file, when the test needs one.
    explicit Banco(int bolle = 1, double fattoreVideo = -2, const QList<QPair<QString, QString>>& altriValori = {},
        const QByteArray& ini = {})
    {
        QString m;
        if (!p.apri(QStringLiteral("sqlite"), m))
            throw std::runtime_error(m.toStdString());
        DatiDistinta d(p.db, p.conn);
        d.base();
        d.bolla(BollaProva {});
        // More bills for a list long enough to be stopped half-way.
        for (int i = 2; i <= bolle; ++i) {
            BollaProva x;
            x.conto = 1 + i % 9;
            x.numDoc = QString::number(i);
            d.bolla(x);
        }
        menu.valori.insert(QStringLiteral("DescAzie"), QStringLiteral("Telvar Demo Spa"));
        menu.valori.insert(QStringLiteral("CoGe.AnnoCorr"), QStringLiteral("2024"));
        menu.valori.insert(QStringLiteral("Personal.Distinta.§StaIndirizzo"), QStringLiteral("S"));
        menu.valori.insert(QStringLiteral("Personal.Distinta.§StaCUPCIG"), QStringLiteral("N"));
        for (const auto& [nome, valore] : altriValori)
            menu.valori.insert(nome, valore);
        StatoAvvio& st = avvio.Stato();
        st.ogMenu = &menu;
        st.ogDatabase = db;
        st.osConnessione = db->ApriDatabase(p.dir.path(QStringLiteral("azienda.db")), 0, false, false);
        if (!ini.isEmpty())
            st.osFileIni = p.dir.scrivi(QStringLiteral("telvar.ini"), ini);
        // The company values as the start-up reads them.
        st.ditta = std::make_shared<DatiDitta>(
            ImpostaDefaultDitta(menu, *db, st.osConnessione, FileIni {}, QStringLiteral(",")));
        st.odRisStaVid = fattoreVideo; // "StaVid" of "Risoluzione Video", as start-up reads it
        form = new FrmStaDeffet(avvio);
        form->osKeySec = QStringLiteral("DIST");
        form->Carica();
        form->show();
        QApplication::setActiveWindow(form);
    }
    ~Banco()
    {
        if (form) {
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            delete form;
        }
        ImpostaValoreStampaAttiva(0);
    }

    // Types into a field as the clerk does and leaves it with Tab.
    void digita(int indice, const QString& testo)
    {
        QLineEdit* t = form->Txt(indice);
        t->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        t->selectAll();
        QTest::keyClick(t, Qt::Key_Delete);
        QTest::keyClicks(t, testo);
        QTest::keyClick(t, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

class TstFrmStaDeffet : public QObject {
    Q_OBJECT
private slots:
    void caricamento();
    void coloriDelMenu();
    void controlliStampa_data();
    void controlliStampa();
    void copieObbligatorie();
    void banche();
    void rifiutiDuranteLaStampa();
    void finestraAiuto();
    void sceltaDestinazione();
    void stampaAVideo();
    void interrottaDallaFinestraInCorso_data();
    void interrottaDallaFinestraInCorso();
    void fileSenzaNome();
    void fattoreVideoDelleStampe();
    void caratteriDelleImpostazioni();
};

// Colours come from the menu in the suite's "&H00BBGGRR" notation, as on the bank receipts form.
void TstFrmStaDeffet::coloriDelMenu()
{
    Banco b(1, -2,
        { { QStringLiteral("ColBackGotFocus"), QStringLiteral("&H00FFFF80") },
            { QStringLiteral("ColBacklostFocus"), QStringLiteral("&H0080FFFF") } });
    QLineEdit* campo = b.form->Txt(10);
    campo->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(campo->palette().color(QPalette::Base), QColor(0x80, 0xFF, 0xFF));
    QCOMPARE(b.form->Txt(20)->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x80));
}

namespace {
QStringList pdfIn(const QString& cartella) { return QDir(cartella).entryList({ QStringLiteral("*.pdf") }); }
} // namespace

void TstFrmStaDeffet::caricamento()
{
    Banco b;
    FrmStaDeffet* f = b.form;
    QCOMPARE(f->oiLoadOk, 1);
    QCOMPARE(f->windowTitle(), QStringLiteral("Stampa Distinta - Telvar Demo Spa"));
    QCOMPARE(f->property("HelpContextID").toInt(), 40690);
    QCOMPARE(f->Txt(25)->text(), QStringLiteral("2024"));
    QCOMPARE(f->Txt(90)->text(), QStringLiteral("1"));
    QVERIFY(f->Che(0)->isChecked());
    QVERIFY(!f->Che(1)->isChecked());
    QVERIFY(!f->Che(2)->isChecked());
    QVERIFY(!f->CheStaCUPCIG->isChecked());
    QVERIFY(f->OptOrdin(0)->isChecked());
    QVERIFY(f->labStaAttuale->text().startsWith(QStringLiteral("Stampante attuale:")));
    // The queue the jobs go to: the test print server's default.
    if (!qEnvironmentVariable("TELVAR_CUPS_CAPTURE").isEmpty())
        QCOMPARE(f->labStaAttuale->text(), QStringLiteral("Stampante attuale: cattura"));
    // Each field's caption, through the label that names it.
    QHash<QWidget*, QString> didascalie;
    for (QLabel* l : f->findChildren<QLabel*>())
        if (l->buddy())
            didascalie.insert(l->buddy(), l->text());
    const QList<QPair<int, QString>> attese = { { 10, QStringLiteral("Nr. Distinta da:") }, { 20, QStringLiteral("a") },
        { 25, QStringLiteral("Anno:") }, { 30, QStringLiteral("Data Presentazione da:") }, { 40, QStringLiteral("a") },
        { 50, QStringLiteral("Data Scadenza da:") }, { 60, QStringLiteral("a") },
        { 70, QStringLiteral("Banca Pres.Effetti da:") }, { 80, QStringLiteral("a") },
        { 90, QStringLiteral("Nr. Copie:") } };
    for (const auto& [indice, testo] : attese)
        QCOMPARE(didascalie.value(f->Txt(indice)), testo);
    b.digita(70, QStringLiteral("BP1"));
    salvaSchermata(f, QStringLiteral("FrmStaDeffet"));
    for (QWidget* w : f->findChildren<QWidget*>())
        if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->objectName()));

    f->PassaA();
    QCOMPARE(b.menu.chiamate.last(), QStringLiteral("AggiungiPassaA Stampa Distinta|FrmStaDeffet|DIST"));
}

void TstFrmStaDeffet::controlliStampa_data()
{
    QTest::addColumn<QStringList>("campi"); // index=value pairs
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("lettere nel numero") << QStringList { "10=abc" }
                                        << "Si prega di inserire i numeri distinta corretti";
    QTest::newRow("numero a zero") << QStringList { "20=0" } << "Si prega di inserire i numeri distinta corretti";
    QTest::newRow("numeri invertiti") << QStringList { "10=5", "20=3" }
                                      << "Si prega di inserire i numeri distinta in ordine crescente";
    QTest::newRow("date invertite") << QStringList { "30=31/03/2024", "40=01/03/2024" }
                                    << "Si prega di inserire le date distinta in ordine crescente";
    QTest::newRow("anno vuoto") << QStringList { "25=" } << "Si prega di inserire l'anno della distinta";
    QTest::newRow("scadenze invertite") << QStringList { "50=31/12/2024", "60=01/01/2024" }
                                        << "Si prega di inserire le date scadenza in ordine crescente";
    QTest::newRow("banche invertite") << QStringList { "70=BP1", "80=B1" }
                                      << "Si prega di inserire le banche in ordine crescente";
    QTest::newRow("numeri prima delle date") << QStringList { "10=x", "30=31/03/2024", "40=01/03/2024" }
                                             << "Si prega di inserire i numeri distinta corretti";
    QTest::newRow("banche in minuscolo invertite")
        << QStringList { "70=bp1", "80=B1" } << "Si prega di inserire le banche in ordine crescente";
    QTest::newRow("banche in minuscolo in ordine")
        << QStringList { "25=2022", "70=b1", "80=bp1" } << "Non ci sono dati nell'intervallo richiesto";
    QTest::newRow("data che non esiste") << QStringList { "30=31/02/2024" } << "data non valida: 31/02/2024";
    QTest::newRow("copie a zero") << QStringList { "90=0" } << "Obbligatorio indicare il nr. di copie da stampare.";
    QTest::newRow("nessun dato") << QStringList { "25=2022" } << "Non ci sono dati nell'intervallo richiesto";
}

void TstFrmStaDeffet::controlliStampa()
{
    QFETCH(QStringList, campi);
    QFETCH(QString, messaggio);
    Banco b;
    for (const QString& c : campi) {
        const int i = c.section(QLatin1Char('='), 0, 0).toInt();
        b.form->Txt(i)->setText(c.section(QLatin1Char('='), 1));
    }
    b.msg.testi.clear();
    b.form->ComStampa_Click();
    // (Without a print server the job also says where its file would have gone.)
    QVERIFY(!b.msg.testi.isEmpty());
    QCOMPARE(b.msg.testi.last(), messaggio);
    if (!messaggio.startsWith(QLatin1String("Non ci sono")))
        QCOMPARE(b.msg.testi.size(), 1);
    QVERIFY(b.form->isVisible());
}

void TstFrmStaDeffet::copieObbligatorie()
{
    Banco b;
    b.msg.testi.clear();
    b.digita(90, QStringLiteral("0"));
    QCOMPARE(b.msg.testi, QStringList { QStringLiteral("Obbligatorio indicare il nr. di copie da stampare.") });
    QCoreApplication::processEvents();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b.form->Txt(90)));
    b.digita(90, QStringLiteral("2"));
    QCOMPARE(b.msg.testi.size(), 1);
}

void TstFrmStaDeffet::banche()
{
    Banco b;
    FrmStaDeffet* f = b.form;
    b.digita(70, QStringLiteral("ZZ"));
    QVERIFY(f->Lab(70)->text().isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->Txt(70)));
    b.digita(70, QStringLiteral("BP1"));
    QCOMPARE(f->Lab(70)->text(), QStringLiteral("ABI 03069 CAB 09606 - Banca Presentatrice"));
    QCOMPARE(f->Lab(75)->text(), QStringLiteral("C/C Banca Presentatrice"));

    // F2 (and F3-F5) and "..." open the help; the bank picked fills the field and its label.
    QStringList chiesti;
    f->aiutoBanche = [&chiesti](const QString& attuale) {
        chiesti << attuale;
        return QStringLiteral("B1");
    };
    f->Txt(80)->setFocus();
    QTest::keyClick(f->Txt(80), Qt::Key_F3);
    QCOMPARE(f->Txt(80)->text(), QStringLiteral("B1"));
    QCOMPARE(f->Lab(80)->text(), QStringLiteral("ABI 5428 CAB 11101 - Banca Cliente"));
    QTest::keyClick(f->Txt(80), Qt::Key_F2, Qt::ShiftModifier); // Shift: no help
    QTest::keyClick(f->Txt(80), Qt::Key_F6);
    QCOMPARE(chiesti.size(), 1);
    f->ComHlp_Click(70);
    QCOMPARE(chiesti, (QStringList { QString(), QStringLiteral("BP1") }));
    QCOMPARE(f->Txt(70)->text(), QStringLiteral("B1"));
    // Typed in lower case it is the same bank, and the field shows its code.
    b.digita(80, QStringLiteral("bp1"));
    QCOMPARE(f->Lab(80)->text(), QStringLiteral("ABI 03069 CAB 09606 - Banca Presentatrice"));
    QCOMPARE(f->Txt(80)->text(), QStringLiteral("BP1"));
}

void TstFrmStaDeffet::rifiutiDuranteLaStampa()
{
    Banco b;
    ImpostaValoreStampaAttiva(1);
    b.msg.testi.clear();
    b.form->ComStampa_Click();
    QCOMPARE(b.msg.testi, QStringList { QStringLiteral("Non è possibile lanciare più di una stampa alla volta") });
    ImpostaValoreStampaAttiva(0);

    // A print that never opened leaves no busy report behind (one still running keeps the
    // form: see stampaAVideo, which tries to close it during a real print).
    b.form->Txt(25)->setText(QStringLiteral("2022"));
    b.form->ComStampa_Click();
    QVERIFY(b.form->Worker());
    QVERIFY(!b.form->Occupata());
}

void TstFrmStaDeffet::finestraAiuto()
{
    Banco b;
    StatoAvvio& st = b.avvio.Stato();
    DlgAiuto dlg(*st.ogDatabase, st.osConnessione, QStringLiteral("B1"));
    dlg.show();
    auto* tabella = dlg.findChild<QTableWidget*>(QStringLiteral("grdBanche"));
    QCOMPARE(tabella->rowCount(), 2);
    QCOMPARE(tabella->item(tabella->currentRow(), 0)->text(), QStringLiteral("B1")); // starts on the field's bank
    salvaSchermata(&dlg, QStringLiteral("DlgAiuto"));
    auto* filtro = dlg.findChild<QLineEdit*>(QStringLiteral("txtFiltro"));
    QTest::keyClicks(filtro, QStringLiteral("presen"));
    QCOMPARE(tabella->rowCount(), 1);
    QTest::keyClick(filtro, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dlg.Scelta());
    QCOMPARE(dlg.Scelta()->Banca, QStringLiteral("BP1"));
}

void TstFrmStaDeffet::sceltaDestinazione()
{
    Banco b;
    // While a print runs the dialog does not open.
    ImpostaValoreStampaAttiva(1);
    b.msg.testi.clear();
    QTest::mouseClick(b.form->comSceStam, Qt::LeftButton);
    QCOMPARE(b.msg.testi,
        QStringList { QStringLiteral("C'è una stampa in esecuzione. Non è possibile variare i parametri di stampa") });
    ImpostaValoreStampaAttiva(0);
    // The clerk sends the list to the screen.
    bool aperta = false;
    QTimer::singleShot(0, b.form, [&] {
        auto* dlg = qobject_cast<FrmSceltaStam*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        aperta = true;
        QTest::mouseClick(dlg->OptStampaSu(1), Qt::LeftButton, {}, QPoint(8, dlg->OptStampaSu(1)->height() / 2));
        QTest::mouseClick(dlg->ComChiudi, Qt::LeftButton);
    });
    QTest::mouseClick(b.form->comSceStam, Qt::LeftButton);
    QVERIFY(aperta);
    QCOMPARE(b.form->labStaAttuale->text(), QStringLiteral("Stampante attuale: Video"));
}

void TstFrmStaDeffet::stampaAVideo()
{
    RegistraFinestreStampa();
    RegistraStampante();
    Banco b(200);
    const OpzSta::Destinazione prima = b.form->OpzioniStampa()->StaVid;
    QStringList visti;
    QList<int> destinazioni;
    bool rifiutata = false;
    QTimer operatore;
    operatore.setInterval(5);
    QObject::connect(&operatore, &QTimer::timeout, [&] {
        FrmVStampa* w = AnteprimaCorrente();
        if (!w || !w->InAttesa())
            return;
        visti << w->labPage->text();
        // The preview is this job's alone: the form's destination is never switched.
        destinazioni << int(b.form->OpzioniStampa()->StaVid);
        if (visti.size() == 1) {
            QTest::mouseClick(w->imaMuovi[3], Qt::LeftButton);
        } else if (visti.size() == 2) {
            b.msg.testi.clear();
            rifiutata = !b.form->close();
            QTest::mouseClick(w->ComEsci, Qt::LeftButton);
        }
    });
    operatore.start();
    QTest::mouseClick(b.form->cmdStaVid, Qt::LeftButton);
    operatore.stop();
    QCOMPARE(visti, QStringList({ "Pag.001", "Pag.002" }));
    QCOMPARE(destinazioni, QList<int>({ int(prima), int(prima) }));
    QVERIFY(rifiutata);
    QCOMPARE(
        b.msg.testi, QStringList { QStringLiteral("Stampa ancora attiva, non è possibbile uscire dal programma") });
    // "Esci" stopped the list and took the preview away; the destination is back.
    QTRY_VERIFY(!AnteprimaCorrente());
    QVERIFY(b.form->AnteprimaUsata());
    QCOMPARE(b.form->OpzioniStampa()->StaVid, prima);
    QCOMPARE(b.form->Worker()->oiStaAtt(), qint16(0));
    QVERIFY(!b.form->Occupata());
}

void TstFrmStaDeffet::interrottaDallaFinestraInCorso_data()
{
    QTest::addColumn<bool>("stampante"); // false: to a spreadsheet file
    QTest::newRow("file") << false;
    QTest::newRow("stampante") << true;
}

// The clerk stops the list from the progress window once its second page is out: nothing is
// delivered (no file; on a printer not even the pages made so far), and the form can print again.
void TstFrmStaDeffet::interrottaDallaFinestraInCorso()
{
    QFETCH(bool, stampante);
    if (stampante)
        if (const QString manca = mancaCups(); !manca.isEmpty())
            QSKIP(qPrintable(manca));
    RegistraFinestreStampa();
    RegistraStampante();
    // A company name of its own: other tests print on the same queues.
    const QString ditta = QStringLiteral("Ditta Interrotta %1").arg(QCoreApplication::applicationPid());
    Banco b(400, -2, { { QStringLiteral("ditta.ragsoc"), ditta } });
    const QString file = b.p.dir.path(QStringLiteral("distinta.csv"));
    if (stampante) {
        b.form->OpzioniStampa()->StaVid = OpzSta::Stampante;
    } else {
        b.form->OpzioniStampa()->StaVid = OpzSta::File;
        b.form->OpzioniStampa()->FileForm = OpzSta::CompatibileExcel;
        b.form->OpzioniStampa()->FileName = file;
    }
    const QStringList prima = lavoriCups();
    QPointer<frmStampaInCorso> inCorso;
    bool interrotta = false;
    QTimer operatore;
    operatore.setInterval(0);
    QObject::connect(&operatore, &QTimer::timeout, [&] {
        if (!b.form->Worker() || !b.form->Worker()->obStaAtt || interrotta)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmStampaInCorso*>(w); f && f->isVisible())
                inCorso = f;
        if (inCorso && inCorso->LblPag()->text().toInt() >= 2) {
            QTest::mouseClick(inCorso->ComSTampa(), Qt::LeftButton);
            interrotta = true;
        }
    });
    operatore.start();
    b.msg.testi.clear();
    QTest::mouseClick(b.form->ComStampa, Qt::LeftButton);
    operatore.stop();
    QVERIFY(interrotta);
    QCOMPARE(b.msg.testi,
        stampante ? QStringList { QStringLiteral("Stampa interrotta: nulla è stato consegnato alla stampante.") }
                  : QStringList());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(
        QDir(b.p.dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("distinta")), QStringList());
    QCOMPARE(QDir(CartellaLavoro::Percorso()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(b.form->Worker()->oiStaAtt(), qint16(0));
    QCOMPARE(ValoreStampaAttiva(), qint16(0));
    QVERIFY(!b.form->Occupata());
    QVERIFY(!inCorso || !inCorso->isVisible());
    // Usable again: the next print runs to the end.
    b.msg.testi.clear();
    QTest::mouseClick(b.form->ComStampa, Qt::LeftButton);
    QVERIFY2(b.msg.testi.isEmpty(), qPrintable(b.msg.testi.join('|')));
    if (!stampante) {
        QVERIFY(QFileInfo(file).size() > 0);
        return;
    }
    // The whole list reaches the queue. It was queued after anything of the stopped run, so once it
    // is there a job of the stopped run would be there too.
    TempDir letti;
    const auto nostro = [&](const QByteArray& opts, const QByteArray& dati) {
        if (!opts.contains("\ntitle=Stampa Distinta\n") || !dati.startsWith("%PDF"))
            return false;
        QFile f(letti.path(QStringLiteral("lavoro.pdf")));
        return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size() && (f.close(), true)
            && testoPdf(f.fileName()).contains(ditta);
    };
    const QString lavoro = attendiLavoroCups(prima, nostro);
    QVERIFY2(!lavoro.isEmpty(), "la distinta completa non è arrivata alla coda");
    QStringList nostri;
    for (const QString& n : lavoriCups())
        if (!prima.contains(n)
            && nostro(leggiFile(cartellaCups() + QLatin1Char('/') + n + QStringLiteral(".opts")),
                leggiFile(cartellaCups() + QLatin1Char('/') + n + QStringLiteral(".data"))))
            nostri << n;
    QCOMPARE(nostri, QStringList { QFileInfo(lavoro).fileName() });
    const QStringList pagine = testoPdf(lavoro + QStringLiteral(".data")).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY(pagine.size() > 2);
    QVERIFY2(pagine.last().contains(QStringLiteral("Pag. %1").arg(pagine.size(), 3, 10, QLatin1Char('0'))),
        qPrintable(pagine.last()));
    QCOMPARE(QDir(CartellaLavoro::Percorso()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TstFrmStaDeffet::fileSenzaNome()
{
    // A file destination without a name says so and writes nothing anywhere, the current folder
    // included (the fallback PDF of a missing printer is the component's: tst_senzaserver).
    Banco b;
    b.form->OpzioniStampa()->StaVid = OpzSta::File;
    b.form->OpzioniStampa()->FileName.clear();
    b.form->OpzioniStampa()->PathDefault = b.p.dir.path();
    const QStringList primaQui = QDir::current().entryList(QDir::Files);
    b.msg.testi.clear();
    QTest::mouseClick(b.form->ComStampa, Qt::LeftButton);
    QVERIFY2(!b.msg.testi.isEmpty(), "nessun messaggio");
    QVERIFY(pdfIn(b.p.dir.path()).isEmpty());
    QCOMPARE(QDir::current().entryList(QDir::Files), primaQui);
    QCOMPARE(b.form->Worker()->oiStaAtt(), qint16(0));
    QVERIFY(!b.form->Occupata());
}

void TstFrmStaDeffet::fattoreVideoDelleStampe()
{
    // A positive screen factor multiplies the display factor; the others leave it alone.
    for (const auto& [fattore, atteso] :
        { std::pair { 1.5, 1.5f }, std::pair { -2.0, 1.0f }, std::pair { 0.0, 1.0f } }) {
        Banco b(1, fattore);
        QCOMPARE(b.form->OpzioniStampa()->Fatt, atteso);
    }
}

void TstFrmStaDeffet::caratteriDelleImpostazioni()
{
    // Settings carried over from Windows name a font this computer lacks, for two styles: each
    // print goes on with the program's fonts and says so once, in the form's message.
    Banco b(1, -2, {},
        "[Opzioni Stampa]\r\nFontPersCor=2\r\nCodiceFontCor1=CorpoCampo\r\nCodiceFontCor2=CorpoLab\r\n"
        "CorpoCampo_Name=Tahoma Telvar\r\nCorpoCampo_Size=9\r\nCorpoLab_Name=Tahoma Telvar\r\n");
    const QString file = b.p.dir.path(QStringLiteral("distinta.csv"));
    b.form->OpzioniStampa()->StaVid = OpzSta::File;
    b.form->OpzioniStampa()->FileForm = OpzSta::CompatibileExcel;
    b.form->OpzioniStampa()->FileName = file;
    const QString avviso = QStringLiteral("Il carattere di stampa \"Tahoma Telvar\" indicato nelle impostazioni non "
                                          "è installato: si stampa con il carattere previsto dal programma.");
    for (int volta = 1; volta <= 2; ++volta) {
        QFile::remove(file);
        b.msg.testi.clear();
        QTest::mouseClick(b.form->ComStampa, Qt::LeftButton);
        QTRY_VERIFY(QFileInfo(file).size() > 0);
        QCOMPARE(
            b.msg.testi.filter(QStringLiteral("carattere di stampa"), Qt::CaseInsensitive), QStringList { avviso });
    }
}

QTEST_MAIN(TstFrmStaDeffet)
#include "tst_frmstadeffet.moc"
