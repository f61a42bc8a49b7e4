// The record layout listing of a batch, printed to PDF from a small company database and
// read back with pdftotext.
#include "CartellaLavoro.h"
#include "CodaCups.h"
#include "ContestoStampa.h"
#include "DbProva.h"
#include "FinestraStampaInCorso.h"
#include "FixtureRiBa.h"
#include "OpzSta.h"
#include "Processo.h"
#include "StRiBa.h"
#include "Stampa.h"
#include "StampaAttiva.h"
#include "SupportoStampa.h"
#include "UscitaStampante.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>

namespace {

QStringList righePdf(const QString& pdf) { return testoPdf(pdf).split(QLatin1Char('\n')); }

const QString Righello = QStringLiteral(".........1.........2.........3.........4.........5.........6.........7........"
                                        ".8.........9.........0.........1.........2");

// One printed block: its caption, whether its record line carries "ERRORE", and its page.
struct Blocco {
    QString didascalia;
    bool errore = false;
    int pagina = 0;
};

// Reads the blocks of the listing; fails the test when a block is not caption, ruler, record.
QList<Blocco> blocchi(const QStringList& righe, QStringList* testate = nullptr)
{
    QList<Blocco> r;
    int pagina = 1;
    for (int i = 0; i < righe.size(); ++i) {
        QString riga = righe[i];
        if (riga.startsWith(QLatin1Char('\f'))) {
            ++pagina;
            riga = riga.mid(1);
        }
        if (testate && riga.contains(QStringLiteral("Pag. ")))
            *testate << riga.simplified();
        if (!riga.startsWith(QLatin1String("Record ")))
            continue;
        Blocco b;
        b.didascalia = riga.trimmed();
        b.pagina = pagina;
        // Ruler and record follow on the same page, in that order.
        if (i + 2 >= righe.size() || righe[i + 1] != Righello || righe[i + 2].startsWith(QLatin1Char('\f'))) {
            qWarning() << "blocco spezzato:" << b.didascalia << "pagina" << pagina;
            return {};
        }
        b.errore = righe[i + 2].trimmed().endsWith(QLatin1String("ERRORE"));
        r << b;
        i += 2;
    }
    return r;
}

QStringList didascalie(const QList<Blocco>& b)
{
    QStringList r;
    for (const Blocco& x : b)
        r << x.didascalia;
    return r;
}

// The progress window as an operator who presses "Interrompi la stampa" when page n shows up.
class FinestraCheInterrompe : public FinestraStampaInCorso {
public:
    QString pagina;
    QString interrompiA;
    Stampa* job = nullptr;
    bool mostrata = false, chiusa = false;
    void ImpostaTitolo(const QString&) override { }
    void MostraEtichettePagina(bool) override { }
    void ImpostaPagina(const QString& t) override
    {
        pagina = t;
        if (job && t == interrompiA)
            job->setInterrompiStampa(1);
    }
    void ImpostaStampa(Stampa* j) override { job = j; }
    void Mostra() override { mostrata = true; }
    void Chiudi() override { chiusa = true; }
};

struct Lista {
    DbProva p;
    FixtureRiBa f { p };
    MessaggiProva msg;
    MenuProva menu;
    ContestoStampa ctx;
    OpzSta opz;
    std::unique_ptr<StRiBa> w;
    QString pdf;

    bool apri()
    {
        QString motivo;
        if (!p.apri(QStringLiteral("sqlite"), motivo))
            return false;
        menu.valori.insert(QStringLiteral("ditta.ragsoc"), QStringLiteral("Telvar Demo Spa"));
        menu.valori.insert(QStringLiteral("versione"), QStringLiteral("1.0"));
        ctx.menu = &menu;
        ctx.messaggi = &msg;
        ctx.LeggiPersonal = [this](const QString& g, const QString& k, const QString& d) {
            const QString v = menu.LeggiValore(QStringLiteral("Personal.") + g + QStringLiteral(".§") + k);
            return v == QStringLiteral("§ç~$!^") ? d : v;
        };
        AmbienteRiBa a { &p.db, p.conn, &msg, QStringLiteral("L."), 2, QString(), QString() };
        a.stampa = &ctx;
        w = std::make_unique<StRiBa>(a);
        w->otDataCrea = QDate(2026, 3, 12);
        w->olNumDist = 7;
        w->otDataDist = QDate(2026, 3, 1);
        w->oiOldEffe = 41;
        w->ogOpzSta = &opz;
        pdf = p.dir.path(QStringLiteral("tracciato.pdf"));
        w->ImpostaFilePdfTracciato(pdf);
        return true;
    }

