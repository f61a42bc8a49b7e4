// Printer services and real printing, against the private CUPS server of the test script.
#include "CartellaLavoro.h"
#include "CodaCups.h"
#include "CollegaIni.h"
#include "ContestoStampa.h"
#include "ErroreTelvar.h"
#include "IniFile.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "Processo.h"
#include "Stampa.h"
#include "Stampanti.h"
#include "SupportoStampa.h"
#include "TempDir.h"
#include "UscitaStampante.h"
#include "UtilStampe.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

// Words of a PDF with their boxes in points, and the page's size: pdftotext -bbox.
struct Parola {
    QString testo;
    QRectF box;
};
// Runs testoPdf with the -bbox option and reads its HTML-like output with two patterns; pagina
// gets the size of the first page found, and the returned words cover every page, in the order
// pdftotext writes them.
QList<Parola> paroleConPosizione(const QString& pdf, QSizeF& pagina)
{
    const QString html = testoPdf(pdf, { QStringLiteral("-bbox") });
    // Compiled once and kept across calls, as is the word pattern below.
    static const QRegularExpression pag(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    const auto m = pag.match(html);
    // Only the first page's size is read; with no page tag the default QSizeF stays invalid, which
    // stampaSullaCoda checks with isValid().
    pagina = m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    static const QRegularExpression parola(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Parola> r;
    for (auto it = parola.globalMatch(html); it.hasNext();) {
        const auto w = it.next();
        // Capture 5 is the word's raw text between the tags; captures 1 to 4 are the corners, so
        // the box runs from (xMin, yMin) to (xMax, yMax) and its top is yMin.
        r.append({ w.captured(5),
            QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                QPointF(w.captured(3).toDouble(), w.captured(4).toDouble())) });
    }
    return r;
}

} // namespace

// Every slot talks to the test script's CUPS server; initTestCase skips the whole case when
// mancaCups reports that it is not there.
class TstStampanti : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void elencoEPredefinita();
    void cassettiECarta();
    void cercaStampante();
    void impostaStampanteNonToccaIlSistema();
    void stampaSullaCoda_data();
    void stampaSullaCoda();
    void codaCheRifiuta();

private:
    // Folder where the capture backend of the test queues writes its jobs; the expected port of a
    // test queue is "capture:" followed by this path.
    QString m_cattura;
    // A context with no INI linked, for the slots that only query the server.
    ContestoStampa m_ctx;
};

void TstStampanti::initTestCase()
{
    // The printer output, as the programs register it.
    RegistraStampante();
    // A non-empty reason from mancaCups skips every slot, since QSKIP in initTestCase ends the
    // whole test case.
    if (const QString manca = mancaCups(); !manca.isEmpty())
        QSKIP(qPrintable(manca));
    m_cattura = cartellaCups();
}

void TstStampanti::elencoEPredefinita()
{
    const QList<Stampanti::InfoStampante> elenco = Stampanti::Elenco(m_ctx);
    QStringList nomi;
    for (const auto& s : elenco)
        nomi << s.nome;
    QVERIFY2(nomi.contains(QStringLiteral("cattura")) && nomi.contains(QStringLiteral("cattura2")),
        qPrintable(nomi.join(',')));
    QString driver;
    // The name is given in capitals and still found, so PortaStampante matches names without
    // regard to case; it also fills driver with the queue's model.
    QCOMPARE(
        Stampanti::PortaStampante(m_ctx, QStringLiteral("CATTURA2"), driver), QStringLiteral("capture:") + m_cattura);
    QCOMPARE(driver, QStringLiteral("Telvar Cattura"));
    QString nome, nonElencata, porta;
    QVERIFY(Stampanti::StampantePredefinita(m_ctx, nome, nonElencata, porta));
    QCOMPARE(nome, QStringLiteral("cattura"));
    // An empty nonElencata means the default printer is one of those in the list.
    QVERIFY(nonElencata.isEmpty());
    QVERIFY(Stampanti::DiagnosiServer().isEmpty());
    // Printers of other terminal sessions are left out of the list.
    ContestoStampa sessione;
    sessione.sessione = 3;
    sessione.modelloSessione = QStringLiteral("ttura%§");
    const QString altra = QStringLiteral("cattura2"); // holds the suffix of session 2
    // With session 3 and this session model, cattura2 counts as a printer of another session.
    QVERIFY(Stampanti::StampanteAltraSessione(sessione, altra, 3));
    QStringList n2, p2;
    // ElencoStampanti fills names and ports in parallel lists; the other session's printer is
    // dropped and cattura stays.
    Stampanti::ElencoStampanti(sessione, n2, p2);
    QVERIFY(!n2.contains(altra));
    QVERIFY(n2.contains(QStringLiteral("cattura")));
}

