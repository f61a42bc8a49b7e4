// The bills list worker: selection texts, reading rules, merged receipts, breaks and totals,
// on a real company database (SQLite, and PostgreSQL when TELVAR_PG_ODBC is set).
#include "DatiDistinta.h"
#include "DbProva.h"
#include "MenuProva.h"
#include "MessaggiProva.h"
#include "OpzSta.h"
#include "PagineInTesto.h"
#include "Processo.h"
#include "Query.h"
#include "RigaDistinta.h"
#include "StDistinta.h"
#include "StampaAttiva.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {

// A worker on the test database, printing to the preview destination read as text, whose pages
// go to a PDF file of the test's folder as well.
struct Lavoro {
    // Collects every message the job shows the operator; tests read msg.testi to check for errors,
    // the no-data notice and the page-count notice.
    MessaggiProva msg;
    // Print options the worker reads through ogOpzSta; tests change them between runs, for example
    // the page range stored with ImpostaValoreOpz, and check FisColonne.
    OpzSta opz;
    // Held by pointer so it can be built in the constructor body, after the environment it is
    // given has been filled.
    std::unique_ptr<StDistinta> st;
    // Declared before testo on purpose: members are initialized in declaration order, and testo is
    // constructed from this path, so swapping the two would hand testo an empty string.
    QString pdf;
    PagineInTesto testo;

    Lavoro(DbProva& p)
        : pdf(p.dir.path(QStringLiteral("distinta.pdf")))
        , testo(pdf)
    {
        // Only the database, connection and message sink are set; the menu stays unset here,
        // unlike codFiscDitta below, which supplies one for the company's tax data.
        AmbienteDistinta a;
        a.db = &p.db;
        a.connessione = p.conn;
        a.messaggi = &msg;
        st = std::make_unique<StDistinta>(a);
        // Matches the 2024 batch date the test bills use unless a test gives another, so the year
        // clause of the selection keeps them.
        st->oiAnno = 2024;
        st->ogOpzSta = &opz;
        opz.StaVid = OpzSta::Video;
    }
    // Runs the job once and returns its text lines. A test may change options on st and call this
    // again on the same object: the shared print-active value and the captured pages are reset
    // first, so each run's lines stand alone.
    QStringList avvia()
    {
        ImpostaValoreStampaAttiva(0);
        testo.Azzera();
        st->AvviaStampa();
        return testo.Righe();
    }
};

// Counts lines that begin with the prefix, not lines that merely contain it: for {"Totale Euro |
// 5", "Nr.Effetti | 1"} and prefix "Totale" it returns 1.
int conta(const QStringList& righe, const QString& testo)
{
    int n = 0;
    for (const QString& r : righe)
        n += r.startsWith(testo) ? 1 : 0;
    return n;
}

// Returns the index of the first line at or after da that begins with inizio, or -1 when none
// does; callers read the following lines by offset from this index.
int trova(const QStringList& righe, const QString& inizio, int da = 0)
{
    for (int i = da; i < righe.size(); ++i)
        if (righe[i].startsWith(inizio))
            return i;
    return -1;
}

} // namespace

// Each private slot is one test. The _data slots that call righeMotori supply the engine rows, so
// those tests run once per database engine; the other _data slots build their own rows.
class TstStDistinta : public QObject {
    Q_OBJECT
private slots:
    void componiSelect_data() { righeMotori(); }
    void componiSelect();
    void componiWhere_data();
    void componiWhere();
    void leggiRiga_data() { righeMotori(); }
    void leggiRiga();
    void raggruppamento_data() { righeMotori(); }
    void raggruppamento();
    void ricevute_data();
    void ricevute();
    void rottureTotali_data() { righeMotori(); }
    void rottureTotali();
    void distinteSpeciali_data() { righeMotori(); }
    void distinteSpeciali();
    void intervalloPagine_data();
    void intervalloPagine();
    void omonimi_data() { righeMotori(); }
    void omonimi();
    void bancheSenzaMaiuscole_data() { righeMotori(); }
    void bancheSenzaMaiuscole();
    void lineaBancaIntera_data() { righeMotori(); }
    void lineaBancaIntera();
    void codFiscDitta_data();
    void codFiscDitta();
};

// The selection returns the bills of the year presented to a bank, in the order asked (due date,
// or customer name first), with the presenting bank's values.
void TstStDistinta::componiSelect()
{
    // The macro declares p and opens it, giving the database, connection and folder used below.
    APRI_DB(p);
    DatiDistinta d(p.db, p.conn);
    // Loads the shared company data the expected lines rely on, such as Alfa Srl on account 1,
    // Beta Spa on account 2 and the presenting bank with ABI 03069 in Turin.
    d.base();
    struct Riga {
        int conto;
        const char* scad;
        int numDist;
        const char* dataDist;
    };
    // The bills get NumProg 1 to 6 in this order. Bill 5 falls outside the year, and bill 6 loses
    // its bank below, so only 1 to 4 can come back.
    const Riga righe[] = {
        { 2, "2024-04-30", 1, "2024-03-15" }, // 1: Beta, late
        { 1, "2024-05-31", 1, "2024-03-15" }, // 2: Alfa, later
        { 2, "2024-04-10", 1, "2024-03-15" }, // 3: Beta, first
        { 1, "2024-04-10", 2, "2024-03-15" }, // 4: the next batch
        { 1, "2024-04-10", 1, "2023-03-15" }, // 5: another year
        { 1, "2024-04-01", 1, "2024-03-15" }, // 6: not presented to a bank
    };
    for (const Riga& r : righe) {
        BollaProva b;
        b.conto = r.conto;
        b.dataScad = QString::fromLatin1(r.scad);
        b.numDist = r.numDist;
        b.dataDist = QString::fromLatin1(r.dataDist);
        d.bolla(b);
    }
    // Done after the insert because each bill is written with a presenting bank; clearing it
    // leaves bill 6 out of the selection.
    d.esegui(QStringLiteral("UPDATE Scadenze SET BanPresEffetti = NULL WHERE NumProg = 6"));
    AmbienteDistinta a;
    a.db = &p.db;
    a.connessione = p.conn;
    StDistinta st(a);
    st.oiAnno = 2024;
    for (const int ordine : { 0, 1 }) {
        st.oiOrdin = ordine;
        Query q;
        // ApriQuery returns the key that every later cursor call on this result needs; it is
        // closed once the rows have been read.
        const QString k = q.ApriQuery(p.db, p.conn, {}, st.ComponiSelect());
        QStringList lette;
        for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
            lette << q.Campo(k, QStringLiteral("Scadenze.NumProg")).toString();
            RigaDistinta r;
            // Read for each row to check that the presenting bank's values reach every bill,
            // whichever order is used.
            st.LeggiRiga(q, k, r);
            QCOMPARE(r.DesBanPres, QStringLiteral("Banca Presentatrice"));
            QCOMPARE(r.AbiBanPres, QStringLiteral("03069"));
            QCOMPARE(r.CABBanPres, QStringLiteral("09606"));
            QCOMPARE(r.CCorrenteBanPres, QStringLiteral("1234"));
            QCOMPARE(r.LocalBanca, QStringLiteral("Torino"));
        }
        q.ChiudiQuery(k);
        // Batch number is the first key, so bill 4 comes last in both orders despite its early
        // date. By due date: 3 (10/04), 1 (30/04), 2 (31/05), then 4. By name: Alfa's bill 2, then
        // Beta's 3 and 1 by date, then 4.
        QCOMPARE(lette, ordine == 0 ? QStringList({ "3", "1", "2", "4" }) : QStringList({ "2", "3", "1", "4" }));
    }
}

