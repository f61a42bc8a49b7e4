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
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct Prova {
    DbProva& p;
    FixtureRiBa f;
    MessaggiConsole msg { nullptr, {}, stdout };
    StRiBa w;
    explicit Prova(DbProva& db)
        : p(db)
        , f(db)
        , w(AmbienteRiBa { &db.db, db.conn, &msg, QStringLiteral("L."), 2, QString(), QString() })
    {
        w.otDataCrea = QDate(2026, 3, 2);
        w.olNumDist = 7;
        w.otDataDist = QDate(2026, 3, 1);
        w.oiFile = 1;
        w.osTipoFile = QStringLiteral("2");
        w.obSdd = true;
        w.osNomeFile = db.dir.path(QStringLiteral("01D0007.xml"));
        w.oiOldEffe = 41;
    }
    // The texts of every element with that name, in document order.
    QStringList testi(const QString& nome) const
    {
        QFile file(w.osNomeFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QXmlStreamReader r(&file);
        QStringList out;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == nome)
                out << r.readElementText(QXmlStreamReader::IncludeChildElements);
        }
        return out;
    }
    long numEffetto(int numProg)
    {
        return f.valore(QStringLiteral("SELECT NumEffetto AS v FROM Scadenze WHERE NumProg = %1").arg(numProg))
            .toLongLong();
    }
    QString rapporto() const { return w.RapportoControlli(); }
};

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