void TstStampanti::cassettiECarta()
{
    const QList<Stampanti::Voce> cassetti = Stampanti::Cassetti(QStringLiteral("cattura"));
    // The three trays come from the queue's PPD; numbers start at 1, so index 1 holds tray number
    // 2.
    QCOMPARE(cassetti.size(), 3);
    QCOMPARE(cassetti[1].numero, 2);
    QCOMPARE(cassetti[1].nome, QStringLiteral("Tray2"));
    QCOMPARE(cassetti[1].descrizione, QStringLiteral("Cassetto 2"));
    QCOMPARE(Stampanti::NomeCassetto(QStringLiteral("cattura"), 3), QStringLiteral("Manual"));
    // A number past the last tray gives an empty name rather than an error.
    QVERIFY(Stampanti::NomeCassetto(QStringLiteral("cattura"), 4).isEmpty());
    QList<int> carte;
    for (const auto& c : Stampanti::FormatiCarta(QStringLiteral("cattura")))
        carte << c.numero;
    // Paper numbers in the order the queue gives them.
    QCOMPARE(carte, (QList<int> { 9, 8, 1 }));
    // An unknown printer gives an empty list, not a failure.
    QVERIFY(Stampanti::Cassetti(QStringLiteral("inesistente")).isEmpty());
}

void TstStampanti::cercaStampante()
{
    OpzSta opz;
    opz.ImpostaValoreOpz(QStringLiteral("NumCassetto"), 2, 2);
    QString nome = QStringLiteral("CATTURA2");
    QVERIFY(Stampanti::CercaStampante(m_ctx, nome, opz, false));
    QCOMPARE(opz.NomeStampante, QStringLiteral("cattura2"));
    QCOMPARE(opz.NomePorta, QStringLiteral("capture:") + m_cattura);
    // Finding the printer puts the tray option back to 0, even though it was set to 2 just before.
    QCOMPARE(opz.ValoreOpz(QStringLiteral("NumCassetto"), 2).toInt(), 0);
    nome = QStringLiteral("nessuna");
    QVERIFY(!Stampanti::CercaStampante(m_ctx, nome, opz, false));
    // Reload: the form's section has no printer, so the default one is taken.
    TempDir dir;
    // The form's section names no printer, so the reload below has nothing to keep.
    FileIni file { dir.scrivi(QStringLiteral("t.ini"), "[EFFRB]\nStaVid=0\n"), {} };
    ContestoStampa ctx;
    CollegaIni(ctx, file);
    opz.SezioneIni = QStringLiteral("EFFRB");
    nome = QStringLiteral("cattura2");
    // With the last argument true, the section wins over the name passed in: cattura2 is asked for
    // but the default, cattura, is taken.
    QVERIFY(Stampanti::CercaStampante(ctx, nome, opz, true));
    QCOMPARE(opz.NomeStampante, QStringLiteral("cattura"));
}