void TstStDistinta::componiWhere_data()
{
    QTest::addColumn<long>("numDa");
    QTest::addColumn<long>("numA");
    QTest::addColumn<QDate>("dataDa");
    QTest::addColumn<QDate>("scadA");
    QTest::addColumn<QString>("bancaDa");
    QTest::addColumn<QString>("bancaA");
    QTest::addColumn<QString>("atteso");
    // A null date means no bound, so none of the date clauses is added.
    const QDate nessuna;
    // With zero numbers, null dates and empty banks only the year clause is left; every clause
    // starts with " AND ", so the text is appended to a condition ComponiSelect already holds.
    QTest::newRow("solo anno") << 0L << 0L << nessuna << nessuna << QString() << QString()
                               << QStringLiteral(" AND year(Scadenze.DataDist)=2024");
    QTest::newRow("numeri") << 3L << 7L << nessuna << nessuna << QString() << QString()
                            << QStringLiteral(" AND Scadenze.NumDist >=3 AND Scadenze.NumDist <=7 AND "
                                              "year(Scadenze.DataDist)=2024");
    QTest::newRow("date") << 0L << 0L << QDate(2024, 1, 31) << QDate(2024, 12, 1) << QString() << QString()
                          << QStringLiteral(" AND year(Scadenze.DataDist)=2024 AND Scadenze.DataDist >='2024-01-31' "
                                            "AND Scadenze.DataScad <='2024-12-01'");
    // The apostrophe is doubled inside the SQL literal, and a bank bound of blanks adds no clause,
    // just as an empty one does.
    QTest::newRow("banche con apice") << 0L << 0L << nessuna << nessuna << QStringLiteral("B'1") << QStringLiteral("  ")
                                      << QStringLiteral(" AND year(Scadenze.DataDist)=2024 AND "
                                                        "UCase(Scadenze.BanPresEffetti) >= 'B''1'");
    // Clauses come in a fixed order: batch numbers, year, batch date, due date, then the two bank
    // bounds.
    QTest::newRow("tutto") << 1L << 2L << QDate(2024, 2, 1) << QDate(2024, 6, 30) << QStringLiteral("A")
                           << QStringLiteral("Z")
                           << QStringLiteral(
                                  " AND Scadenze.NumDist >=1 AND Scadenze.NumDist <=2 AND "
                                  "year(Scadenze.DataDist)=2024 AND Scadenze.DataDist >='2024-02-01' AND "
                                  "Scadenze.DataScad <='2024-06-30' AND UCase(Scadenze.BanPresEffetti) >= 'A' AND "
                                  "UCase(Scadenze.BanPresEffetti) <= 'Z'");
}

void TstStDistinta::componiWhere()
{
    QFETCH(long, numDa);
    QFETCH(long, numA);
    QFETCH(QDate, dataDa);
    QFETCH(QDate, scadA);
    QFETCH(QString, bancaDa);
    QFETCH(QString, bancaA);
    QFETCH(QString, atteso);
    // An empty environment is enough here: only text is built, and nothing touches the database.
    StDistinta st { AmbienteDistinta {} };
    st.oiAnno = 2024;
    st.olNumDistDa = numDa;
    st.olNumDistA = numA;
    st.otDataDistDa = dataDa;
    st.otDataScadA = scadA;
    st.osBancaDa = bancaDa;
    st.osBancaA = bancaA;
    QCOMPARE(st.ComponiWhere(), atteso);
    // The where text must sit right before the ordering in the full selection.
    QVERIFY(st.ComponiSelect().contains(atteso + QStringLiteral(" ORDER BY")));
}