class TstSdd : public QObject {
    Q_OBJECT
private slots:
    // Groups, a lira receivable, accented names: one valid message, numbered like the fixed-width run.
    void fileCompleto_data() { righeMotori(); }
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
        ScadenzaProva lira = scad(4, 36, 1500000, QStringLiteral("N"), QStringLiteral("2026-04-30"));
        lira.moneta = QStringLiteral("L.");
        t.f.scadenza(lira);
        t.f.esegui(QStringLiteral("UPDATE Scadenze SET ImportoScadEuro = 774.69 WHERE NumProg = 4"));

        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        QVERIFY2(t.rapporto().isEmpty(), qPrintable(t.rapporto()));
        VALIDA_SDD(t.w.osNomeFile);
        QFile f(t.w.osNomeFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray dati = f.readAll();
        QVERIFY(dati.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QCOMPARE(ControlloSdd::Controlla(dati), QStringList());

        // The group is one transaction; the lira receivable goes out at its euro amount.
        QCOMPARE(t.testi("NbOfTxs"), QStringList { "3" });
        QCOMPARE(t.testi("CtrlSum"), QStringList { "1274.74" });
        QCOMPARE(t.testi("InstdAmt"), QStringList({ "300.00", "200.05", "774.69" }));
        // One block per collection date and sequence type (FRST of 36 before RCUR of 35 on 31/03).
        QCOMPARE(t.testi("ReqdColltnDt"), QStringList({ "2026-03-31", "2026-03-31", "2026-04-30" }));
        QCOMPARE(t.testi("SeqTp"), QStringList({ "FRST", "RCUR", "FRST" }));
        QCOMPARE(t.testi("MndtId"), QStringList({ "MND-36", "MND-35", "MND-36" }));
        QCOMPARE(t.testi("LclInstrm").value(0).trimmed(), QStringLiteral("CORE"));
        QCOMPARE(t.testi("PhyMsgTpCd"), QStringList { "INC-SDDC-01" });
        QVERIFY(t.testi("Nm").contains(QStringLiteral("Societa Agricola Niccolo + C.")));
        QVERIFY(t.testi("Nm").contains(QStringLiteral("Rossi Mario S.r.l.")));
        QCOMPARE(t.testi("EndToEndId"), QStringList({ "D7-2026-R43", "D7-2026-R42", "D7-2026-R44" }));
        QCOMPARE(t.testi("IBAN").first(), QStringLiteral("IT04Y0306901000000000001234"));
        // Remittance texts: those of the fixed-width SEPA record 50, single receipt and group.
        QVERIFY(t.testi("Ustrd").value(0).startsWith(QStringLiteral("NR.DT.DOC:")));
        QVERIFY(t.testi("Ustrd").value(1).startsWith(QStringLiteral("Ft.Nr 12")));

        // Numbering as the fixed-width run: the group shares one number, the counter moves on.
        QCOMPARE(t.numEffetto(1), 42L);
        QCOMPARE(t.numEffetto(2), 42L);
        QCOMPARE(t.numEffetto(3), 43L);
        QCOMPARE(t.numEffetto(4), 44L);
        QCOMPARE(t.f.valore(QStringLiteral("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = 'RB'")).toInt(), 44);
        QCOMPARE(
            QDir(p.dir.path()).entryList({ QStringLiteral("*.xml*") }, QDir::Files), QStringList { "01D0007.xml" });
    }

    // What a bank would refuse: listed in the check report, the receipt written or left out.
    void datiRifiutati_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("scritta"); // the receipt of customer 36 is in the file
        QTest::addColumn<QString>("rapporto");
        QTest::newRow("mandato mancante") << "DELETE FROM Mandati WHERE Conto = 36" << false
                                          << "Ricevuta n. 43 (Kőrös Trading, scad. 31/03/2026): mandato SDD mancante "
                                             "o non valido alla scadenza - non scritta nel file";
        QTest::newRow("mandato scaduto") << "UPDATE Mandati SET DataFine = '2026-03-30' WHERE Conto = 36" << false
                                         << "mandato SDD mancante o non valido alla scadenza";
        QTest::newRow("mandato firmato dopo") << "UPDATE Mandati SET DataFirma = '2026-04-02' WHERE Conto = 36" << false
                                              << "mandato SDD mancante o non valido alla scadenza";
        QTest::newRow("iban errato") << "UPDATE PianoConti SET Iban = 'IT61X0542811101000000123456' WHERE Conto = 36"
                                     << false << "IBAN del debitore non valido \"IT61X0542811101000000123456\"";
        QTest::newRow("iban del mandato errato")
            << "UPDATE Mandati SET Iban = 'DE89370400440532013001' WHERE Conto = 36" << false
            << "IBAN del debitore non valido \"DE89370400440532013001\"";
        QTest::newRow("caratteri fuori alfabeto")
            << "UPDATE PianoConti SET RagSoc = 'Kőrös €uro @ Trading' WHERE Conto = 36" << true
            << "caratteri fuori dall'alfabeto SEPA \"€@\"";
        QTest::newRow("creditore errato") << "UPDATE TabRiba SET IdCredSepa = 'IT05ZZZ12345678903'" << true
                                          << "Identificativo creditore SEPA \"IT05ZZZ12345678903\" non valido";
        QTest::newRow("nota di credito")
            << "UPDATE Scadenze SET ImportoScad = -40, ImportoScadEuro = -40 WHERE NumProg = 3" << true
            << "Ricevuta n. 44 (Kőrös Trading, scad. 31/03/2026): importo in euro "
               "mancante o non positivo (-40.00) - non scritta nel file";
        QTest::newRow("lira senza euro")
            << "UPDATE Scadenze SET Moneta = 'L.', ImportoScad = 500000, ImportoScadEuro = 0 "
               "WHERE NumProg = 2"
            << false << "importo in euro mancante o non positivo (0.00)";
    }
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
        if (sql.contains(QLatin1String("NumProg = 3"))) // a credit note, a receipt of its own
            t.f.scadenza(scad(3, 36, 40));
        t.f.esegui(sql);
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Segnalato);
        QVERIFY2(t.rapporto().contains(rapporto), qPrintable(t.rapporto()));
        QCOMPARE(t.msg.Mostrati().size(), 1);
        VALIDA_SDD(t.w.osNomeFile);
        QCOMPARE(t.testi("MndtId").contains(QStringLiteral("MND-36")), scritta);
        QVERIFY(t.testi("MndtId").contains(QStringLiteral("MND-35")));
        // The counts of the header agree with what was written, whatever was left out.
        QFile f(t.w.osNomeFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList controllo = ControlloSdd::Controlla(f.readAll());
        for (const QString& c : controllo)
            QVERIFY2(c.contains(QLatin1String("non valido")), qPrintable(c));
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
        t.f.esegui(QStringLiteral("UPDATE TabRiba SET IdCredSepa = NULL"));
        t.f.scadenza(scad(1, 35, 100));
        {
            QFile vecchio(t.w.osNomeFile);
            QVERIFY(vecchio.open(QIODevice::WriteOnly));
            vecchio.write("precedente");
        }
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Fermato);
        QVERIFY2(t.rapporto().contains(QStringLiteral("Identificativo creditore SEPA mancante (TabRiba.IdCredSepa)")),
            qPrintable(t.rapporto()));
        QFile f(t.w.osNomeFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("precedente"));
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
        t.f.esegui(QStringLiteral("UPDATE TabRiba SET IdCredSepa = 'IT04ZZZ12345678903'"));
        t.f.scadenza(scad(1, 35, 100));
        t.w.AvviaScarico();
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
        t.f.scadenza(scad(1, 35, 100));
        t.w.obB2b = true;
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        VALIDA_SDD(t.w.osNomeFile);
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
        p.db.Esegui(p.conn, QStringLiteral("PRAGMA synchronous = OFF"), 64);
        p.db.IniziaTransazione(p.conn);
        qint64 centesimi = 0;
        for (int i = 1; i <= 10000; ++i) {
            const int cent = 1 + (i * 7919) % 99999;
            centesimi += cent;
            t.f.scadenza(scad(i, 35 + i % 2, cent / 100.0, QStringLiteral("N"),
                QDate(2026, 3, 31).addMonths((i / 2) % 6).toString(Qt::ISODate)));
        }
        p.db.ConfermaTransazione(p.conn);
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        VALIDA_SDD(t.w.osNomeFile);
        QCOMPARE(t.testi("NbOfTxs"), QStringList { "10000" });
        QCOMPARE(t.testi("CtrlSum"), QStringList { Sdd::Importo(centesimi) });
        QCOMPARE(t.testi("PmtInf").size(), 12);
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
        QTest::newRow("segni") << "Rossi & Figli; \"ditta\"_2"
                               << "Rossi + Figli, 'ditta'-2"
                               << "";
        QTest::newRow("tedesco") << "Straße Øre Kőrös"
                                 << "Strasse Ore Koros"
                                 << "";
        QTest::newRow("fuori") << "A€B@C\U0001F600D"
                               << "A.B.C.D"
                               << "€@\U0001F600";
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
        QCOMPARE(Sdd::TestoSepa(testo, &trovati), atteso);
        QCOMPARE(trovati, altri);
    }

    void identificativi_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("creditore");
        QTest::addColumn<bool>("bic");
        QTest::newRow("creditore italiano") << "IT66ZZZA1B2C3D4E5F6G7H8" << true << false;
        QTest::newRow("creditore partita iva") << "IT04ZZZ12345678903" << true << false;
        QTest::newRow("altro codice attività") << "IT04ABC12345678903" << true << false;
        QTest::newRow("creditore tedesco") << "DE98ZZZ09999999999" << true << false;
        QTest::newRow("cifre sbagliate") << "IT05ZZZ12345678903" << false << false;
        QTest::newRow("minuscole e spazi") << "it04 zzz 12345678903" << true << false;
        QTest::newRow("troppo corto") << "IT04ZZZ" << false << false;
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
        if (creditore && id == id.toUpper() && !id.contains(QLatin1Char(' ')))
            QCOMPARE(Sdd::IdCreditore(id.left(2), id.mid(4, 3), id.mid(7)), id.toUpper());
    }

    // The check of a file someone changed by hand, or another program wrote.
    void controllo_data()
    {
        QTest::addColumn<QString>("da");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("trovato");
        QTest::newRow("totale") << "<LMSG:CtrlSum>350.00<"
                                << "<LMSG:CtrlSum>350.01<"
                                << "totale di controllo dichiarato 350.01, somma degli importi 350.00";
        QTest::newRow("conteggio") << "<LMSG:NbOfTxs>2<"
                                   << "<LMSG:NbOfTxs>3<"
                                   << "numero di transazioni dichiarato 3, trovate 2";
        QTest::newRow("iban") << "IT60X0542811101000000123456"
                              << "IT60X0542811101000000123457"
                              << "IBAN del debitore non valido";
        QTest::newRow("creditore") << "IT04ZZZ12345678903"
                                   << "IT05ZZZ12345678903"
                                   << "identificativo creditore SEPA non valido \"IT05ZZZ12345678903\"";
        QTest::newRow("firma dopo l'incasso") << "2024-05-06"
                                              << "2026-04-06"
                                              << "dopo la data di incasso";
        QTest::newRow("incasso prima della creazione") << "<LMSG:ReqdColltnDt>2026-03-31<"
                                                       << "<LMSG:ReqdColltnDt>2026-03-01<"
                                                       << "anteriore alla data di creazione";
        QTest::newRow("divisa") << "Ccy=\"EUR\""
                                << "Ccy=\"CHF\""
                                << "in divisa \"CHF\"";
        QTest::newRow("sequenza") << "<LMSG:SeqTp>RCUR<"
                                  << "<LMSG:SeqTp>RCRR<"
                                  << "tipo sequenza non valido";
        QTest::newRow("troncato") << "</CBIBdySDDReq>"
                                  << ""
                                  << "XML non leggibile";
    }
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
        t.w.AvviaScarico();
        QFile f(t.w.osNomeFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(f.readAll());
        QCOMPARE(ControlloSdd::Controlla(xml.toUtf8()), QStringList());
        QVERIFY2(xml.contains(da), qPrintable(da));
        xml.replace(da, a);
        const QStringList righe = ControlloSdd::Controlla(xml.toUtf8());
        QVERIFY2(righe.join('|').contains(trovato), qPrintable(righe.join('|')));
    }
};

QTEST_GUILESS_MAIN(TstSdd)
#include "tst_sdd.moc"