    // The database's numbering columns, to prove the listing leaves them alone.
    QString numerazione()
    {
        QString t;
        Query q;
        const QString k = q.ApriQuery(
            p.db, p.conn, {}, QStringLiteral("Select NumProg, NumEffetto, DataEffetto from Scadenze order by NumProg"));
        for (; !q.FineQuery(k); q.RigaSuccessiva(k))
            t += q.Campo(k, QStringLiteral("NumProg")).toString() + QLatin1Char('/')
                + q.Campo(k, QStringLiteral("NumEffetto")).toString() + QLatin1Char('/')
                + q.Campo(k, QStringLiteral("DataEffetto")).toString() + QLatin1Char(';');
        q.ChiudiQuery(k);
        return t + f.valore(QStringLiteral("Select ProgrEffetti as v from PagTipi")).toString();
    }

    void stampa()
    {
        w->oiFile = 0;
        w->oiStampa = 1;
        w->AvviaStampa();
        w->oiStampa = 0;
    }
};

} // namespace

class TstStampaTracciato : public QObject {
    Q_OBJECT
private slots:
    // The printer output, as the programs register it.
    void initTestCase() { RegistraStampante(); }
    void ricevutaSingola();
    void recordSegnalati();
    void pagineSenzaBlocchiSpezzati();
    void ridSepa();
    void nessunDato();
    void erroreDelloScrittore();
    void uscitaCheNonSiScrive();
    void interruzione_data();
    void interruzione();
    void suStampante();
};

void TstStampaTracciato::ricevutaSingola()
{
    Lista l;
    QVERIFY(l.apri());
    l.f.base();
    l.f.scadenza({});
    const QString prima = l.numerazione();
    ImpostaValoreStampaAttiva(0);
    l.stampa();
    QCOMPARE(l.w->UltimoEsitoTracciato(), StRiBa::EsitoTracciato::Stampato);
    QVERIFY2(l.msg.testi.isEmpty(), qPrintable(l.msg.testi.join('|')));
    QCOMPARE(l.w->osTitoloTracciato, QStringLiteral("Ric. Ban. Supporto Magnetico del 12/03/2026"));
    QStringList testate;
    const QList<Blocco> b = blocchi(righePdf(l.pdf), &testate);
    QCOMPARE(didascalie(b),
        (QStringList { "Record di testa", "Record 14", "Record 20", "Record 30", "Record 40", "Record 50", "Record 51",
            "Record 70", "Record di coda" }));
    for (const Blocco& x : b)
        QVERIFY2(!x.errore, qPrintable(x.didascalia));
    QCOMPARE(testate.size(), 1);
    QVERIFY(testate[0].contains(QStringLiteral("Ric. Ban. Supporto Magnetico del 12/03/2026")));
    QVERIFY(testate[0].endsWith(QStringLiteral("Pag. 001")));
    const QStringList righe = righePdf(l.pdf);
    QVERIFY(righe[0].contains(QStringLiteral("Corvane 1.0"))
        && righe[0].contains(QStringLiteral("Ditta: Telvar Demo Spa")));
    // Record 51 shows the number an export would write.
    QVERIFY(righe.filter(QStringLiteral(" 510000001")).value(0).contains(QStringLiteral("0000000042")));
    // Nothing changed: database, files, print-running value.
    QCOMPARE(l.numerazione(), prima);
    QCOMPARE(QDir(l.p.dir.path()).entryList(QDir::Files), (QStringList { "azienda.db", "tracciato.pdf" }));
    QCOMPARE(ValoreStampaAttiva(), qint16(0));
    QVERIFY(!l.w->obStaAtt);
}