void TstStDistinta::leggiRiga()
{
    APRI_DB(p);
    DatiDistinta d(p.db, p.conn);
    d.base();
    // The trailing 2 is the account type; the comment on the first bill below says why it matters:
    // the amount is negated.
    d.cliente(3, QStringLiteral("Gamma"), {}, {}, QStringLiteral("IT60X0542811101000000123456"), 2);
    BollaProva b;
    b.conto = 3;
    b.tipo = 2;
    // With prefix "." the document prints as the bare number "123"; with prefix "A" the second
    // bill prints "A/123".
    b.numDoc = QStringLiteral("123");
    b.prefisso = QStringLiteral(".");
    // Without a customer bank code, ABI and CAB come from the IBAN: IT60X0542811101000000123456
    // gives ABI 05428 and CAB 11101.
    b.bancaCF.clear();
    b.numEffetto = 7;
    d.bolla(b); // E on a type-2 account: negated; no bank: ABI/CAB from the IBAN
    BollaProva c;
    c.dataScad = QStringLiteral("2024-05-31");
    c.prefisso = QStringLiteral("A");
    c.numDoc = QStringLiteral("123");
    // A bill in lire; the checks below show it prints with no decimals and is reported as the
    // other currency.
    c.moneta = QStringLiteral("L.");
    c.importo = 193627;
    d.bolla(c);

    AmbienteDistinta a;
    a.db = &p.db;
    a.connessione = p.conn;
    StDistinta st(a);
    st.oiAnno = 2024;
    Query q;
    const QString k = q.ApriQuery(p.db, p.conn, QStringLiteral("Distinta"), st.ComponiSelect());
    QVERIFY(!q.NessunaRiga(k));
    RigaDistinta r;
    st.LeggiRiga(q, k, r);
    // The default due date and amount of a test bill appear here: 30/04/2024, and 100 negated to
    // -100 for the type-2 account.
    QCOMPARE(r.NumEffetto, 7L);
    QCOMPARE(r.DataScad, QStringLiteral("30/04/2024"));
    QCOMPARE(r.ImportoScad, -100.0);
    QCOMPARE(r.ImportoScadEuro, -100.0);
    QCOMPARE(r.NumDoc, QStringLiteral("123"));
    QCOMPARE(r.ABI, QStringLiteral("05428"));
    QCOMPARE(r.CAB, QStringLiteral("11101"));
    QCOMPARE(r.Descrizione, QStringLiteral("Gamma"));
    QCOMPARE(r.DataDist, QStringLiteral("15/03/2024"));
    QCOMPARE(r.NumDist, QStringLiteral("1"));
    QCOMPARE(r.DesBanPres, QStringLiteral("Banca Presentatrice"));
    QCOMPARE(r.CCorrenteBanPres, QStringLiteral("1234"));
    QCOMPARE(r.RagRB, QStringLiteral("N"));
    QCOMPARE(r.DescBreve, QStringLiteral("RIBA"));
    QCOMPARE(r.NumDec, 2);
    // After a Euro bill only the first currency is Euro; MonetaAltra is checked once a lire bill
    // has been read.
    QCOMPARE(st.MonetaPrima(), QStringLiteral("Euro"));
    q.RigaSuccessiva(k);
    QVERIFY(!q.FineQuery(k));
    st.LeggiRiga(q, k, r);
    QCOMPARE(r.NumDoc, QStringLiteral("A/123"));
    QCOMPARE(r.ImportoScad, 193627.0); // "E" of a customer (type 1): sign kept
    QCOMPARE(r.ABI, QStringLiteral("05428")); // bank code B1: "5428" as "00000"
    QCOMPARE(r.BancaDescr, QStringLiteral("Banca Cliente"));
    QCOMPARE(r.NumDec, 0);
    QCOMPARE(st.MonetaPrima(), QStringLiteral("Euro"));
    QCOMPARE(st.MonetaAltra(), QStringLiteral("L."));
    q.ChiudiQuery(k);

    // The company tax code of the page header and the alternative address.
    d.esegui(QStringLiteral("INSERT INTO TabRiba (CFiscPIva) VALUES ('09876543210')"));
    d.esegui(
        QStringLiteral("INSERT INTO IndSped (IndSped, Gruppo, Mastro, Conto, RagSoc, Indirizzo, CAP, Localita, Pr) "
                       "VALUES (1, 10, 20, 3, 'Gamma Magazzino', 'Via Po 9', '10100', 'Torino', NULL)"));
    // Reads the company's RiBa row; its combined VAT/tax code takes the " (P.Iva/C.Fisc:...)" form
    // in the page header.
    st.LeggiDatiRiBa();
    QCOMPARE(st.CodFiscDitta(), QStringLiteral(" (P.Iva/C.Fisc:09876543210)"));
    // Selects alternative address 1. LeggiIndSped then replaces the name, place and province of a
    // row whose group, ledger and account match that address (10, 20, 3), and leaves a row with no
    // match, like account 1 below, as it was.
    st.ImpostaCodIndSped(QStringLiteral("1"));
    RigaDistinta g;
    g.GruppoScad = QStringLiteral("10");
    g.MastroScad = QStringLiteral("20");
    g.ContoScad = QStringLiteral("3");
    g.Pr = QStringLiteral("MI");
    st.LeggiIndSped(g);
    QCOMPARE(g.Descrizione, QStringLiteral("Gamma Magazzino"));
    QCOMPARE(g.Localita, QStringLiteral("Torino"));
    QCOMPARE(g.Pr, QString()); // replaced also when empty
    RigaDistinta altro;
    altro.GruppoScad = QStringLiteral("10");
    altro.MastroScad = QStringLiteral("20");
    altro.ContoScad = QStringLiteral("1");
    altro.Descrizione = QStringLiteral("Alfa Srl");
    st.LeggiIndSped(altro);
    QCOMPARE(altro.Descrizione, QStringLiteral("Alfa Srl"));
}