void TstStampanti::impostaStampanteNonToccaIlSistema()
{
    MessaggiProva msg;
    ContestoStampa ctx;
    ctx.messaggi = &msg;
    OpzSta opz;
    opz.NomeStampante = QStringLiteral("Cattura2");
    // ImpostaStampante changes only the program's current printer, stored in lower case, and marks
    // it as changed.
    QVERIFY(Stampanti::ImpostaStampante(ctx, opz, true));
    QCOMPARE(ctx.stampanteCorrente, QStringLiteral("cattura2"));
    QVERIFY(ctx.stampanteCambiata);
    QString nome, nonElencata, porta;
    Stampanti::StampantePredefinita(ctx, nome, nonElencata, porta);
    QCOMPARE(nome, QStringLiteral("cattura")); // the system's default is untouched
    opz.NomeStampante = QStringLiteral("Sparita");
    // An unknown printer fails with one message and leaves the current printer at cattura2.
    QVERIFY(!Stampanti::ImpostaStampante(ctx, opz, true));
    QCOMPARE(msg.testi.size(), 1);
    QVERIFY(msg.testi[0].startsWith(
        QStringLiteral("Impossibile impostare la stampante predefinita\r\nLa stampa verrà fatta su cattura2")));
    QCOMPARE(ctx.stampanteCorrente, QStringLiteral("cattura2"));
    // The next form load points the program back at the default printer.
    TempDir dir;
    FileIni file { dir.scrivi(QStringLiteral("t.ini"), "[EFFRB]\nStaVid=1\n"), {} };
    CollegaIni(ctx, file);
    OpzSta altra;
    OpzioniStampa::IniOpzSta(ctx, altra, QStringLiteral("RB"), QStringLiteral("EFFRB"));
    // StaVid=1 in the section makes IniOpzSta point the program back at the system default, and no
    // further message is shown.
    QCOMPARE(ctx.stampanteCorrente, QStringLiteral("cattura"));
    QCOMPARE(msg.testi.size(), 1);
}

void TstStampanti::stampaSullaCoda_data()
{
    QTest::addColumn<bool>("noCopie");
    QTest::addColumn<QString>("copieAttese");
    QTest::addColumn<int>("daPagina"); // the dialog's "Stampa Pagine da:" (0: empty)
    QTest::addColumn<QString>("pagine"); // pages the queue receives
    QTest::addColumn<int>("orientamento"); // 1 portrait, 2 landscape
    // With noCopies the queue gets one copy; starting from page 2 sends only the second of the two
    // pages.
    QTest::newRow("copie alla stampante") << false << "2" << 0 << "2" << 1;
    QTest::newRow("terminale senza copie") << true << "1" << 0 << "2" << 1;
    QTest::newRow("dalla seconda pagina") << false << "2" << 2 << "1" << 1;
    QTest::newRow("orizzontale") << false << "2" << 0 << "2" << 2;
}