void TstStampaTracciato::recordSegnalati()
{
    Lista l;
    QVERIFY(l.apri());
    l.f.base();
    l.f.esegui(
        QStringLiteral("INSERT INTO Banche (Banca,Descrizione,ABI,CAB) VALUES ('NOCAB','Banca senza CAB','05428','')"));
    l.f.esegui(QStringLiteral("UPDATE TabRiba SET FirmaMitt = ''"));
    ScadenzaProva s1;
    ScadenzaProva s2;
    s2.numProg = 2;
    s2.conto = 37;
    l.f.cliente(37, QStringLiteral("Verdi Luigi"), QStringLiteral("01234567897"), QString());
    s2.bancaCF = QStringLiteral("NOCAB");
    s2.dataScad = QStringLiteral("2026-04-30");
    l.f.scadenza(s1);
    l.f.scadenza(s2);
    l.stampa();
    QCOMPARE(l.w->UltimoEsitoTracciato(), StRiBa::EsitoTracciato::Stampato);
    // "ERRORE" is the listing's only report: no message at the end.
    QVERIFY2(l.msg.testi.isEmpty(), qPrintable(l.msg.testi.join('|')));
    const QList<Blocco> b = blocchi(righePdf(l.pdf));
    QCOMPARE(b.size(), 2 + 2 * 7);
    QStringList segnalati;
    for (const Blocco& x : b)
        if (x.errore)
            segnalati << x.didascalia;
    // The second receipt's record 14 (no CAB) and every record 51 (no signature).
    QVERIFY2(segnalati == (QStringList { "Record 51", "Record 14", "Record 51" }), qPrintable(segnalati.join(",")));
    QVERIFY(!b[1].errore);
    QVERIFY(b[8].errore && b[8].didascalia == QLatin1String("Record 14"));
}

void TstStampaTracciato::pagineSenzaBlocchiSpezzati()
{
    Lista l;
    QVERIFY(l.apri());
    l.f.base();
    for (int i = 1; i <= 12; ++i) {
        ScadenzaProva s;
        s.numProg = i;
        s.dataScad = QDate(2026, 4, 1).addDays(i).toString(Qt::ISODate);
        l.f.scadenza(s);
    }
    l.stampa();
    QCOMPARE(l.w->UltimoEsitoTracciato(), StRiBa::EsitoTracciato::Stampato);
    QStringList testate;
    const QList<Blocco> b = blocchi(righePdf(l.pdf), &testate);
    QCOMPARE(b.size(), 2 + 12 * 7);
    QCOMPARE(b.first().didascalia, QStringLiteral("Record di testa"));
    QCOMPARE(b.last().didascalia, QStringLiteral("Record di coda"));
    const int pagine = b.last().pagina;
    QVERIFY(pagine >= 5);
    QCOMPARE(l.w->PagineTracciato(), pagine);
    QCOMPARE(testate.size(), pagine);
    for (int i = 0; i < pagine; ++i)
        QVERIFY2(
            testate[i].endsWith(QStringLiteral("Pag. %1").arg(i + 1, 3, 10, QLatin1Char('0'))), qPrintable(testate[i]));
    // Every page is filled down to the last block that fits: full pages hold the same number of blocks.
    QList<int> perPagina(pagine + 1, 0);
    for (const Blocco& x : b)
        ++perPagina[x.pagina];
    for (int p = 2; p < pagine; ++p)
        QCOMPARE(perPagina[p], perPagina[1]);
}

void TstStampaTracciato::ridSepa()
{
    Lista l;
    QVERIFY(l.apri());
    l.f.base();
    l.f.scadenza({});
    l.w->osTipoFile = QStringLiteral("2");
    l.w->obSepa = true;
    l.w->osCodRifMitt = QStringLiteral("RIF");
    l.stampa();
    QVERIFY(
        l.w->osTitoloTracciato.startsWith(QStringLiteral("RID - Da regolare su canale SEPA - Supp.Magnetico del ")));
    const QStringList d = didascalie(blocchi(righePdf(l.pdf)));
    QCOMPARE(d.mid(0, 4), (QStringList { "Record di testa", "Record 10", "Record 16", "Record 17" }));
    QCOMPARE(d.last(), QStringLiteral("Record di coda"));
}

void TstStampaTracciato::nessunDato()
{
    Lista l;
    QVERIFY(l.apri());
    l.f.base();
    l.f.scadenza({});
    l.w->olNumDist = 99;
    ImpostaValoreStampaAttiva(0);
    l.stampa();
    QCOMPARE(l.w->UltimoEsitoTracciato(), StRiBa::EsitoTracciato::Vuoto);
    QCOMPARE(l.msg.testi, QStringList { QStringLiteral("Non ci sono dati nell'intervallo richiesto") });
    QCOMPARE(l.msg.titoli, QStringList { QStringLiteral("Ricevute Bancarie") });
    QVERIFY(!QFile::exists(l.pdf));
    QCOMPARE(ValoreStampaAttiva(), qint16(0));
}