void TstStDistinta::raggruppamento()
{
    APRI_DB(p);
    DatiDistinta d(p.db, p.conn);
    d.base();
    // Batch 1: two bills merged into one receipt (documents 10 and 11).
    for (int i = 0; i < 2; ++i) {
        BollaProva b;
        b.ragRB = QStringLiteral("S");
        b.numDoc = QString::number(10 + i);
        // Amounts 100 and 150, so the merged receipt shows 250,00 and counts as one bill.
        b.importo = 100 + i * 50;
        d.bolla(b);
    }
    // Batch 2: eleven mergeable bills of one customer, bank and due date.
    for (int i = 0; i < 11; ++i) {
        BollaProva b;
        b.numDist = 2;
        b.dataDist = QStringLiteral("2024-03-20");
        b.ragRB = QStringLiteral("S");
        b.conto = 2;
        b.numDoc = QString::number(100 + i);
        // Eleven bills of 10 each, 110 in all, documents 100 to 110.
        b.importo = 10;
        d.bolla(b);
    }
    Lavoro l(p);
    // Zero as the lower bound means no lower bound, so this run prints only batch 1.
    l.st->olNumDistA = 1;
    QStringList r = l.avvia();
    int i = trova(r,
        QStringLiteral("0 | 30/04/2024 | 250,00 | Alfa Srl | RIBA | 10 | 01/03/2024 | Banca Cliente | 05428 | 11101"));
    QVERIFY2(i >= 0, qPrintable(r.join(QLatin1Char('\n'))));
    // The second merged document, 11, goes on the tax-code line after the customer's VAT number.
    QCOMPARE(r[i + 1], QStringLiteral("(P.I.: 01234567890) | 11 | 01/03/2024"));
    QVERIFY(r.contains(QStringLiteral("Totale Euro | 250,00")));
    QVERIFY(r.contains(QStringLiteral("Nr.Effetti | 1")));
    // The run also writes the PDF next to the text capture.
    QVERIFY(QFileInfo(l.pdf).size() > 0);

    // Eleven bills: the tenth closes the receipt unless the break after ten is switched off.
    l.st->olNumDistDa = 2;
    l.st->olNumDistA = 2;
    r = l.avvia();
    // By default the eleven bills split into a receipt of ten (100,00, documents 100 to 109) and
    // one of a single bill (10,00, document 110): two receipts, one batch total of 110,00.
    QVERIFY(r.contains(QStringLiteral("Nr.Effetti | 2")));
    QCOMPARE(conta(r, QStringLiteral("0 | 30/04/2024 | 100,00 | Beta Spa")), 1);
    QCOMPARE(conta(r, QStringLiteral("0 | 30/04/2024 | 10,00 | Beta Spa | RIBA | 110")), 1);
    // Documents 101..109 follow the first line of the receipt, one per line (no tax code).
    i = trova(r, QStringLiteral("0 | 30/04/2024 | 100,00"));
    QCOMPARE(r[i + 1], QStringLiteral("101 | 01/03/2024"));
    QCOMPARE(r[i + 9], QStringLiteral("109 | 01/03/2024"));
    QVERIFY(r.contains(QStringLiteral("Totale Euro | 110,00")));

    // With this flag set all eleven bills stay one receipt of 110,00, and document 110 is the
    // tenth line after it.
    l.st->obRottDopo10 = true;
    r = l.avvia();
    QVERIFY(r.contains(QStringLiteral("Nr.Effetti | 1")));
    QCOMPARE(conta(r, QStringLiteral("0 | 30/04/2024 | 110,00 | Beta Spa | RIBA | 100")), 1);
    i = trova(r, QStringLiteral("0 | 30/04/2024 | 110,00"));
    QCOMPARE(r[i + 10], QStringLiteral("110 | 01/03/2024"));
}

// Which bills make one receipt: each bill "batch|account|RagRB|BancaCF|document|amount"; the
// list shows the bill lines (up to the document), the tax-code and document lines and the totals.
void TstStDistinta::ricevute_data()
{
    QTest::addColumn<QString>("motore");
    QTest::addColumn<QStringList>("bolle");
    QTest::addColumn<QStringList>("attese");
    const QString alfa = QStringLiteral("(P.I.: 01234567890)");
    // Each case lists its bills and the lines expected after the filtering in ricevute, in print
    // order.
    const struct {
        const char* nome;
        QStringList bolle, attese;
    } casi[] = {
        // A blank RagRB is a receipt of its own, in its own batch.
        { "RagRB vuoto", { "1|1|S|B1|1|100", "1|2||B1|2|30", "2|1|S|B1|3|50" },
            { "0 | 30/04/2024 | 100,00 | Alfa Srl | RIBA | 1", alfa, "0 | 30/04/2024 | 30,00 | Beta Spa | RIBA | 2",
                "Totale Euro | 130,00", "Nr.Effetti | 2", "0 | 30/04/2024 | 50,00 | Alfa Srl | RIBA | 3", alfa,
                "Totale Euro | 50,00", "Nr.Effetti | 1" } },
        // Only a trimmed "S", in either case, merges.
        { "RagRB blank, minuscolo, altro", { "1|1| |B1|1|100", "1|1|s|B1|2|20", "1|1|s |B1|3|30", "1|2|x|B1|4|5" },
            { "0 | 30/04/2024 | 100,00 | Alfa Srl | RIBA | 1", alfa, "0 | 30/04/2024 | 50,00 | Alfa Srl | RIBA | 2",
                alfa + " | 3 | 01/03/2024", "0 | 30/04/2024 | 5,00 | Beta Spa | RIBA | 4", "Totale Euro | 155,00",
                "Nr.Effetti | 3" } },
        // A receipt never spans two batches, even for the same customer, bank and due date.
        { "gruppo su due distinte", { "1|1|S|B1|1|100", "2|1|S|B1|2|50" },
            { "0 | 30/04/2024 | 100,00 | Alfa Srl | RIBA | 1", alfa, "Totale Euro | 100,00", "Nr.Effetti | 1",
                "0 | 30/04/2024 | 50,00 | Alfa Srl | RIBA | 2", alfa, "Totale Euro | 50,00", "Nr.Effetti | 1" } },
        // Bank codes differing only in case are one bank, as in the bank file.
        { "BancaCF maiuscole e minuscole", { "1|1|S|B01|1|100", "1|1|S|B01|2|100", "1|1|S|b01|3|100" },
            { "0 | 30/04/2024 | 300,00 | Alfa Srl | RIBA | 1", alfa + " | 2 | 01/03/2024", "3 | 01/03/2024",
                "Totale Euro | 300,00", "Nr.Effetti | 1" } },
    };
    // Every case is repeated on both engines, and the row name carries the case and the engine.
    for (const char* motore : { "sqlite", "postgres" })
        for (const auto& c : casi)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(c.nome), QLatin1String(motore))))
                << QString::fromLatin1(motore) << c.bolle << c.attese;
}