void TstStampanti::stampaSullaCoda()
{
    QFETCH(bool, noCopie);
    QFETCH(QString, copieAttese);
    QFETCH(int, daPagina);
    QFETCH(QString, pagine);
    QFETCH(int, orientamento);
    TempDir dir;
    FileIni file {
        dir.scrivi(QStringLiteral("t.ini"), "[EFFRB]\nStaVid=0\nNomeStampante=cattura2\nCassetto=2\nTipoCarta=8\n"), {}
    };
    ContestoStampa ctx;
    MenuProva menu;
    MessaggiProva msg;
    CollegaIni(ctx, file, &menu);
    ctx.messaggi = &msg;
    // The personal setting under this key stops copies from being asked of the printer, so the job
    // reaches the queue with copies 1.
    if (noCopie)
        menu.valori.insert(QStringLiteral("personal.tutti.§nocopiesta"), QStringLiteral("tutti"));
    OpzSta opz;
    OpzioniStampa::IniOpzSta(ctx, opz, QStringLiteral("RB"), QStringLiteral("EFFRB"));
    QCOMPARE(opz.NomeStampante, QStringLiteral("cattura2"));
    // 0 leaves the starting page empty, so both pages are printed.
    opz.ImpostaValoreOpz(QStringLiteral("PaginaDa"), 2, qint16(daPagina));
    Stampa job;
    UtilStampe::PreparaStampa(ctx, job);
    job.setOpzioniStampa(&opz);
    UtilStampe::IniParamStampa(ctx, opz.SezioneIni, job);
    QCOMPARE(job.Stampante(), QStringLiteral("cattura2"));
    int copie = 2;
    OpzioniStampa::ImpostaCopie(ctx, copie, job);
    // A title of its own for each data row, so attendiLavoroCups can pick this row's job among
    // those already on the queue.
    const QString titolo = QStringLiteral("Prova Telvar %1").arg(QString::fromLatin1(QTest::currentDataTag()));
    job.ImpostaParametro(QStringLiteral("TitoloLavoro"), 12, titolo);
    // Jobs already there before printing, so only new ones are considered.
    const QStringList prima = lavoriCups();
    bool annulla;
    job.ApriStampa(orientamento, annulla);
    // A3 less the queue's unprintable band of 12 points on every side.
    const double banda = 2 * 12 * 25.4 / 72;
    const QSizeF atteso = orientamento == 1 ? QSizeF(297, 420) : QSizeF(420, 297);
    QVERIFY(qAbs(job.LarghezzaPagina() - (atteso.width() - banda)) < 0.1);
    QVERIFY(qAbs(job.AltezzaPagina() - (atteso.height() - banda)) < 0.1);
    FontStampa f;
    UtilStampe::StiliTesta(ctx, job, f);
    UtilStampe::StiliCorpo(ctx, job, f);
    job.IniziaDocumento();
    UtilStampe::StampaTesta(ctx, job, QStringLiteral("Prova di stampa"));
    job.NuovaPagina();
    job.Stile(QStringLiteral("CorpoCampo"));
    job.StampaTesto(0, QStringLiteral("seconda pagina"));
    job.ChiudiStampa();
    QVERIFY2(msg.testi.isEmpty(), qPrintable(msg.testi.join('|')));
    const QString lavoro = attendiLavoroCups(prima, titolo);
    QVERIFY2(!lavoro.isEmpty(), "nessun lavoro ricevuto dalla coda");
    const auto o = opzioniLavoroCups(lavoro);
    QCOMPARE(o.value(QStringLiteral("copies")), copieAttese);
    QCOMPARE(o.value(QStringLiteral("title")), titolo);
    // Tray and paper come from Cassetto=2 and TipoCarta=8 in the INI; the paper is accepted under
    // either of the two option names.
    QCOMPARE(o.value(QStringLiteral("opt:InputSlot")), QStringLiteral("Tray2"));
    QVERIFY2(o.value(QStringLiteral("opt:PageSize")) == QLatin1String("A3")
            || o.value(QStringLiteral("opt:media")) == QLatin1String("A3"),
        qPrintable(o.value(QStringLiteral("options"))));
    QFile dati(lavoro + QStringLiteral(".data"));
    QVERIFY(dati.open(QIODevice::ReadOnly));
    // The queue got a PDF: its first four bytes are the file signature.
    QVERIFY(dati.read(4) == "%PDF");
    dati.close();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { dati.fileName() });
    QVERIFY(info.waitForFinished(30000));
    const QString testo = QString::fromUtf8(info.readAllStandardOutput());
    // The newline after the count keeps "2" from also matching a longer number.
    QVERIFY2(testo.contains(QRegularExpression(QStringLiteral("Pages:\\s+") + pagine + QStringLiteral("\\n"))),
        qPrintable(testo));
    // The header's version on the left margin and its page number on the right one: nothing in
    // the band the printer cannot print, the paper as the job laid it.
    QSizeF carta;
    const QList<Parola> parole = paroleConPosizione(dati.fileName(), carta);
    QVERIFY(carta.isValid());
    QCOMPARE(carta.width() > carta.height(), orientamento == 2);
    // Paper in points less the same 12-point band on every side as banda above.
    const QRectF stampabile = QRectF(QPointF(0, 0), carta).adjusted(12, 12, -12, -12);
    QVERIFY(!parole.isEmpty());
    for (const Parola& w : parole)
        QVERIFY2(stampabile.contains(w.box), qPrintable(w.testo));
    if (daPagina == 0) {
        // Box of the first word with this exact text, or an empty rectangle when there is none.
        const auto lato = [&](const QString& t) {
            for (const Parola& w : parole)
                if (w.testo == t)
                    return w.box;
            return QRectF();
        };
        // With every page printed, the first page carries the header: its version word lies within
        // 10 points of the left printable edge and page number 001 within 10 points of the right
        // one.
        QVERIFY(lato(QStringLiteral("Corvane")).left() < stampabile.left() + 10);
        QVERIFY(lato(QStringLiteral("001")).right() > stampabile.right() - 10);
    }
}