void TstStampaTracciato::erroreDelloScrittore()
{
    Lista l;
    QVERIFY(l.apri());
    l.f.base();
    l.f.scadenza({});
    l.f.esegui(QStringLiteral("UPDATE TabRiba SET RagSocDitta = 'Telvar Dimostrazioni Spa1'")); // 25 characters
    {
        QFile prima(l.pdf);
        QVERIFY(prima.open(QIODevice::WriteOnly) && prima.write("listato di ieri") > 0);
    }
    l.stampa();
    QCOMPARE(l.w->UltimoEsitoTracciato(), StRiBa::EsitoTracciato::Fallito);
    QCOMPARE(l.msg.testi.size(), 2);
    // The writer's message, then the listing's, both under the listing's title.
    const QString titolo = QStringLiteral("(Ric. Ban. Supporto Magnetico del 12/03/2026) ");
    QVERIFY2(l.msg.testi[0].startsWith(titolo + QStringLiteral("Errore durante la scrittura su file: CORPO")),
        qPrintable(l.msg.testi[0]));
    QVERIFY2(
        l.msg.testi[1].startsWith(titolo + QStringLiteral("Errore durante la stampa  ")), qPrintable(l.msg.testi[1]));
    // A listing cut short is not delivered: yesterday's file is as it was, nothing beside it.
    QFile dopo(l.pdf);
    QVERIFY(dopo.open(QIODevice::ReadOnly));
    QCOMPARE(dopo.readAll(), QByteArray("listato di ieri"));
    QCOMPARE(QDir(QFileInfo(l.pdf).absolutePath())
                 .entryList({ QStringLiteral("*tracciato*") }, QDir::AllEntries | QDir::Hidden),
        QStringList { QStringLiteral("tracciato.pdf") });
    QCOMPARE(ValoreStampaAttiva(), qint16(0));
}

// The PDF cannot be written (its name is a folder): the failure is the output's, named as such in the
// first message; the listing's own message does not lay it on the data. Enough receivables that the
// first page goes out while a record is being listed.
void TstStampaTracciato::uscitaCheNonSiScrive()
{
    Lista l;
    QVERIFY(l.apri());
    QVERIFY(QDir().mkpath(l.pdf));
    l.f.base();
    for (int i = 1; i <= 12; ++i) {
        ScadenzaProva s;
        s.numProg = i;
        l.f.scadenza(s);
    }
    l.stampa();
    QCOMPARE(l.w->UltimoEsitoTracciato(), StRiBa::EsitoTracciato::Fallito);
    const QString tutti = l.msg.testi.join('|');
    QCOMPARE(l.msg.testi.size(), 2);
    QVERIFY2(l.msg.testi[0].contains(l.pdf), qPrintable(tutti));
    QVERIFY2(l.msg.testi[1].startsWith(
                 QStringLiteral("(Ric. Ban. Supporto Magnetico del 12/03/2026) Errore durante la stampa  ")),
        qPrintable(tutti));
    QVERIFY2(!tutti.contains(QStringLiteral("dati")), qPrintable(tutti));
    QVERIFY(QFileInfo(l.pdf).isDir());
    QCOMPARE(QDir(QFileInfo(l.pdf).absolutePath())
                 .entryList({ QStringLiteral("*tracciato*") }, QDir::AllEntries | QDir::Hidden),
        QStringList { QStringLiteral("tracciato.pdf") });
    QCOMPARE(ValoreStampaAttiva(), qint16(0));
}

void TstStampaTracciato::interruzione_data()
{
    QTest::addColumn<QString>("coda"); // empty: to the PDF file
    QTest::addColumn<QStringList>("messaggi");
    QTest::newRow("pdf") << QString() << QStringList();
    QTest::newRow("stampante") << QStringLiteral(
        "cattura3") << QStringList { QStringLiteral("Stampa interrotta: nulla è stato consegnato alla stampante.") };
}