void TstStDistinta::ricevute()
{
    QFETCH(QStringList, bolle);
    QFETCH(QStringList, attese);
    APRI_DB(p);
    DatiDistinta d(p.db, p.conn);
    d.base();
    for (const QString& riga : bolle) {
        // The six fields come in the order of the comment on ricevute_data; the amount is read as
        // a double.
        const QStringList f = riga.split(QLatin1Char('|'));
        BollaProva b;
        b.numDist = f[0].toInt();
        b.conto = f[1].toInt();
        b.ragRB = f[2];
        b.bancaCF = f[3];
        b.numDoc = f[4];
        b.importo = f[5].toDouble();
        d.bolla(b);
    }
    Lavoro l(p);
    const QStringList r = l.avvia();
    // Matches a line that lists only a merged document: one token with no spaces, " | ", a
    // dd/mm/yyyy date, and nothing else.
    static const QRegularExpression documento(QStringLiteral("^\\S+ \\| \\d\\d/\\d\\d/\\d{4}$"));
    QStringList viste;
    for (const QString& x : r) {
        // Bill lines are cut to their first six fields, up to the document number, so dates and
        // bank columns do not enter the comparison.
        if (x.startsWith(QStringLiteral("0 | ")))
            viste << x.split(QStringLiteral(" | ")).mid(0, 6).join(QStringLiteral(" | "));
        else if (x.startsWith(QStringLiteral("(P.I.")) || x.startsWith(QStringLiteral("Totale Euro"))
            || x.startsWith(QStringLiteral("Nr.Effetti")) || documento.match(x).hasMatch())
            viste << x;
    }
    // A merging case must not raise any message.
    QVERIFY2(l.msg.testi.isEmpty(), qPrintable(l.msg.testi.join(QLatin1Char('\n'))));
    QCOMPARE(viste.join(QLatin1Char('\n')), attese.join(QLatin1Char('\n')));
}

void TstStDistinta::rottureTotali()
{
    APRI_DB(p);
    DatiDistinta d(p.db, p.conn);
    d.base();
    // Gamma has an IBAN but no tax code; Delta has both, and the second batch shows how each is
    // printed.
    d.cliente(3, QStringLiteral("Gamma"), {}, {}, QStringLiteral("IT60X0542811101000000123456"));
    d.cliente(4, QStringLiteral("Delta"), {}, QStringLiteral("DLTDLT80A01H501U"),
        QStringLiteral("IT60X0542811101000000123456"));
    // Batch 1: two customers on 30/04, then customer 1 again on 31/05.
    BollaProva b;
    b.importo = 1234.5;
    d.bolla(b);
    b.conto = 2;
    b.importo = 1000000;
    d.bolla(b);
    b.conto = 1;
    b.dataScad = QStringLiteral("2024-05-31");
    b.importo = 10;
    b.cup = QStringLiteral("CUP1");
    b.cig = QStringLiteral("CIG1");
    d.bolla(b);
    // Batch 2 of the same year.
    BollaProva c;
    c.numDist = 2;
    c.dataDist = QStringLiteral("2024-04-02");
    c.conto = 3;
    c.importo = 5;
    d.bolla(c);
    c.conto = 4;
    c.importo = 7;
    d.bolla(c);

    Lavoro l(p);
    // Turns on the customer and due-date subtotals, and prints CUP and CIG when a bill has them.
    l.st->oiStaTotali = 1;
    l.st->obStaCUPCIG = true;
    QStringList r = l.avvia();
    const QString tutto = r.join(QLatin1Char('\n'));
    QVERIFY2(l.msg.testi.isEmpty(), qPrintable(l.msg.testi.join(QLatin1Char('\n'))));
    // One page for each of the two batches.
    QCOMPARE(int(l.testo.pagine.size()), 2);
    // Page header, bank line and headings of each batch.
    QVERIFY2(r.contains(QStringLiteral("Distinta Effetti Nr. 1 del 15/03/2024 | Pag. 001"))
            || tutto.contains(QStringLiteral("Distinta Effetti Nr. 1 del 15/03/2024")),
        qPrintable(tutto));
    QVERIFY(tutto.contains(QStringLiteral("Distinta Effetti Nr. 2 del 02/04/2024")));
    // The bank line and the column headings appear once for each batch.
    QCOMPARE(conta(r, QStringLiteral("Banca Presentatrice  ABI: 03069  CAB: 09606  C/C: 1234")), 2);
    QCOMPARE(conta(r,
                 QStringLiteral("Nr.Effetto | Dt.Scad. | Importo | Debitore | Tipo Pag | Nr.Doc. | Dt.Doc. | "
                                "Banca d'appoggio | ABI | CAB")),
        2);
    // Customer change on the same date: customer total only; date change: customer then date total.
    const int alfa = trova(r, QStringLiteral("0 | 30/04/2024 | 1.234,50 | Alfa Srl"));
    QVERIFY2(alfa >= 0, qPrintable(tutto));
    QCOMPARE(r[alfa + 1], QStringLiteral("(P.I.: 01234567890)"));
    QCOMPARE(r[alfa + 2], QStringLiteral("Totale Cliente | 1.234,50"));
    QVERIFY2(r[alfa + 3].startsWith(QStringLiteral("0 | 30/04/2024 | 1.000.000,00 | Beta Spa")), qPrintable(tutto));
    QCOMPARE(r[alfa + 4], QStringLiteral("Totale Cliente | 1.000.000,00"));
    QCOMPARE(r[alfa + 5], QStringLiteral("Totale 30/04/2024 | 1.001.234,50"));
    QVERIFY(r[alfa + 6].startsWith(QStringLiteral("0 | 31/05/2024 | 10,00 | Alfa Srl")));
    // CUP and CIG follow the tax code on the same line.
    QCOMPARE(r[alfa + 7], QStringLiteral("(P.I.: 01234567890) | (CUP: CUP1) (CIG: CIG1)"));
    QCOMPARE(r[alfa + 8], QStringLiteral("Totale Cliente | 10,00"));
    QCOMPARE(r[alfa + 9], QStringLiteral("Totale 31/05/2024 | 10,00"));
    // The batch total is ruled underneath, as is the receipt count.
    QCOMPARE(r[alfa + 10], QStringLiteral("Totale Euro | 1.001.244,50"));
    QCOMPARE(r[alfa + 11], QStringLiteral("----"));
    QCOMPARE(r[alfa + 12], QStringLiteral("Nr.Effetti | 3"));
    QCOMPARE(r[alfa + 13], QStringLiteral("----"));
    // Second batch: IBAN of a customer without tax code is not printed (no tax-code line).
    const int gamma = trova(r, QStringLiteral("0 | 30/04/2024 | 5,00 | Gamma"));
    QVERIFY(gamma > alfa);
    // Gamma has no tax code, so its subtotal follows the bill line directly, with no tax-code or
    // IBAN line.
    QCOMPARE(r[gamma + 1], QStringLiteral("Totale Cliente | 5,00"));
    const int delta = trova(r, QStringLiteral("0 | 30/04/2024 | 7,00 | Delta"));
    QCOMPARE(r[delta + 1], QStringLiteral("(C.F.: DLTDLT80A01H501U) | (Iban: IT60X0542811101000000123456)"));
    QVERIFY(r.contains(QStringLiteral("Totale Euro | 12,00")));

    // Without the CUP/CIG option the IBAN goes under the customer's bank, whole.
    l.st->obStaCUPCIG = false;
    // Adds two address lines under the tax-code line; it is reset after the checks so the
    // following run prints without them.
    l.st->oiStaIndirizzo = 1;
    r = l.avvia();
    const int delta2 = trova(r, QStringLiteral("0 | 30/04/2024 | 7,00 | Delta"));
    QCOMPARE(r[delta2 + 1], QStringLiteral("(C.F.: DLTDLT80A01H501U) | (Iban: IT60X0542811101000000123456)"));
    QCOMPARE(r[delta2 + 2], QStringLiteral("Via Verdi 3 | Corso Italia 5"));
    QCOMPARE(r[delta2 + 3], QStringLiteral("20100 Milano MI | Torino"));
    l.st->oiStaIndirizzo = 0;

    // Without subtotals, ordered by name; two copies restart the page numbers.
    l.st->oiStaTotali = 0;
    l.st->oiOrdin = 1;
    // Two copies of two pages each give four pages; each copy numbers its pages from 001 again.
    l.st->oiNumCopie = 2;
    r = l.avvia();
    QCOMPARE(int(l.testo.pagine.size()), 4);
    QCOMPARE(conta(r, QStringLiteral("Totale Cliente")), 0);
    QStringList pagine;
    for (const QString& pag : l.testo.pagine) {
        const int p1 = pag.indexOf(QStringLiteral("Pag. "));
        // Takes the eight characters "Pag. nnn" from each captured page.
        pagine << pag.mid(p1, 8);
    }
    QCOMPARE(pagine, QStringList({ "Pag. 001", "Pag. 002", "Pag. 001", "Pag. 002" }));
}

