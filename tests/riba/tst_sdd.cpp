// The SEPA Direct Debit file of a RID run on a real database: the XML validated against the
// published CBI schemas, amounts, groups, numbering, mandates, and what the check report lists.
#include "ControlloSdd.h"
#include "FixtureRiBa.h"
#include "MessaggiConsole.h"
#include "SchemaSdd.h"
#include "ScritturaSdd.h"
#include "StRiBa.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Bundles one test run: the database, its fixture, a console message sink and the exporter, with
// the export settings every test starts from. Members are built in declaration order, so msg
// exists before w takes its address; declaring w above msg would hand the exporter a pointer to an
// object not yet built.
struct Prova {
    DbProva& p;
    FixtureRiBa f;
    // Collects what the exporter shows; datiRifiutati checks through Mostrati() that a refused run
    // shows exactly one message.
    MessaggiConsole msg { nullptr, {}, stdout };
    // The exporter under test. AvviaScarico reads its o-prefixed fields, so tests that change one,
    // such as otDataCrea or obB2b, do so before calling it.
    StRiBa w;
    explicit Prova(DbProva& db)
        : p(db)
        , f(db)
        , w(AmbienteRiBa { &db.db, db.conn, &msg, QStringLiteral("L."), 2, QString(), QString() })
    {
        // Creation on Monday 2 March 2026: collection dates must be at least one TARGET business
        // day later, so 31/03 passes and 02/03 is reported in dataIncasso; message ids begin with
        // SDD20260302.
        w.otDataCrea = QDate(2026, 3, 2);
        // Batch 7 appears in every end-to-end id, as D7-<year>-R<receipt>, e.g. D7-2026-R42.
        w.olNumDist = 7;
        w.otDataDist = QDate(2026, 3, 1);
        w.oiFile = 1;
        w.osTipoFile = QStringLiteral("2");
        w.obSdd = true;
        // The file goes in the database's directory, so tests can list that directory and expect
        // this one name and nothing beside it.
        w.osNomeFile = db.dir.path(QStringLiteral("01D0007.xml"));
        // The tests expect the first receipt written to be number 42, as the R42 ids and the
        // numEffetto checks show.
        w.oiOldEffe = 41;
    }
    // The texts of every element with that name, in document order.
    QStringList testi(const QString& nome) const
    {
        // Reads the written file afresh on each call, so it always sees the latest export; a
        // missing or unreadable file gives an empty list.
        QFile file(w.osNomeFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QXmlStreamReader r(&file);
        QStringList out;
        while (!r.atEnd()) {
            r.readNext();
            // name() is the local name, so "CtrlSum" matches <LMSG:CtrlSum> without its prefix.
            // readElementText with IncludeChildElements joins the text of all descendants,
            // whitespace included, and leaves the reader at the element's end: LclInstrm comes
            // back with its code wrapped in indentation (hence trimmed() in the tests).
            if (r.isStartElement() && r.name() == nome)
                out << r.readElementText(QXmlStreamReader::IncludeChildElements);
        }
        return out;
    }
    // The raw bytes of the file, empty if it cannot be opened; fed to ControlloSdd::Controlla and
    // searched for texts such as AdrLine.
    QByteArray xml() const
    {
        QFile file(w.osNomeFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The receipt number stored on a receivable by the export; creditoreMancante expects 0 when
    // the run stops before numbering.
    long numEffetto(int numProg)
    {
        return f.valore(QStringLiteral("SELECT NumEffetto AS v FROM Scadenze WHERE NumProg = %1").arg(numProg))
            .toLongLong();
    }
    // The check report of the last AvviaScarico. Tests match it by substring, so an empty expected
    // text always matches and the outcome check carries the test.
    QString rapporto() const { return w.RapportoControlli(); }
};

// A receivable with only the fields these tests vary. ragRB "S" groups it with others: receivables
// 1 and 2 of fileCompleto share number 42 and go out as one transaction. The default due date
// 31/03/2026 is well past the creation date.
ScadenzaProva scad(int numProg, int conto, double importo, const QString& ragRB = QStringLiteral("N"),
    const QString& dataScad = QStringLiteral("2026-03-31"))
{
    ScadenzaProva s;
    s.numProg = numProg;
    s.conto = conto;
    s.importo = importo;
    s.ragRB = ragRB;
    s.dataScad = dataScad;
    return s;
}

} // namespace

// Each slot builds its own database and exporter, so no state passes between slots or rows; the
// debitori and cicloMandato rows repeat every case on sqlite and postgres.
class TstSdd : public QObject {
    Q_OBJECT
private slots:
    // Groups, a lira receivable, accented names: one valid message, numbered like the fixed-width run.
    void fileCompleto_data() { righeMotori(); }
    // Four receivables: 1 and 2 of customer 35 grouped, 3 of customer 36, 4 of 35 in lire due
    // 30/04. They are numbered 42 (the group), 43 and 44, but the file puts 43 first because the
    // FRST block of 31/03 comes before the RCUR one.
    void fileCompleto()
    {
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        t.f.sdd();
        t.f.esegui(QStringLiteral("UPDATE PianoConti SET RagSoc = 'Società Àgricola Niccolò & C.' WHERE Conto = 36"));
        t.f.scadenza(scad(1, 35, 120.10, QStringLiteral("S")));
        t.f.scadenza(scad(2, 35, 79.95, QStringLiteral("S")));
        t.f.scadenza(scad(3, 36, 300.00));
        // 1,500,000 lire; the euro amount is then set by hand to 774.69, and that is the amount
        // the file carries.
        ScadenzaProva lira = scad(4, 35, 1500000, QStringLiteral("N"), QStringLiteral("2026-04-30"));
        lira.moneta = QStringLiteral("L.");
        t.f.scadenza(lira);
        t.f.esegui(QStringLiteral("UPDATE Scadenze SET ImportoScadEuro = 774.69 WHERE NumProg = 4"));

        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        // QVERIFY2 prints the report when it is not empty, so a failure shows what the exporter
        // complained about.
        QVERIFY2(t.rapporto().isEmpty(), qPrintable(t.rapporto()));
        VALIDA_SDD(t.w.osNomeFile);
        QFile f(t.w.osNomeFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray dati = f.readAll();
        // The declaration must be the very first bytes: no byte-order mark or whitespace before
        // it.
        QVERIFY(dati.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        // The file's own checker, run on what was written, must find nothing.
        QCOMPARE(ControlloSdd::Controlla(dati), QStringList());

        // The group is one transaction; the lira receivable goes out at its euro amount.
        QCOMPARE(t.testi("NbOfTxs"), QStringList { "3" });
        // Worked: 300.00 + 200.05 (120.10 + 79.95) + 774.69 = 1274.74, over three transactions
        // because the grouped pair counts once.
        QCOMPARE(t.testi("CtrlSum"), QStringList { "1274.74" });
        // Amounts in file order, always with two decimals and a point.
        QCOMPARE(t.testi("InstdAmt"), QStringList({ "300.00", "200.05", "774.69" }));
        // One block per collection date and sequence type (FRST of 36 before RCUR of 35 on 31/03).
        QCOMPARE(t.testi("ReqdColltnDt"), QStringList({ "2026-03-31", "2026-03-31", "2026-04-30" }));
        QCOMPARE(t.testi("SeqTp"), QStringList({ "FRST", "RCUR", "RCUR" }));
        // Mandate ids follow the customer of each transaction: 36 first, then 35 twice.
        QCOMPARE(t.testi("MndtId"), QStringList({ "MND-36", "MND-35", "MND-35" }));
        QCOMPARE(t.testi("LclInstrm").value(0).trimmed(), QStringLiteral("CORE"));
        QCOMPARE(t.testi("PhyMsgTpCd"), QStringList { "INC-SDDC-01" });
        // The accented name set above comes out in the SEPA alphabet: accents dropped and & turned
        // into +.
        QVERIFY(t.testi("Nm").contains(QStringLiteral("Societa Agricola Niccolo + C.")));
        QVERIFY(t.testi("Nm").contains(QStringLiteral("Rossi Mario S.r.l.")));
        // Receipt 43 of customer 36 first, then the group 42, then the lira receipt 44.
        QCOMPARE(t.testi("EndToEndId"), QStringList({ "D7-2026-R43", "D7-2026-R42", "D7-2026-R44" }));
        QCOMPARE(t.testi("IBAN").first(), QStringLiteral("IT04Y0306901000000000001234"));
        // Structured addresses: the creditor's from its table, each debtor's from its account.
        QVERIFY(!t.xml().contains("AdrLine"));
        // Three blocks of one transaction each, so the creditor's town (Milano) and the debtor's
        // (Padova) alternate; both debtors are in Padova.
        QCOMPARE(t.testi("TwnNm"), QStringList({ "Milano", "Padova", "Milano", "Padova", "Milano", "Padova" }));
        // Only the first block is checked in detail: creditor first, then debtor.
        QCOMPARE(t.testi("PstCd").mid(0, 2), QStringList({ "20100", "35100" }));
        QCOMPARE(t.testi("StrtNm").mid(0, 2), QStringList({ "Via Garibaldi 3", "Via Roma 1" }));
        QCOMPARE(t.testi("CtrySubDvsn").mid(0, 2), QStringList({ "MI", "PD" }));
        const QStringList paesi = t.testi("Ctry");
        // Compared as a set, so every Ctry, however many there are, must be IT.
        QCOMPARE(QSet<QString>(paesi.begin(), paesi.end()), QSet<QString> { "IT" });
        // The ids keep to the rules banks apply: at most 35 characters, no "/" at either end, no "//".
        for (const QString& id : t.testi("MsgId") + t.testi("PmtInfId") + t.testi("EndToEndId")) {
            QVERIFY2(id.size() <= 35 && !id.startsWith('/') && !id.endsWith('/') && !id.contains("//"), qPrintable(id));
            // The SEPA Latin set: letters, digits, / ? : ( ) . , ' + - and space.
            QVERIFY2(
                QRegularExpression(QStringLiteral("^[A-Za-z0-9/?:().,'+ -]+$")).match(id).hasMatch(), qPrintable(id));
        }
        // Each block id is the message id followed by a dash and more, so block ids stay tied to
        // their message.
        for (const QString& id : t.testi("PmtInfId"))
            QVERIFY2(id.startsWith(t.testi("MsgId").value(0) + '-'), qPrintable(id));
        // Remittance texts: those of the fixed-width SEPA record 50, single receipt and group.
        QVERIFY(t.testi("Ustrd").value(0).startsWith(QStringLiteral("NR.DT.DOC:")));
        QVERIFY(t.testi("Ustrd").value(1).startsWith(QStringLiteral("Ft.Nr 12")));

        // Numbering as the fixed-width run: the group shares one number, the counter moves on.
        QCOMPARE(t.numEffetto(1), 42L);
        QCOMPARE(t.numEffetto(2), 42L);
        QCOMPARE(t.numEffetto(3), 43L);
        QCOMPARE(t.numEffetto(4), 44L);
        QCOMPARE(t.f.valore(QStringLiteral("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = 'RB'")).toInt(), 44);
        // "*.xml*" also matches names with text after .xml, so nothing else may be left beside the
        // file.
        QCOMPARE(
            QDir(p.dir.path()).entryList({ QStringLiteral("*.xml*") }, QDir::Files), QStringList { "01D0007.xml" });
    }

    // What a bank would refuse: listed in the check report, the receipt written or left out.
    void datiRifiutati_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("scritta"); // the receipt of customer 36 is in the file
        QTest::addColumn<QString>("rapporto");
        // The first row gives the whole report line, to pin its format: receipt number, customer
        // name, due date, reason, and what became of the receipt.
        QTest::newRow("mandato mancante") << "DELETE FROM Mandati WHERE Conto = 36" << false
                                          << "Ricevuta n. 43 (Kőrös Trading, scad. 31/03/2026): mandato SDD mancante "
                                             "o non valido alla scadenza - non scritta nel file";
        // A mandate ending on 30/03 does not cover a collection on 31/03.
        QTest::newRow("mandato scaduto") << "UPDATE Mandati SET DataFine = '2026-03-30' WHERE Conto = 36" << false
                                         << "mandato SDD mancante o non valido alla scadenza";
        // A mandate signed on 02/04 is not yet valid on 31/03.
        QTest::newRow("mandato firmato dopo") << "UPDATE Mandati SET DataFirma = '2026-04-02' WHERE Conto = 36" << false
                                              << "mandato SDD mancante o non valido alla scadenza";
        // The report quotes the IBAN as stored.
        QTest::newRow("iban errato") << "UPDATE PianoConti SET Iban = 'IT61X0542811101000000123456' WHERE Conto = 36"
                                     << false << "IBAN del debitore non valido \"IT61X0542811101000000123456\"";
        // The report names the mandate's IBAN, not the account's, so in this case the mandate's
        // IBAN is the one checked.
        QTest::newRow("iban del mandato errato")
            << "UPDATE Mandati SET Iban = 'DE89370400440532013001' WHERE Conto = 36" << false
            << "IBAN del debitore non valido \"DE89370400440532013001\"";
        // The receipt is still written with the name mapped; only the characters without a
        // mapping, € and @, are listed.
        QTest::newRow("caratteri fuori alfabeto")
            << "UPDATE PianoConti SET RagSoc = 'Kőrös €uro @ Trading' WHERE Conto = 36" << true
            << "caratteri fuori dall'alfabeto SEPA \"€@\"";
        // A creditor id with wrong check digits is reported but does not stop the file; the
        // checker then finds it in the file too, which is why the final loop accepts "non valido"
        // lines.
        QTest::newRow("creditore errato") << "UPDATE TabRiba SET IdCredSepa = 'IT05ZZZ12345678903'" << true
                                          << "Identificativo creditore SEPA \"IT05ZZZ12345678903\" non valido";
        // Only for this row the slot adds receivable 3 of customer 36; made -40.00 it becomes
        // receipt 44 and is left out, while receivable 2 of 36 is still written.
        QTest::newRow("nota di credito")
            << "UPDATE Scadenze SET ImportoScad = -40, ImportoScadEuro = -40 WHERE NumProg = 3" << true
            << "Ricevuta n. 44 (Kőrös Trading, scad. 31/03/2026): importo in euro "
               "mancante o non positivo (-40.00) - non scritta nel file";
        // Receivable 2 turned into a lira amount with no euro value: left out for a 0.00 euro
        // amount.
        QTest::newRow("lira senza euro")
            << "UPDATE Scadenze SET Moneta = 'L.', ImportoScad = 500000, ImportoScadEuro = 0 "
               "WHERE NumProg = 2"
            << false << "importo in euro mancante o non positivo (0.00)";
    }
    // Every row starts from receivable 1 of customer 35 for 100 and receivable 2 of customer 36
    // for 250, both on 31/03: receipt 42 is 35's and 43 is 36's. Whatever is refused for 36, the
    // receipt of 35 must still be written.
    void datiRifiutati()
    {
        QFETCH(QString, sql);
        QFETCH(bool, scritta);
        QFETCH(QString, rapporto);
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.sdd();
        t.f.scadenza(scad(1, 35, 100));
        t.f.scadenza(scad(2, 36, 250));
        // Chosen from the SQL text itself: the row that updates NumProg = 3 needs that receivable
        // to exist first.
        if (sql.contains(QLatin1String("NumProg = 3"))) // a credit note, a receipt of its own
            t.f.scadenza(scad(3, 36, 40));
        t.f.esegui(sql);
        t.w.AvviaScarico();
        // Every row reports something, so the outcome here is always Segnalato.
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Segnalato);
        QVERIFY2(t.rapporto().contains(rapporto), qPrintable(t.rapporto()));
        // The report is shown once per run, not once per problem.
        QCOMPARE(t.msg.Mostrati().size(), 1);
        VALIDA_SDD(t.w.osNomeFile);
        QCOMPARE(t.testi("MndtId").contains(QStringLiteral("MND-36")), scritta);
        QVERIFY(t.testi("MndtId").contains(QStringLiteral("MND-35")));
        // The counts of the header agree with what was written, whatever was left out.
        QFile f(t.w.osNomeFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList controllo = ControlloSdd::Controlla(f.readAll());
        // Any finding must be a "non valido" one kept in the file, such as the creditor id; a
        // count or sum line would mean the header disagrees with what was written after a receipt
        // was left out.
        for (const QString& c : controllo)
            QVERIFY2(c.contains(QLatin1String("non valido")), qPrintable(c));
    }

    // The debtor as the file writes it: structured address from the account (country from
    // Nazione), whole names, texts cut after the SEPA mapping, IBANs stored in printed form; what
    // a bank would return left out and reported.
    void debitori_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("scritta"); // the receipt of customer 36 is in the file
        QTest::addColumn<QString>("rapporto"); // empty: nothing reported
        QTest::addColumn<int>("localita"); // TwnNm elements: creditor of each block, debtors written
        QTest::addColumn<QString>("elemento");
        QTest::addColumn<QString>("valore"); // one of its texts
        // 13 characters of street, ß twice, then 60 A's: 73 characters, 75 once each ß becomes ss,
        // so the expected StrtNm is the mapped text cut to 70: "Grossstrasse 1 " (15) plus 55 A's.
        const QString lungo = QStringLiteral("Großstraße 1 ") + QString(60, QLatin1Char('A'));
        // 40 characters with the trailing space; with the 30-character second line it makes a name
        // of exactly 70.
        const QString ragSoc = QStringLiteral("Cooperativa Agricola Produttori Riuniti "); // 40
        // Each case runs SQL on customer 36 and states whether its receipt is written, a report
        // substring, the count of TwnNm elements and one element text that must appear.
        const struct {
            const char* nome;
            // May hold several statements separated by ';', which the slot splits.
            QString sql;
            bool scritta;
            // Empty means a clean run. San Marino without a town is refused for both the missing
            // town and the non-EEA IBAN, while Italy without a town is written without address; a
            // town of two spaces counts as missing, and Nazione 'Italia' is reported upper-cased
            // as ITALIA.
            QString rapporto;
            // Worked: 4 when both debtors have addresses (two blocks, each with the creditor's
            // town and its debtor's), 3 when 36 is written without address, 2 when 36 is left out
            // and one block remains.
            int localita;
            // E.g. Nazione 'sm' gives Ctry SM; the printed IBAN " it60 x054 ..." gives
            // IT60X0542811101000000123456, while a wrong printed one is quoted as stored; a
            // 19-digit CAP keeps 16 digits; a town cut at 35 characters ending on a space keeps
            // the 34 before it.
            QString elemento, valore;
        } casi[] = {
            { "san marino",
                "UPDATE PianoConti SET Nazione = 'sm', Iban = 'SM86U0322509800000000270100', "
                "Indirizzo = 'Contrada del Collegio 31', CAP = '47890', Localita = 'San Marino', Pr = NULL "
                "WHERE Conto = 36",
                true, "", 4, "Ctry", "SM" },
            { "san marino senza località",
                "UPDATE PianoConti SET Nazione = 'SM', Iban = 'SM86U0322509800000000270100', Localita = NULL "
                "WHERE Conto = 36",
                false,
                "Ricevuta n. 43 (Kőrös Trading, scad. 31/03/2026): località del debitore mancante e IBAN fuori "
                "dallo Spazio economico europeo (SM) - non scritta nel file",
                2, "IBAN", "IT60X0542811101000000123456" },
            { "svizzera senza località, IBAN del mandato",
                "UPDATE Mandati SET Iban = 'CH93 0076 2011 6238 5295 7' WHERE Conto = 36; "
                "UPDATE PianoConti SET Localita = '  ' WHERE Conto = 36",
                false, "IBAN fuori dallo Spazio economico europeo (CH) - non scritta nel file", 2, "MndtId", "MND-35" },
            { "italiano senza località", "UPDATE PianoConti SET Localita = NULL WHERE Conto = 36", true,
                "Ricevuta n. 43 (Kőrös Trading, scad. 31/03/2026): località del debitore mancante: scritta senza "
                "indirizzo",
                3, "MndtId", "MND-36" },
            { "nazione non valida", "UPDATE PianoConti SET Nazione = 'Italia' WHERE Conto = 36", true,
                "nazione del debitore \"ITALIA\" non valida (PianoConti.Nazione): scritta senza indirizzo", 3, "MndtId",
                "MND-36" },
            { "via lunga", "UPDATE PianoConti SET Indirizzo = '" + lungo + "' WHERE Conto = 36", true, "", 4, "StrtNm",
                QStringLiteral("Grossstrasse 1 ") + QString(55, QLatin1Char('A')) },
            { "località lunga",
                "UPDATE PianoConti SET Localita = 'San Giovanni in Persiceto di Sopra e di Sotto' WHERE Conto = 36",
                true, "", 4, "TwnNm", "San Giovanni in Persiceto di Sopra" },
            { "cap lungo", "UPDATE PianoConti SET CAP = '1234567890123456789' WHERE Conto = 36", true, "", 4, "PstCd",
                "1234567890123456" },
            { "nome di 70 caratteri",
                "UPDATE PianoConti SET RagSoc = '" + ragSoc
                    + "', RagSoc2 = 'della Pianura Padana Soc. Coop' "
                      "WHERE Conto = 36",
                true, "", 4, "Nm", ragSoc + "della Pianura Padana Soc. Coop" },
            { "nome oltre 70 caratteri",
                "UPDATE PianoConti SET RagSoc = '" + ragSoc
                    + "', RagSoc2 = 'della Pianura Padana Società "
                      "Cooperativa' WHERE Conto = 36",
                true, "", 4, "Nm", ragSoc + "della Pianura Padana Societa C" },
            { "iban stampato", "UPDATE PianoConti SET Iban = ' it60 x054 2811 1010 0000 0123 456' WHERE Conto = 36",
                true, "", 4, "IBAN", "IT60X0542811101000000123456" },
            { "iban stampato errato",
                "UPDATE PianoConti SET Iban = 'it61 x054 2811 1010 0000 0123 456' WHERE Conto = 36", false,
                "IBAN del debitore non valido \"it61 x054 2811 1010 0000 0123 456\" - non scritta nel file", 2,
                "MndtId", "MND-35" },
        };
        // Every case runs on both engines; the row name carries the engine, so rows stay distinct.
        for (const QString& motore : { QStringLiteral("sqlite"), QStringLiteral("postgres") })
            for (const auto& c : casi)
                QTest::newRow(qPrintable(motore + QStringLiteral(": ") + QString::fromUtf8(c.nome)))
                    << motore << c.sql << c.scritta << c.rapporto << c.localita << c.elemento << c.valore;
    }
    void debitori()
    {
        QFETCH(QString, sql);
        QFETCH(bool, scritta);
        QFETCH(QString, rapporto);
        QFETCH(int, localita);
        QFETCH(QString, elemento);
        QFETCH(QString, valore);
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        t.f.sdd();
        t.f.scadenza(scad(1, 35, 100));
        t.f.scadenza(scad(2, 36, 250));
        // esegui takes one statement at a time, so multi-statement rows are split on ';';
        // SkipEmptyParts drops an empty piece after a trailing ';'.
        for (const QString& istruzione : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            t.f.esegui(istruzione);
        t.w.AvviaScarico();
        // No expected report means Scritto; any expected text means Segnalato.
        QCOMPARE(t.w.UltimoEsito(), rapporto.isEmpty() ? StRiBa::Esito::Scritto : StRiBa::Esito::Segnalato);
        QVERIFY2(t.rapporto().contains(rapporto), qPrintable(t.rapporto()));
        VALIDA_SDD(t.w.osNomeFile);
        QCOMPARE(t.testi("MndtId").contains(QStringLiteral("MND-36")), scritta);
        QCOMPARE(t.testi("TwnNm").size(), localita);
        // On failure, all texts of that element are printed, joined by '|'.
        QVERIFY2(t.testi(elemento).contains(valore), qPrintable(t.testi(elemento).join('|')));
        // Never an address of lines alone; every name within its 70 characters.
        QVERIFY(!t.xml().contains("AdrLine"));
        for (const QString& nome : t.testi("Nm"))
            QVERIFY2(nome.size() <= 70, qPrintable(nome));
        // Even rows with a report must leave a file the checker finds clean.
        QCOMPARE(ControlloSdd::Controlla(t.xml()), QStringList());
    }

    // A database made before the country and scheme columns: read as empty (Italy, CORE).
    void databaseSenzaNuoveColonne_data() { righeMotori(); }
    void databaseSenzaNuoveColonne()
    {
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        t.f.sdd();
        // The columns are dropped after the fixture has filled the tables, so the exporter must
        // read a schema without them.
        for (const char* sql : { "ALTER TABLE PianoConti DROP COLUMN Nazione", "ALTER TABLE Mandati DROP COLUMN Schema",
                 "ALTER TABLE TabRiba DROP COLUMN CapDitta", "ALTER TABLE TabRiba DROP COLUMN LocalitaDitta",
                 "ALTER TABLE TabRiba DROP COLUMN NazioneDitta" })
            t.f.esegui(QLatin1String(sql));
        // One receivable of customer 35: one block, creditor then debtor, both IT, with town and
        // CAP still found although the creditor's own columns are gone.
        t.f.scadenza(scad(1, 35, 100));
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        VALIDA_SDD(t.w.osNomeFile);
        QCOMPARE(t.testi("Ctry"), QStringList({ "IT", "IT" }));
        QCOMPARE(t.testi("TwnNm"), QStringList({ "Milano", "Padova" }));
        QCOMPARE(t.testi("PstCd"), QStringList({ "20100", "35100" }));
    }

    // The creditor's own address columns, when filled, go before the joined CAP and town.
    void creditoreStrutturato()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.sdd();
        // A creditor name over 70 characters, a foreign CAP and town, a lower-case country and no
        // province.
        t.f.esegui(QStringLiteral("UPDATE TabRiba SET RagSocDitta = 'Telvar Demo Società per Azioni con Socio Unico "
                                  "e Sede Legale in Milano e Uffici', CapDitta = '9490', LocalitaDitta = 'Vaduz', "
                                  "NazioneDitta = 'li', ProvDitta = NULL"));
        t.f.scadenza(scad(1, 35, 100));
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        VALIDA_SDD(t.w.osNomeFile);
        // Country upper-cased: LI for the creditor, IT for debtor 35.
        QCOMPARE(t.testi("Ctry"), QStringList({ "LI", "IT" }));
        QCOMPARE(t.testi("TwnNm").value(0), QStringLiteral("Vaduz"));
        QCOMPARE(t.testi("PstCd").value(0), QStringLiteral("9490"));
        // With ProvDitta NULL the creditor has no CtrySubDvsn; only the debtor's PD remains.
        QCOMPARE(t.testi("CtrySubDvsn"), QStringList { "PD" });
        // Cut to 70 after "Società" is mapped to "Societa".
        QCOMPARE(t.testi("Nm").value(0),
            QStringLiteral("Telvar Demo Societa per Azioni con Socio Unico e Sede Legale in Milano"));
    }

    // Two exports of one batch in the same second, or with the same creation time on other days:
    // each message and payment block id is new.
    void idMaiRipetuti_data() { righeMotori(); }
    void idMaiRipetuti()
    {
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        t.f.sdd();
        t.f.scadenza(scad(1, 35, 100));
        t.f.scadenza(scad(2, 36, 250));
        QSet<QString> messaggi, blocchi;
        // The same receivables exported three times in a row, fast enough to share the creation
        // second.
        for (int i = 0; i < 3; ++i) {
            t.w.AvviaScarico();
            QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
            VALIDA_SDD(t.w.osNomeFile);
            const QString id = t.testi("MsgId").value(0);
            // The id begins with SDD and the creation date, so uniqueness must come from the rest
            // of it.
            QVERIFY2(id.size() <= 35 && id.startsWith(QLatin1String("SDD20260302")), qPrintable(id));
            QVERIFY2(!messaggi.contains(id), qPrintable(id));
            messaggi.insert(id);
            for (const QString& b : t.testi("PmtInfId")) {
                QVERIFY2(b.size() <= 35 && !blocchi.contains(b), qPrintable(b));
                blocchi.insert(b);
            }
        }
        // Six block ids over the three runs, none repeated.
        QCOMPARE(blocchi.size(), 6);
    }

    // The scheme of the mandate decides the file it goes into; a one-off or final mandate already
    // collected in another batch, or twice in one file, is left out.
    void cicloMandato_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::addColumn<bool>("b2b");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("mandati"); // mandate of each collection written, file order
        QTest::addColumn<QString>("rapporto");
        // Receivables: 1 of 35 (RCUR) and 2 of 36 (FRST) on 31/03, 3 of 36 on 30/04; 9 of 36 in batch 6.
        const QString altraDistinta = QStringLiteral("UPDATE Scadenze SET NumEffetto = 12 WHERE NumProg = 9");
        // Worked, with default mandates: 36's first collection is FRST, so receivable 2 goes in a
        // block before 35's RCUR one on 31/03, and receivable 3 of 36 on 30/04 is left out as a
        // second first collection; with RCUR everywhere all three are written, 35 first.
        const struct {
            const char* nome;
            bool b2b;
            // OOFF or FNAL alone refuses only a repeat in this file; adding altraDistinta numbers
            // receivable 9 in batch 6, which then counts as already collected, so both receivables
            // of 36 are left out. Schema '' and 'core' are taken as CORE.
            QString sql;
            // The mandate of each transaction written, in file order.
            QStringList mandati;
            QString rapporto;
        } casi[] = {
            { "core, mandato b2b", false, "UPDATE Mandati SET Schema = 'B2B' WHERE Conto = 36", { "MND-35" },
                "Ricevuta n. 43 (Kőrös Trading, scad. 31/03/2026): mandato MND-36 dello schema B2B in un file CORE "
                "- non scritta nel file" },
            { "core, schema vuoto o minuscolo", false,
                "UPDATE Mandati SET Schema = '' WHERE Conto = 35; UPDATE Mandati SET Schema = 'core' WHERE Conto = "
                "36; UPDATE Mandati SET TipoSeq = 'RCUR'",
                { "MND-35", "MND-36", "MND-36" }, "" },
            { "b2b, mandato core", true, "UPDATE Mandati SET Schema = 'B2B' WHERE Conto = 36", { "MND-36" },
                "mandato MND-35 dello schema CORE in un file B2B - non scritta nel file" },
            { "primo incasso due volte nel file", false, "", { "MND-36", "MND-35" },
                "Ricevuta n. 44 (Kőrös Trading, scad. 30/04/2026): mandato MND-36 (FRST) già incassato in questo "
                "file - non scritta nel file" },
            { "ricorrente due volte nel file", false, "UPDATE Mandati SET TipoSeq = 'RCUR' WHERE Conto = 36",
                { "MND-35", "MND-36", "MND-36" }, "" },
            { "unico già incassato", false, "UPDATE Mandati SET TipoSeq = 'OOFF' WHERE Conto = 36; " + altraDistinta,
                { "MND-35" },
                "mandato MND-36 per un solo incasso (OOFF) già incassato in un'altra distinta - non scritta nel "
                "file" },
            { "finale già presentato", false, "UPDATE Mandati SET TipoSeq = 'FNAL' WHERE Conto = 36; " + altraDistinta,
                { "MND-35" }, "mandato MND-36 già presentato con l'incasso finale (FNAL) in un'altra distinta" },
            { "unico, altra distinta non numerata", false, "UPDATE Mandati SET TipoSeq = 'OOFF' WHERE Conto = 36",
                { "MND-36", "MND-35" }, "mandato MND-36 (OOFF) già incassato in questo file" },
            { "unico, incasso numerato di un mandato precedente", false,
                "UPDATE Mandati SET TipoSeq = 'OOFF' WHERE Conto = 36; UPDATE Scadenze SET DataScad = '2025-10-31' "
                "WHERE NumProg = 9; "
                    + altraDistinta,
                { "MND-36", "MND-35" }, "mandato MND-36 (OOFF) già incassato in questo file" },
        };
        for (const QString& motore : { QStringLiteral("sqlite"), QStringLiteral("postgres") })
            for (const auto& c : casi)
                QTest::newRow(qPrintable(motore + QStringLiteral(": ") + QString::fromUtf8(c.nome)))
                    << motore << c.b2b << c.sql << c.mandati << c.rapporto;
    }
    void cicloMandato()
    {
        QFETCH(bool, b2b);
        QFETCH(QString, sql);
        QFETCH(QStringList, mandati);
        QFETCH(QString, rapporto);
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        t.f.sdd();
        t.f.scadenza(scad(1, 35, 100));
        t.f.scadenza(scad(2, 36, 250));
        t.f.scadenza(scad(3, 36, 80, QStringLiteral("N"), QStringLiteral("2026-04-30")));
        // Receivable 9 belongs to batch 6 of 10/01/2026 and never appears in this file; only
        // numbering it makes it count as collected.
        ScadenzaProva vecchia = scad(9, 36, 60, QStringLiteral("N"), QStringLiteral("2026-01-31"));
        vecchia.numDist = 6;
        vecchia.dataDist = QStringLiteral("2026-01-10");
        t.f.scadenza(vecchia);
        for (const QString& istruzione : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            t.f.esegui(istruzione);
        // Picks the file's scheme; must be set before AvviaScarico.
        t.w.obB2b = b2b;
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), rapporto.isEmpty() ? StRiBa::Esito::Scritto : StRiBa::Esito::Segnalato);
        QVERIFY2(t.rapporto().contains(rapporto), qPrintable(t.rapporto()));
        VALIDA_SDD(t.w.osNomeFile);
        QCOMPARE(t.testi("MndtId"), mandati);
        QCOMPARE(t.testi("LclInstrm").value(0).trimmed(), b2b ? QStringLiteral("B2B") : QStringLiteral("CORE"));
        QCOMPARE(ControlloSdd::Controlla(t.xml()), QStringList());
    }