// A queue that no longer takes jobs when the job is complete: the job is reported as not delivered,
// never taken as printed, and its spool file does not stay behind.
void TstStampanti::codaCheRifiuta()
{
    if (const QString manca = mancaCups(); !manca.isEmpty())
        QSKIP(qPrintable(manca));
    // The process id makes the queue name unique to this run.
    const QString coda = QStringLiteral("rifiuta%1").arg(QCoreApplication::applicationPid());
    const QString ppd = qEnvironmentVariable("TELVAR_CUPS_DIR") + QStringLiteral("/ppd/cattura.ppd");
    // lpadmin creates the queue (-p), enables it (-E), sends it to the capture folder (-v) and
    // gives it the test PPD (-P).
    Esito e = esegui(QStringLiteral("/usr/sbin/lpadmin"),
        { QStringLiteral("-p"), coda, QStringLiteral("-E"), QStringLiteral("-v"),
            QStringLiteral("capture:") + cartellaCups(), QStringLiteral("-P"), ppd });
    QVERIFY2(e.codice == 0, qPrintable(e.err));
    // Its destructor deletes the queue when the slot's scope ends, also when a failed QVERIFY
    // returns early.
    struct Rimuovi {
        QString coda;
        ~Rimuovi() { esegui(QStringLiteral("/usr/sbin/lpadmin"), { QStringLiteral("-x"), coda }); }
    } rimuovi { coda };
    TempDir dir;
    FileIni file { dir.scrivi(QStringLiteral("t.ini"), "[EFFRB]\nStaVid=0\nNomeStampante=" + coda.toUtf8() + "\n"),
        {} };
    ContestoStampa ctx;
    MenuProva menu;
    MessaggiProva msg;
    CollegaIni(ctx, file, &menu);
    ctx.messaggi = &msg;
    OpzSta opz;
    OpzioniStampa::IniOpzSta(ctx, opz, QStringLiteral("RB"), QStringLiteral("EFFRB"));
    Stampa job;
    UtilStampe::PreparaStampa(ctx, job);
    job.setOpzioniStampa(&opz);
    UtilStampe::IniParamStampa(ctx, opz.SezioneIni, job);
    QCOMPARE(job.Stampante(), coda);
    job.ImpostaParametro(QStringLiteral("TitoloLavoro"), 12, QStringLiteral("Prova coda che rifiuta"));
    bool annulla;
    job.ApriStampa(1, annulla);
    FontStampa f;
    UtilStampe::StiliTesta(ctx, job, f);
    UtilStampe::StiliCorpo(ctx, job, f);
    job.IniziaDocumento();
    UtilStampe::StampaTesta(ctx, job, QStringLiteral("Prova di stampa"));
    job.NuovaPagina();
    // The queue stops taking jobs while the pages are made.
    e = esegui(QStringLiteral("/usr/sbin/cupsreject"), { coda });
    QVERIFY2(e.codice == 0, qPrintable(e.err));
    QString errore;
    // ChiudiStampa is expected to throw; if it does not, errore stays empty and the check below
    // fails.
    try {
        job.ChiudiStampa();
    } catch (...) {
        errore = ErroreTelvar::Corrente().Descrizione();
    }
    QVERIFY2(errore.startsWith(QStringLiteral("Stampa non consegnata alla stampante ") + coda + QStringLiteral(": ")),
        qPrintable(errore));
    // Nothing, hidden files included, is left in the run's private work folder.
    QCOMPARE(QDir(CartellaLavoro::Percorso()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// QTEST_MAIN builds the application and runs every slot; the .moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstStampanti)
#include "tst_stampanti.moc"