void TstStDistinta::distinteSpeciali()
{
    APRI_DB(p);
    DatiDistinta d(p.db, p.conn);
    d.base();
    // Batch 1 sums to zero; batch 2 is in lire; batch 3 in 2023 is never selected.
    BollaProva b;
    // The default amount, 100, and then -100: batch 1 sums to zero, and its total line holds only
    // the label.
    d.bolla(b);
    b.importo = -100;
    d.bolla(b);
    BollaProva l2;
    l2.numDist = 2;
    l2.moneta = QStringLiteral("L.");
    l2.importo = 1000000;
    d.bolla(l2);
    l2.moneta = QStringLiteral("Euro");
    // The expected 520,00 is one million lire at 1936.27 lire per euro, 516.46, plus this 3.54.
    l2.importo = 3.54;
    d.bolla(l2); // Euro after lire in the same batch
    BollaProva l4;
    // Batch 4 follows a batch holding lire and must still total in Euro alone.
    l4.numDist = 4; // all Euro, after a batch that ended in another currency
    l4.importo = 20;
    d.bolla(l4);
    BollaProva vecchia;
    vecchia.numDist = 3;
    vecchia.dataDist = QStringLiteral("2023-12-01");
    d.bolla(vecchia);

    Lavoro l(p);
    l.st->olNumDistA = 1;
    QStringList r = l.avvia();
    QVERIFY(r.contains(QStringLiteral("Totale Euro")));
    QVERIFY(r.contains(QStringLiteral("Nr.Effetti | 2")));

    l.st->olNumDistDa = 2;
    l.st->olNumDistA = 2;
    r = l.avvia();
    QVERIFY2(r.contains(QStringLiteral("Totale Euro | 520,00")), qPrintable(r.join(QLatin1Char('\n'))));
    // Batches 2 to 4 of 2024, so batch 2's 520,00 and batch 4's 20,00; batch 3 is dated 2023.
    l.st->olNumDistA = 4;
    r = l.avvia();
    QVERIFY(r.contains(QStringLiteral("Totale Euro | 520,00")));
    QVERIFY2(r.contains(QStringLiteral("Totale Euro | 20,00")), qPrintable(r.join(QLatin1Char('\n'))));

    // Totals only: one portrait page with the Euro sum of every selected bill.
    l.st->olNumDistDa = 0;
    l.st->olNumDistA = 0;
    // Zero bounds select every 2024 batch: 0 + 520 + 20 = 540,00, and no receipt counts are
    // printed.
    l.st->oiTotDist = 1;
    r = l.avvia();
    QCOMPARE(int(l.testo.pagine.size()), 1);
    QVERIFY2(r.contains(QStringLiteral("Totale distinte: | 540,00")), qPrintable(r.join(QLatin1Char('\n'))));
    QCOMPARE(conta(r, QStringLiteral("Nr.Effetti")), 0);

    // Nothing selected: the operator is told, no file is left behind.
    QFile::remove(l.pdf);
    l.st->oiTotDist = 0;
    // No bill is dated 2022, so nothing is selected.
    l.st->oiAnno = 2022;
    l.msg.testi.clear();
    r = l.avvia();
    QCOMPARE(l.msg.testi, QStringList { QStringLiteral("Non ci sono dati nell'intervallo richiesto") });
    QVERIFY(!QFileInfo::exists(l.pdf));
    // The job clears its print-active flag and the shared value even when it prints nothing.
    QCOMPARE(l.st->obStaAtt, false);
    QCOMPARE(ValoreStampaAttiva(), qint16(0));

    // Amounts stored with more decimals than printed: the total is the sum of the printed amounts.
    BollaProva t;
    t.numDist = 5;
    t.dataDist = QStringLiteral("2025-02-01");
    // 0.125 prints as 0,13 on each of the two bills, and the total is the sum of the printed
    // amounts, 0,26, not the 0,25 stored.
    t.importo = 0.125;
    d.bolla(t);
    t.conto = 2;
    d.bolla(t);
    l.st->oiAnno = 2025;
    r = l.avvia();
    QCOMPARE(r.filter(QStringLiteral("0,13")).size(), 2);
    QVERIFY2(r.contains(QStringLiteral("Totale Euro | 0,26")), qPrintable(r.join(QLatin1Char('\n'))));
    QFile::remove(l.pdf);

    // A database failure is reported with the report's title and the job still ends.
    d.esegui(QStringLiteral("DROP TABLE PagTipi"));
    l.st->oiAnno = 2024;
    l.msg.testi.clear();
    r = l.avvia();
    QCOMPARE(l.msg.testi.size(), 2);
    QVERIFY2(l.msg.testi[0].startsWith(QStringLiteral("(Stampa Distinta) Errore durante la stampa  ")),
        qPrintable(l.msg.testi[0]));
    QCOMPARE(l.msg.testi[1], QStringLiteral("Non ci sono dati nell'intervallo richiesto"));
    QCOMPARE(l.st->UltimoEsito(), StDistinta::Esito::Errore);
    QCOMPARE(l.st->obStaAtt, false);
    QVERIFY(!QFileInfo::exists(l.pdf));
}