    // A collection date less than one TARGET business day after the creation: written, reported
    // with the first valid date.
    void dataIncasso_data()
    {
        QTest::addColumn<QDate>("creato");
        QTest::addColumn<QString>("scadenza");
        QTest::addColumn<QString>("rapporto"); // empty: nothing reported
        // Monday 2 March for Tuesday 3 March: the next TARGET day, nothing reported.
        QTest::newRow("il giorno dopo") << QDate(2026, 3, 2) << "2026-03-03"
                                        << "";
        QTest::newRow("lo stesso giorno")
            << QDate(2026, 3, 2) << "2026-03-02"
            << "Ricevuta n. 42 (Kőrös Trading, scad. 02/03/2026): data di incasso 02/03/2026 anteriore al primo "
               "giorno valido 03/03/2026 (un giorno lavorativo TARGET dopo la creazione del file)";
        // Friday 27 March for Monday 30: the weekend is skipped, so Monday is the first valid day.
        QTest::newRow("venerdì per lunedì") << QDate(2026, 3, 27) << "2026-03-30"
                                            << "";
        // Saturday is not a TARGET day; the first valid one is Monday 30/03.
        QTest::newRow("venerdì per sabato") << QDate(2026, 3, 27) << "2026-03-28"
                                            << "data di incasso 28/03/2026 anteriore al primo giorno valido 30/03/2026";
        // Created Thursday 2 April 2026: Good Friday 3 April and Easter Monday 6 April are TARGET
        // holidays, so the first valid day is Tuesday 7 April.
        QTest::newRow("pasqua") << QDate(2026, 4, 2) << "2026-04-06"
                                << "data di incasso 06/04/2026 anteriore al primo giorno valido 07/04/2026";
        QTest::newRow("dopo pasqua") << QDate(2026, 4, 2) << "2026-04-07"
                                     << "";
        // 25 and 26 December are TARGET holidays; from Thursday 24/12 the next business day is
        // Monday 28/12.
        QTest::newRow("natale") << QDate(2026, 12, 24) << "2026-12-26"
                                << "data di incasso 26/12/2026 anteriore al primo giorno valido 28/12/2026";
        // 1 January is closed and falls on a Friday, then the weekend: Monday 4 January 2027.
        QTest::newRow("capodanno") << QDate(2026, 12, 31) << "2027-01-01"
                                   << "data di incasso 01/01/2027 anteriore al primo giorno valido 04/01/2027";
        // 1 May is closed; from Thursday 30/04 the first valid day is Monday 4 May.
        QTest::newRow("primo maggio") << QDate(2026, 4, 30) << "2026-05-01"
                                      << "data di incasso 01/05/2026 anteriore al primo giorno valido 04/05/2026";
    }
    // One receivable of customer 36 due on the row's date, with the creation date changed; a late
    // date is written all the same and only reported.
    void dataIncasso()
    {
        QFETCH(QDate, creato);
        QFETCH(QString, scadenza);
        QFETCH(QString, rapporto);
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.sdd();
        t.f.scadenza(scad(1, 36, 100, QStringLiteral("N"), scadenza));
        t.w.otDataCrea = creato;
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), rapporto.isEmpty() ? StRiBa::Esito::Scritto : StRiBa::Esito::Segnalato);
        QVERIFY2(t.rapporto().contains(rapporto), qPrintable(t.rapporto()));
        VALIDA_SDD(t.w.osNomeFile);
        // The collection date stays the due date as given, not moved to the first valid day.
        QCOMPARE(t.testi("ReqdColltnDt"), QStringList { scadenza });
        // The check of the file written says the same.
        const QString trovato = ControlloSdd::Controlla(t.xml()).join('|');
        // The checker finds the same problem: its line names D7-<year of the due date>-R42
        // (D7-2027-R42 for capodanno) and shares the 60 characters from "data di incasso", which
        // run up to "valido " before the date.
        if (rapporto.isEmpty())
            QVERIFY2(trovato.isEmpty(), qPrintable(trovato));
        else
            QVERIFY2(trovato.contains(QStringLiteral("transazione \"D7-%1-R42\": ").arg(scadenza.left(4)))
                    && trovato.contains(rapporto.mid(rapporto.indexOf(QLatin1String("data di incasso")), 60)),
                qPrintable(trovato));
    }

    // Without the creditor identifier no file is written and nothing of an earlier one is lost.
    void creditoreMancante()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.sdd(QString());
        // IdCredSepa NULL after the fixture, so the run has no creditor id at all.
        t.f.esegui(QStringLiteral("UPDATE TabRiba SET IdCredSepa = NULL"));
        t.f.scadenza(scad(1, 35, 100));
        {
            // A file of that name written beforehand, in its own scope so it is closed before the
            // export runs.
            QFile vecchio(t.w.osNomeFile);
            QVERIFY(vecchio.open(QIODevice::WriteOnly));
            vecchio.write("precedente");
        }
        t.w.AvviaScarico();
        // Fermato: the run stops before writing anything.
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Fermato);
        QVERIFY2(t.rapporto().contains(QStringLiteral("Identificativo creditore SEPA mancante (TabRiba.IdCredSepa)")),
            qPrintable(t.rapporto()));
        QFile f(t.w.osNomeFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("precedente"));
        // Receivable 1 got no receipt number.
        QCOMPARE(t.numEffetto(1), 0L);
        QCOMPARE(
            QDir(p.dir.path()).entryList({ QStringLiteral("*.xml*") }, QDir::Files), QStringList { "01D0007.xml" });
    }

    // Every receipt refused: no message without transactions.
    void nessunaRicevutaScrivibile()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        // A valid creditor id without the sdd fixture: receivable 1 has no mandate, so no receipt
        // can be written.
        t.f.esegui(QStringLiteral("UPDATE TabRiba SET IdCredSepa = 'IT04ZZZ12345678903'"));
        t.f.scadenza(scad(1, 35, 100));
        t.w.AvviaScarico();
        // With nothing to write the run stops as Fermato rather than producing an empty message.
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Fermato);
        QVERIFY(t.rapporto().contains(QStringLiteral("mandato SDD mancante")));
        QVERIFY(!QFile::exists(t.w.osNomeFile));
        QCOMPARE(QDir(p.dir.path()).entryList({ QStringLiteral("*.xml*") }, QDir::Files), QStringList());
    }

    void b2b()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.sdd();
        // Every mandate moved to B2B so customer 35's receivable fits a B2B file.
        t.f.esegui(QStringLiteral("UPDATE Mandati SET Schema = 'B2B'"));
        t.f.scadenza(scad(1, 35, 100));
        t.w.obB2b = true;
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        VALIDA_SDD(t.w.osNomeFile);
        // INC-SDDB-01, against INC-SDDC-01 of the CORE file in fileCompleto.
        QCOMPARE(t.testi("PhyMsgTpCd"), QStringList { "INC-SDDB-01" });
        QCOMPARE(t.testi("LclInstrm").value(0).trimmed(), QStringLiteral("B2B"));
    }

    // 10,000 receivables of many customers and dates: valid, counts and control sum exact.
    void diecimila()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.sdd();
        // Each receivable is numbered in its own transaction: without this the test would time
        // the disk's flushes, not the file.
        // Recurring mandates: a first collection goes once in a file.
        t.f.esegui(QStringLiteral("UPDATE Mandati SET TipoSeq = 'RCUR'"));
        // Turns off SQLite's waits for the disk on commit, for this connection only.
        p.db.Esegui(p.conn, QStringLiteral("PRAGMA synchronous = OFF"), 64);
        // One transaction around all 10,000 inserts, committed before the export reads them.
        p.db.IniziaTransazione(p.conn);
        qint64 centesimi = 0;
        for (int i = 1; i <= 10000; ++i) {
            // Cents from 1 to 99999 (0.01 to 999.99): i=1 gives 7920, 79.20 for customer 36; i=2
            // gives 15839, 158.39 for customer 35.
            const int cent = 1 + (i * 7919) % 99999;
            // Summed as integer cents, so the expected total carries no floating rounding.
            centesimi += cent;
            // Months (i/2)%6 from 31/03 give six due dates; addMonths clamps to the month's last
            // day, e.g. 30/04.
            t.f.scadenza(scad(i, 35 + i % 2, cent / 100.0, QStringLiteral("N"),
                QDate(2026, 3, 31).addMonths((i / 2) % 6).toString(Qt::ISODate)));
        }
        p.db.ConfermaTransazione(p.conn);
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        VALIDA_SDD(t.w.osNomeFile);
        QCOMPARE(t.testi("NbOfTxs"), QStringList { "10000" });
        // Sdd::Importo turns the cent total into the file's amount text.
        QCOMPARE(t.testi("CtrlSum"), QStringList { Sdd::Importo(centesimi) });
        // All mandates RCUR, so one block per due date: six.
        QCOMPARE(t.testi("PmtInf").size(), 6);
        QFile f(t.w.osNomeFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(ControlloSdd::Controlla(f.readAll()), QStringList());
    }

    void testoSepa_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("atteso");
        QTest::addColumn<QString>("altri");
        QTest::newRow("italiano") << "Società Niccolò Perù È"
                                  << "Societa Niccolo Peru E"
                                  << "";
        // Signs outside the set map to neighbours: & to +, ; to comma, " to ', _ to -.
        QTest::newRow("segni") << "Rossi & Figli; \"ditta\"_2"
                               << "Rossi + Figli, 'ditta'-2"
                               << "";
        // Letters of other languages: ß to ss, Ø to O, ő to o.
        QTest::newRow("tedesco") << "Straße Øre Kőrös"
                                 << "Strasse Ore Koros"
                                 << "";
        // Characters with no mapping become '.', one each, and are listed in the second argument;
        // the emoji counts as one character though it takes two UTF-16 units.
        QTest::newRow("fuori") << "A€B@C\U0001F600D"
                               << "A.B.C.D"
                               << "€@\U0001F600";
        // The allowed set passes unchanged, lower case included.
        QTest::newRow("consentiti") << "a-z/?:().,'+ 09"
                                    << "a-z/?:().,'+ 09"
                                    << "";
    }
    void testoSepa()
    {
        QFETCH(QString, testo);
        QFETCH(QString, atteso);
        QFETCH(QString, altri);
        QString trovati;
        // trovati gathers the unmapped characters and stays empty when everything maps.
        QCOMPARE(Sdd::TestoSepa(testo, &trovati), atteso);
        QCOMPARE(trovati, altri);
    }

    void identificativi_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("creditore");
        QTest::addColumn<bool>("bic");
        // A creditor id: country, two check digits, a three-character business code, then the
        // national id.
        QTest::newRow("creditore italiano") << "IT66ZZZA1B2C3D4E5F6G7H8" << true << false;
        QTest::newRow("creditore partita iva") << "IT04ZZZ12345678903" << true << false;
        // The business code does not enter the check digits, so ZZZ and ABC with the same rest are
        // both valid.
        QTest::newRow("altro codice attività") << "IT04ABC12345678903" << true << false;
        QTest::newRow("creditore tedesco") << "DE98ZZZ09999999999" << true << false;
        // Only the check digits differ from the valid row two above, so it fails.
        QTest::newRow("cifre sbagliate") << "IT05ZZZ12345678903" << false << false;
        // Lower case and spaces pass the check.
        QTest::newRow("minuscole e spazi") << "it04 zzz 12345678903" << true << false;
        QTest::newRow("troppo corto") << "IT04ZZZ" << false << false;
        // A BIC has 8 or 11 characters, with letters for the country in positions 5 and 6.
        QTest::newRow("bic 8") << "BCITITMM" << false << true;
        QTest::newRow("bic 11") << "BCITITMM500" << false << true;
        QTest::newRow("bic paese numerico") << "BCIT12MM" << false << false;
    }
    void identificativi()
    {
        QFETCH(QString, id);
        QFETCH(bool, creditore);
        QFETCH(bool, bic);
        QCOMPARE(Sdd::IdCreditoreValido(id), creditore);
        QCOMPARE(Sdd::BicValido(id), bic);
        // Only canonical ids are rebuilt: IdCreditore from country, business code and national id
        // must compute the same check digits and give the id back.
        if (creditore && id == id.toUpper() && !id.contains(QLatin1Char(' ')))
            QCOMPARE(Sdd::IdCreditore(id.left(2), id.mid(4, 3), id.mid(7)), id.toUpper());
    }

    // The check of a file someone changed by hand, or another program wrote.
    void controllo_data()
    {
        // da is a text of the written file, a what replaces it, trovato a substring of the
        // checker's output.
        QTest::addColumn<QString>("da");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("trovato");
        // The amounts are 100 + 250 + 50 = 400.00, so declaring 400.01 is a mismatch.
        QTest::newRow("totale") << "<LMSG:CtrlSum>400.00<"
                                << "<LMSG:CtrlSum>400.01<"
                                << "totale di controllo dichiarato 400.01, somma degli importi 400.00";
        // Three transactions written, four declared.
        QTest::newRow("conteggio") << "<LMSG:NbOfTxs>3<"
                                   << "<LMSG:NbOfTxs>4<"
                                   << "numero di transazioni dichiarato 4, trovate 3";
        QTest::newRow("iban") << "IT60X0542811101000000123456"
                              << "IT60X0542811101000000123457"
                              << "IBAN del debitore non valido";
        QTest::newRow("creditore") << "IT04ZZZ12345678903"
                                   << "IT05ZZZ12345678903"
                                   << "identificativo creditore SEPA non valido \"IT05ZZZ12345678903\"";
        QTest::newRow("firma dopo l'incasso") << "2024-05-06"
                                              << "2026-04-06"
                                              << "dopo la data di incasso";
        // Both 31/03 blocks moved to 01/03, before the creation on 02/03; the first valid day,
        // 03/03, is derived from the file alone.
        QTest::newRow("incasso prima della creazione")
            << "<LMSG:ReqdColltnDt>2026-03-31<"
            << "<LMSG:ReqdColltnDt>2026-03-01<"
            << "transazione \"D7-2026-R43\": data di incasso 01/03/2026 anteriore al primo giorno valido 03/03/2026";
        QTest::newRow("incasso il giorno della creazione")
            << "<LMSG:ReqdColltnDt>2026-03-31<"
            << "<LMSG:ReqdColltnDt>2026-03-02<"
            << "transazione \"D7-2026-R42\": data di incasso 02/03/2026 anteriore al primo giorno valido";
        // The debtor's town replaced by an address line: that address has neither TwnNm nor a
        // line-only form the checker accepts.
        QTest::newRow("indirizzo a righe")
            << "<LMSG:TwnNm>Padova</LMSG:TwnNm>"
            << "<LMSG:AdrLine>35100 Padova PD</LMSG:AdrLine>"
            << "transazione \"D7-2026-R43\": indirizzo con righe di indirizzo senza località (TwnNm) o nazione (Ctry)";
        QTest::newRow("indirizzo a righe del creditore")
            << "<LMSG:TwnNm>Milano</LMSG:TwnNm>"
            << "<LMSG:AdrLine>20100 Milano MI</LMSG:AdrLine>"
            << "indirizzo con righe di indirizzo senza località (TwnNm) o nazione (Ctry)";
        QTest::newRow("nome oltre 70")
            << "<LMSG:Nm>Rossi Mario S.r.l.</LMSG:Nm>"
            << "<LMSG:Nm>Rossi Mario Societa a Responsabilita Limitata Unipersonale con Sede in Padova</LMSG:Nm>"
            << "transazione \"D7-2026-R42\": nome di 77 caratteri, al massimo 70";
        // Every RCUR becomes OOFF: receipts 42 and 44 of customer 35 both, so the second one, R44,
        // is reported.
        QTest::newRow("unico due volte") << "<LMSG:SeqTp>RCUR<"
                                         << "<LMSG:SeqTp>OOFF<"
                                         << "transazione \"D7-2026-R44\": mandato \"MND-35\" per un solo incasso o "
                                            "finale (OOFF/FNAL) incassato due volte nel file";
        QTest::newRow("finale due volte") << "<LMSG:SeqTp>RCUR<"
                                          << "<LMSG:SeqTp>FNAL<"
                                          << "mandato \"MND-35\" per un solo incasso o finale (OOFF/FNAL) incassato "
                                             "due volte nel file";
        // Every currency attribute becomes CHF.
        QTest::newRow("divisa") << "Ccy=\"EUR\""
                                << "Ccy=\"CHF\""
                                << "in divisa \"CHF\"";
        QTest::newRow("sequenza") << "<LMSG:SeqTp>RCUR<"
                                  << "<LMSG:SeqTp>RCRR<"
                                  << "tipo sequenza non valido";
        // Removing the closing root tag makes the XML unreadable, and the checker says so.
        QTest::newRow("troncato") << "</CBIBdySDDReq>"
                                  << ""
                                  << "XML non leggibile";
    }
    // Three receivables: 1 and 3 of customer 35 (31/03 and 30/04) and 2 of customer 36, numbered
    // 42, 43 and 44.
    void controllo()
    {
        QFETCH(QString, da);
        QFETCH(QString, a);
        QFETCH(QString, trovato);
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.sdd();
        t.f.scadenza(scad(1, 35, 100));
        t.f.scadenza(scad(2, 36, 250));
        t.f.scadenza(scad(3, 35, 50, QStringLiteral("N"), QStringLiteral("2026-04-30")));
        t.w.AvviaScarico();
        QFile f(t.w.osNomeFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(f.readAll());
        // The untouched file is clean, so any finding comes from the edit.
        QCOMPARE(ControlloSdd::Controlla(xml.toUtf8()), QStringList());
        // The text must be present, or the replace would change nothing.
        QVERIFY2(xml.contains(da), qPrintable(da));
        // replace changes every occurrence, e.g. every RCUR block at once.
        xml.replace(da, a);
        const QStringList righe = ControlloSdd::Controlla(xml.toUtf8());
        QVERIFY2(righe.join('|').contains(trovato), qPrintable(righe.join('|')));
    }
};

// Runs the slots without a GUI application; the moc file is included because TstSdd is declared in
// this .cpp.
QTEST_GUILESS_MAIN(TstSdd)
#include "tst_sdd.moc"