// The operator stops the listing at its second page: the listing still closes its steps, but
// nothing is delivered, not even the pages made before the stop; on a printer the clerk is told.
void TstStampaTracciato::interruzione()
{
    QFETCH(QString, coda);
    QFETCH(QStringList, messaggi);
    if (!coda.isEmpty())
        if (const QString manca = mancaCups(); !manca.isEmpty())
            QSKIP(qPrintable(manca));
    Lista l;
    QVERIFY(l.apri());
    l.f.base();
    for (int i = 1; i <= 12; ++i) {
        ScadenzaProva s;
        s.numProg = i;
        s.dataScad = QDate(2026, 4, 1).addDays(i).toString(Qt::ISODate);
        l.f.scadenza(s);
    }
    if (!coda.isEmpty()) {
        l.w->ImpostaFilePdfTracciato({});
        l.w->otDataCrea = QDate(2026, 3, 14); // a title of its own among the queue's jobs
        l.opz.StaVid = OpzSta::Stampante;
        l.opz.NomeStampante = coda;
    }
    const QStringList prima = lavoriCups();
    auto finestra = std::make_shared<FinestraCheInterrompe>();
    finestra->interrompiA = QStringLiteral("002");
    l.ctx.CreaFinestraInCorso = [finestra] { return finestra; };
    l.stampa();
    QCOMPARE(l.w->UltimoEsitoTracciato(), StRiBa::EsitoTracciato::Stampato);
    QCOMPARE(l.msg.testi, messaggi);
    QVERIFY(finestra->mostrata && finestra->chiusa);
    QCOMPARE(finestra->job, nullptr);
    QVERIFY(!QFile::exists(l.pdf));
    QCOMPARE(ValoreStampaAttiva(), qint16(0));
    // No spool file left in the run's private folder.
    QCOMPARE(QDir(CartellaLavoro::Percorso()).entryList(QDir::Files | QDir::Hidden), QStringList());
    if (coda.isEmpty())
        return;
    // The same listing run to its end reaches the queue whole. It goes after any job of the stopped
    // run on that queue: once it is there, a job of the stopped run would have arrived before it.
    l.ctx.CreaFinestraInCorso = nullptr;
    l.msg.testi.clear();
    l.stampa();
    QVERIFY2(l.msg.testi.isEmpty(), qPrintable(l.msg.testi.join('|')));
    const QString titolo = QStringLiteral("Ric. Ban. Supporto Magnetico del 14/03/2026");
    const QString lavoro = attendiLavoroCups(prima, titolo);
    QVERIFY2(!lavoro.isEmpty(), "il tracciato completo non è arrivato alla coda");
    QStringList nostri;
    for (const QString& n : lavoriCups())
        if (!prima.contains(n)
            && opzioniLavoroCups(cartellaCups() + QLatin1Char('/') + n).value(QStringLiteral("title")) == titolo)
            nostri << n;
    QCOMPARE(nostri, QStringList { QFileInfo(lavoro).fileName() });
    const QList<Blocco> b = blocchi(righePdf(lavoro + QStringLiteral(".data")));
    QCOMPARE(b.size(), 2 + 12 * 7);
    QCOMPARE(b.last().didascalia, QStringLiteral("Record di coda"));
    QCOMPARE(b.last().pagina, l.w->PagineTracciato());
    QCOMPARE(QDir(CartellaLavoro::Percorso()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TstStampaTracciato::suStampante()
{
    if (const QString manca = mancaCups(); !manca.isEmpty())
        QSKIP(qPrintable(manca));
    Lista l;
    QVERIFY(l.apri());
    l.f.base();
    l.f.scadenza({});
    l.w->ImpostaFilePdfTracciato({});
    l.w->otDataCrea = QDate(2026, 3, 13); // a title of its own among the queue's jobs
    l.opz.StaVid = OpzSta::Stampante;
    l.opz.NomeStampante = QStringLiteral("cattura2");
    const QStringList prima = lavoriCups();
    l.stampa();
    QCOMPARE(l.w->UltimoEsitoTracciato(), StRiBa::EsitoTracciato::Stampato);
    QVERIFY2(l.msg.testi.isEmpty(), qPrintable(l.msg.testi.join('|')));
    const QString lavoro = attendiLavoroCups(prima, QStringLiteral("Ric. Ban. Supporto Magnetico del 13/03/2026"));
    const QString dati = lavoro.isEmpty() ? QString() : lavoro + QStringLiteral(".data");
    QVERIFY2(!dati.isEmpty(), "il tracciato non è arrivato alla coda cattura2");
    const QStringList d = didascalie(blocchi(righePdf(dati)));
    QCOMPARE(d.first(), QStringLiteral("Record di testa"));
    QCOMPARE(d.last(), QStringLiteral("Record di coda"));
    QCOMPARE(ValoreStampaAttiva(), qint16(0));
}

QTEST_MAIN(TstStampaTracciato)
#include "tst_stampatracciato.moc"