void TstStDistinta::intervalloPagine_data()
{
    // Three batches, a page each; the range as the destination dialog stores it (0: no limit).
    QTest::addColumn<QString>("motore");
    QTest::addColumn<int>("da");
    QTest::addColumn<int>("a");
    // An empty list means no PDF is expected at all.
    QTest::addColumn<QStringList>("pagine"); // the page numbers in the PDF; none: no PDF
    QTest::addColumn<QString>("messaggio"); // with "Mess.Numero pagine" ticked; empty: not ticked
    QTest::newRow("tutte") << QStringLiteral("sqlite") << 0 << 0 << QStringList { "001", "002", "003" } << QString();
    QTest::newRow("da 2 a 3") << QStringLiteral("sqlite") << 2 << 3 << QStringList { "002", "003" } << QString();
    QTest::newRow("da 2") << QStringLiteral("sqlite") << 2 << 0 << QStringList { "002", "003" } << QString();
    QTest::newRow("fino alla 1") << QStringLiteral("sqlite") << 0 << 1 << QStringList { "001" } << QString();
    QTest::newRow("solo la 2") << QStringLiteral("sqlite") << 2 << 2 << QStringList { "002" } << QString();
    // The range lies past the three pages, so nothing is printed, and the operator is told the
    // range asked for and the page count.
    QTest::newRow("oltre la fine") << QStringLiteral("sqlite") << 5 << 6 << QStringList {} << QString();
    QTest::newRow("numero pagine") << QStringLiteral("sqlite") << 2 << 0 << QStringList { "002", "003" }
                                   << QStringLiteral("Stampa terminata: 2 pagine stampate");
    QTest::newRow("numero pagine, una") << QStringLiteral("sqlite") << 0 << 1 << QStringList { "001" }
                                        << QStringLiteral("Stampa terminata: 1 pagina stampata");
}

void TstStDistinta::intervalloPagine()
{
    QFETCH(int, da);
    QFETCH(int, a);
    QFETCH(QStringList, pagine);
    QFETCH(QString, messaggio);
    // The page numbers are read back from the PDF text, so the test is skipped with the reason
    // given when that tool is missing.
    if (const QString manca = mancaPdftotext(); !manca.isEmpty())
        QSKIP(qPrintable(manca));
    APRI_DB(p);
    DatiDistinta d(p.db, p.conn);
    d.base();
    for (int n = 1; n <= 3; ++n) {
        BollaProva b;
        b.numDist = n;
        d.bolla(b);
    }
    Lavoro l(p);
    // The range and the page-count switch go in under the option names the destination dialog
    // uses.
    l.opz.ImpostaValoreOpz(QStringLiteral("PaginaDa"), 2, qint16(da));
    l.opz.ImpostaValoreOpz(QStringLiteral("PaginaA"), 2, qint16(a));
    l.opz.ImpostaValoreOpz(QStringLiteral("MostraNumPag"), 12, !messaggio.isEmpty());
    QFile::remove(l.pdf);
    const QStringList r = l.avvia();
    // Each page printed holds its batch and its total; the numbers run on over the pages left out.
    QCOMPARE(conta(r, QStringLiteral("Totale Euro")), int(pagine.size()));
    // The outcome is Stampata even when the range leaves no page to print.
    QCOMPARE(l.st->UltimoEsito(), StDistinta::Esito::Stampata);
    if (pagine.isEmpty()) {
        QVERIFY(!QFileInfo::exists(l.pdf));
        QCOMPARE(l.msg.testi.size(), 1);
        QCOMPARE(l.msg.testi[0],
            QStringLiteral(
                "Nessuna pagina stampata: le pagine richieste (da 5 a 6) non sono nella stampa, che ne ha 3."));
        return;
    }
    QCOMPARE(l.msg.testi, messaggio.isEmpty() ? QStringList() : QStringList { messaggio });
    QStringList numeri;
    // pdftotext ends each page with a form feed; each page's three-digit number is kept, so page 2
    // still reads 002 when page 1 is left out.
    for (const QString& pag : testoPdf(l.pdf).split(u'\f', Qt::SkipEmptyParts)) {
        const auto m = QRegularExpression(QStringLiteral("Pag\\. (\\d{3})")).match(pag);
        if (m.hasMatch())
            numeri << m.captured(1);
    }
    QCOMPARE(numeri, pagine);
}

// Two customers of the same name: ordered by name, each keeps its own bills and subtotal.
void TstStDistinta::omonimi()
{
    APRI_DB(p);
    DatiDistinta d(p.db, p.conn);
    d.base();
    // Customer 5 shares Alfa's name but has a tax code of its own, so the two can be told apart in
    // the output.
    d.cliente(5, QStringLiteral("Alfa Srl"), {}, QStringLiteral("LFASRL80A01H501U"), {});
    // Their due dates interleave: customer 1 on 30/04 and 31/05, customer 5 on 15/04 and 31/05.
    const std::tuple<int, const char*, double> bolle[]
        = { { 1, "2024-04-30", 100 }, { 5, "2024-04-15", 20 }, { 1, "2024-05-31", 300 }, { 5, "2024-05-31", 4000 } };
    for (const auto& [conto, scad, importo] : bolle) {
        BollaProva b;
        b.conto = conto;
        b.dataScad = QString::fromLatin1(scad);
        b.importo = importo;
        d.bolla(b);
    }
    Lavoro l(p);
    l.st->oiOrdin = 1;
    // Ordered by name with customer subtotals: 100 + 300 = 400 for account 1 and 20 + 4000 = 4.020
    // for account 5, which together make 4.420.
    l.st->oiStaTotali = 1;
    const QStringList r = l.avvia();
    const QString tutto = r.join(QLatin1Char('\n'));
    QStringList totali;
    for (const QString& riga : r)
        if (riga.startsWith(QLatin1String("Totale Cliente")))
            totali << riga;
    QCOMPARE(totali, (QStringList { "Totale Cliente | 400,00", "Totale Cliente | 4.020,00" }));
    // Each customer's bills together, under its own tax code.
    const int primo = trova(r, QStringLiteral("0 | 30/04/2024 | 100,00 | Alfa Srl"));
    QVERIFY2(primo >= 0, qPrintable(tutto));
    // Two lines on, past the tax-code line, comes customer 1's second bill, with no subtotal
    // between: a customer's bills are not split by the other's dates.
    QVERIFY2(r[primo + 2].startsWith(QStringLiteral("0 | 31/05/2024 | 300,00 | Alfa Srl")), qPrintable(tutto));
    const int secondo = trova(r, QStringLiteral("0 | 15/04/2024 | 20,00 | Alfa Srl"));
    QVERIFY2(secondo > primo, qPrintable(tutto));
    QCOMPARE(r[secondo + 1], QStringLiteral("(C.F.: LFASRL80A01H501U)"));
    QVERIFY(r.contains(QStringLiteral("Totale Euro | 4.420,00")));
}

// The presenting bank's code matches whatever case it is typed in, as on the bank fields.
void TstStDistinta::bancheSenzaMaiuscole()
{
    APRI_DB(p);
    DatiDistinta d(p.db, p.conn);
    d.base();
    d.bolla(BollaProva {});
    // The presenting bank is stored as BP1. "bp2".."zz" misses because BP1 is below BP2, and
    // ""..."bp0" misses because BP1 is above BP0; an empty bound sets no limit.
    const std::tuple<const char*, const char*, bool> casi[] = { { "bp1", "bp1", true }, { "Bp1", "", true },
        { "", "bp1", true }, { "a", "z", true }, { "bp2", "zz", false }, { "", "bp0", false } };
    for (const auto& [da, a, trovata] : casi) {
        // A fresh worker for each case, so no bounds carry over from the previous case.
        Lavoro l(p);
        l.st->osBancaDa = QString::fromLatin1(da);
        l.st->osBancaA = QString::fromLatin1(a);
        const QStringList r = l.avvia();
        QVERIFY2(
            (l.st->UltimoEsito() == StDistinta::Esito::Stampata) == trovata, qPrintable(da + QStringLiteral("-") + a));
        QCOMPARE(conta(r, QStringLiteral("Totale Euro | 100,00")), trovata ? 1 : 0);
    }
}

// A bank line longer than the fixed-width line is printed whole: the account is never cut.
void TstStDistinta::lineaBancaIntera()
{
    APRI_DB(p);
    DatiDistinta d(p.db, p.conn);
    d.base();
    const QString nome = QStringLiteral("Banca Popolare di Credito Cooperativo delle Valli - Filiale 27");
    // Gives the presenting bank a long name and a 15-digit account, so the bank line runs past the
    // 80-column width checked below.
    d.esegui(QStringLiteral("UPDATE Banche SET Descrizione = ") + d.lit(nome, 8)
        + QStringLiteral(", CCorrente = '000012345678901' WHERE Banca = 'BP1'"));
    d.bolla(BollaProva {});
    Lavoro l(p);
    QCOMPARE(l.opz.FisColonne, qint16(80));
    const QStringList r = l.avvia();
    const QString riga = nome + QStringLiteral("  ABI: 03069  CAB: 09606  C/C: 000012345678901");
    // Guards the premise: the expected line must be longer than the fixed width.
    QVERIFY(riga.size() > 80);
    QVERIFY2(r.contains(riga), qPrintable(r.join(QLatin1Char('\n'))));
}

void TstStDistinta::codFiscDitta_data()
{
    QTest::addColumn<QString>("tabRiba");
    QTest::addColumn<QString>("partIva");
    QTest::addColumn<QString>("codFisc");
    QTest::addColumn<QString>("atteso");
    // Precedence: the RiBa table's code first, then the VAT number from the menu, then the tax
    // code; with none of them the text is empty.
    QTest::newRow("TabRiba") << "111"
                             << "222"
                             << "333"
                             << " (P.Iva/C.Fisc:111)";
    QTest::newRow("partita IVA") << ""
                                 << "222"
                                 << "333"
                                 << " (P.Iva:222)";
    QTest::newRow("codice fiscale") << ""
                                    << ""
                                    << "333"
                                    << " (Cod.Fisc.:333)";
    QTest::newRow("nulla") << ""
                           << ""
                           << ""
                           << "";
}

void TstStDistinta::codFiscDitta()
{
    QFETCH(QString, tabRiba);
    QFETCH(QString, partIva);
    QFETCH(QString, codFisc);
    QFETCH(QString, atteso);
    // Opened on SQLite with no base data, so the RiBa row inserted below is the only one.
    DbProva p;
    QString motivo;
    QVERIFY(p.apri(QStringLiteral("sqlite"), motivo));
    DatiDistinta d(p.db, p.conn);
    d.esegui(QStringLiteral("INSERT INTO TabRiba (RagSocDitta, CFiscPIva) VALUES ('Ditta', ") + d.lit(tabRiba, 8)
        + QLatin1Char(')'));
    MenuProva menu;
    // The menu supplies the company's VAT number and tax code under these keys, and LeggiDatiRiBa
    // falls back to them when the RiBa code is empty.
    menu.valori.insert(QStringLiteral("ditta.PartIva"), partIva);
    menu.valori.insert(QStringLiteral("ditta.CodFisc"), codFisc);
    AmbienteDistinta a;
    a.db = &p.db;
    a.connessione = p.conn;
    a.menu = &menu;
    StDistinta st(a);
    st.LeggiDatiRiBa();
    QCOMPARE(st.CodFiscDitta(), atteso);
}

// Builds the application object and runs every test slot of the class.
QTEST_MAIN(TstStDistinta)
#include "tst_stdistinta.moc"
