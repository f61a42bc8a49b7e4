// The export run on a real database: whole files, grouping, numbering, check report, stop paths.
#include "FixtureRiBa.h"
#include "Golden.h"
#include "MessaggiConsole.h"
#include "NumerazioneRiBa.h"
#include "StRiBa.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

struct Prova {
    DbProva& p;
    FixtureRiBa f;
    MessaggiConsole msg { nullptr, {}, stdout };
    StRiBa w;
    // avanzamento: the progress the form shows after each receivable (false stops the run).
    explicit Prova(DbProva& db, std::function<bool(long)> avanzamento = {})
        : p(db)
        , f(db)
        , w(AmbienteRiBa {
              &db.db, db.conn, &msg, QStringLiteral("L."), 2, QString(), QString(), nullptr, std::move(avanzamento) })
    {
        w.otDataCrea = QDate(2026, 3, 2);
        w.olNumDist = 7;
        w.otDataDist = QDate(2026, 3, 1);
        w.oiFile = 1;
        w.osNomeFile = db.dir.path(QStringLiteral("RIBA.SEQ"));
        w.oiOldEffe = 41;
    }
    QList<QByteArray> righe() const
    {
        QFile file(w.osNomeFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> r = file.readAll().split('\n');
        if (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
        return r;
    }
    int conta(const char* tipo) const
    {
        int n = 0;
        for (const QByteArray& r : righe())
            n += r.mid(1, 2) == tipo;
        return n;
    }
    long numEffetto(int numProg)
    {
        return f
            .valore(
                QStringLiteral("SELECT NumEffetto AS v FROM Scadenze WHERE Anno = 2026 AND NumProg = %1").arg(numProg))
            .toLongLong();
    }
    long progr()
    {
        return f.valore(QStringLiteral("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = 'RB'")).toLongLong();
    }
};

// The folder holds only the expected files: no temporary file (hidden ones included) survives a run.
QStringList fileDi(const QString& cartella) { return QDir(cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

} // namespace

class TstScarico : public QObject {
    Q_OBJECT
private slots:
    // The batch's selection: only the receivables of that batch and year presented to a bank, in
    // the order of the file (due date, account, currency), with the joined tables' values.
    void selezione_data() { righeMotori(); }
    void selezione()
    {
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        t.f.cliente(34, QStringLiteral("Bianchi Srl"), QStringLiteral("01234567897"));
        struct Riga {
            int numProg, conto;
            const char* scad;
            int numDist;
            const char* dataDist;
            const char* moneta;
        };
        const Riga righe[] = {
            { 1, 35, "2026-04-30", 7, "2026-03-01", "EUR" }, { 2, 35, "2026-04-10", 7, "2026-03-01", "EUR" },
            { 3, 34, "2026-04-30", 7, "2026-03-01", "EUR" }, { 4, 35, "2026-04-30", 7, "2026-03-01", "L." },
            { 5, 35, "2026-04-30", 8, "2026-03-01", "EUR" }, // another batch
            { 6, 35, "2026-04-30", 7, "2025-03-01", "EUR" }, // the same number, another year
            { 7, 35, "2026-04-01", 7, "2026-03-01", "EUR" }, // not presented to a bank
        };
        for (const Riga& r : righe) {
            ScadenzaProva s;
            s.numProg = r.numProg;
            s.conto = r.conto;
            s.dataScad = QString::fromLatin1(r.scad);
            s.numDist = r.numDist;
            s.dataDist = QString::fromLatin1(r.dataDist);
            s.moneta = QString::fromLatin1(r.moneta);
            t.f.scadenza(s);
        }
        t.f.esegui("UPDATE Scadenze SET BanPresEffetti = NULL WHERE NumProg = 7");
        Query q;
        const QString k = q.ApriQuery(p.db, p.conn, {}, t.w.PreparaSelectRiBa());
        QStringList lette;
        for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
            lette << q.Campo(k, "Scadenze.NumProg").toString();
            QCOMPARE(q.Campo(k, "BanPresABI").toString(), QStringLiteral("03069"));
            QCOMPARE(q.Campo(k, "DesBanPresEffetti").toString(), QStringLiteral("Banca Presentatrice"));
            QCOMPARE(q.Campo(k, "LocalBanca").toString(), QStringLiteral("Padova"));
            QCOMPARE(q.Campo(k, "PagTipi.DescBreve").toString(), QStringLiteral("RiBa"));
            QCOMPARE(q.Campo(k, "RagRB").toString(), QStringLiteral("N"));
            const bool lire = q.Campo(k, "Scadenze.Moneta").toString() == QLatin1String("L.");
            QCOMPARE(q.Campo(k, "Monete.NumDec").toInt(), lire ? 0 : 2);
            QCOMPARE(q.Campo(k, "PianoConti.RagSoc").toString(),
                q.Campo(k, "Scadenze.ContoScad").toInt() == 34 ? QStringLiteral("Bianchi Srl")
                                                               : QStringLiteral("Rossi Mario S.r.l."));
        }
        q.ChiudiQuery(k);
        QCOMPARE(lette, QStringList({ "2", "3", "1", "4" }));
    }

    // Whole files, byte for byte with their CR LF, for the three variants.
    void fileInteri_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("sepa");
        QTest::addColumn<QString>("golden");
        for (const char* m : { "sqlite", "postgres" }) {
            QTest::addRow("%s riba", m) << m << "1" << false << "riba.cbi";
            QTest::addRow("%s rid", m) << m << "2" << false << "rid.cbi";
            QTest::addRow("%s sepa", m) << m << "2" << true << "rid_sepa.cbi";
        }
    }
    void fileInteri()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, sepa);
        QFETCH(QString, golden);
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        // Two grouped receivables of one customer, then a single one of a customer whose name
        // has a character outside Windows-1252; the batch of another year is not selected.
        ScadenzaProva s;
        s.ragRB = "S";
        s.importo = 0.1;
        s.numProt = 12;
        s.cig = "ZA1B2C3D4E";
        t.f.scadenza(s);
        s.numProg = 2;
        s.importo = 0.2;
        s.numProt = 13;
        s.cig = QVariant();
        t.f.scadenza(s);
        ScadenzaProva u;
        u.numProg = 3;
        u.conto = 36;
        u.dataScad = "2026-04-30";
        u.importo = 1234.5;
        u.numProt = 14;
        u.numDoc = "FT/14";
        t.f.scadenza(u);
        u.numProg = 4;
        u.dataDist = "2025-03-01";
        t.f.scadenza(u);
        t.w.osTipoFile = tipo;
        t.w.obSepa = sepa;
        t.w.osCodRifMitt = "RIF42";
        t.w.AvviaScarico();
        QFile file(t.w.osNomeFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray scritto = file.readAll();
        VERIFICA_GOLDEN("tests/riba/golden/" + golden, scritto);
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        QCOMPARE(fileDi(p.dir.path()).filter(".SEQ"), QStringList({ "RIBA.SEQ" }));
    }

    void raggruppamento_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::addColumn<bool>("dopo10");
        QTest::addColumn<int>("ricevute");
        for (const char* m : { "sqlite", "postgres" }) {
            QTest::addRow("%s 10+2", m) << m << false << 4;
            QTest::addRow("%s dopo10", m) << m << true << 3;
        }
    }
    // Twelve grouped receivables of one customer, then two singles.
    void raggruppamento()
    {
        QFETCH(bool, dopo10);
        QFETCH(int, ricevute);
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        ScadenzaProva s;
        s.ragRB = "S";
        for (int i = 1; i <= 12; ++i) {
            s.numProg = i;
            s.numProt = 100 + i;
            t.f.scadenza(s);
        }
        s.ragRB = "N";
        s.dataScad = "2026-04-30";
        for (int i = 13; i <= 14; ++i) {
            s.numProg = i;
            t.f.scadenza(s);
        }
        t.w.obRottDopo10 = dopo10;
        t.w.AvviaScarico();
        QCOMPARE(t.conta("14"), ricevute);
        QCOMPARE(t.numEffetto(1), 42L);
        QCOMPARE(t.numEffetto(10), 42L);
        QCOMPARE(t.numEffetto(11), dopo10 ? 42L : 43L);
        QCOMPARE(t.numEffetto(12), dopo10 ? 42L : 43L);
        QCOMPARE(t.numEffetto(13), dopo10 ? 43L : 44L);
        QCOMPARE(t.numEffetto(14), dopo10 ? 44L : 45L);
        QCOMPARE(t.progr(), 41L + ricevute);
        const QList<QByteArray> r = t.righe();
        QCOMPARE(r.size(), ricevute * 7 + 2);
        // The first receipt carries the sum of its receivables and its number in record 51.
        QCOMPARE(r[1].mid(33, 13), dopo10 ? QByteArray("0000000120000") : QByteArray("0000000100000"));
        QCOMPARE(r[6].mid(10, 10), QByteArray("0000000042"));
        QCOMPARE(r.last().mid(45, 7), QByteArray::number(ricevute).rightJustified(7, '0'));
        QCOMPARE(r.last().mid(52, 15), QByteArray("000000000140000"));
        QCOMPARE(r.last().mid(82, 7), QByteArray::number(ricevute * 7 + 2).rightJustified(7, '0'));
    }

    void numerazione_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::addColumn<QString>("azzera");
        for (const char* m : { "sqlite", "postgres" }) {
            QTest::addRow("%s continua", m) << m << "N";
            QTest::addRow("%s da uno", m) << m << "S";
        }
    }
    void numerazione()
    {
        QFETCH(QString, azzera);
        APRI_DB(p);
        Prova t(p);
        t.f.base(41);
        for (int i = 1; i <= 3; ++i) {
            ScadenzaProva s;
            s.numProg = i;
            s.dataScad = QStringLiteral("2026-04-%1").arg(10 + i);
            t.f.scadenza(s);
        }
        t.w.oiNumEffe = azzera == "S" ? 1 : 0;
        // What the form's lookup showed is stale: the run takes the counter as it stands.
        t.w.oiOldEffe = 5;
        t.w.AvviaScarico();
        const bool uno = azzera == "S";
        QCOMPARE(t.numEffetto(1), uno ? 1L : 42L);
        QCOMPARE(t.numEffetto(3), uno ? 3L : 44L);
        QCOMPARE(t.progr(), 44L);
        const QDate d
            = Gen::ConvertiData(t.f.valore("SELECT DataEffetto AS v FROM Scadenze WHERE Anno = 2026 AND NumProg = 2"));
        QCOMPARE(d, QDate(2026, 3, 2));
        const QList<QByteArray> r = t.righe();
        QCOMPARE(r[6].mid(10, 10), uno ? QByteArray("0000000001") : QByteArray("0000000042"));
        QCOMPARE(r[20].mid(10, 10), uno ? QByteArray("0000000003") : QByteArray("0000000044"));
    }

    // A batch mixing payment types counts on from the highest of their counters, and each type's
    // counter only moves up: no type gives a number twice, a type outside the batch is left alone.
    void tipiMisti_data() { numerazione_data(); }
    void tipiMisti()
    {
        QFETCH(QString, azzera);
        APRI_DB(p);
        Prova t(p);
        t.f.base(41);
        t.f.esegui("INSERT INTO PagTipi (PagTipo,Descrizione,DescBreve,ProgrEffetti) VALUES ('RD','Rimessa','Rim',90)");
        t.f.esegui("INSERT INTO PagTipi (PagTipo,Descrizione,DescBreve,ProgrEffetti) VALUES ('RX','Altro','Alt',500)");
        for (int i = 1; i <= 4; ++i) {
            ScadenzaProva s;
            s.numProg = i;
            s.dataScad = QStringLiteral("2026-04-%1").arg(10 + i);
            t.f.scadenza(s);
        }
        t.f.esegui("UPDATE Scadenze SET PagTipo = 'RD' WHERE NumProg IN (2, 4)");
        t.w.oiNumEffe = azzera == "S" ? 1 : 0;
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        const bool uno = azzera == "S";
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(t.numEffetto(i), uno ? long(i) : 90L + i);
        auto contatore = [&](const char* tipo) {
            return t.f.valore(QStringLiteral("SELECT ProgrEffetti AS v FROM PagTipi WHERE PagTipo = '%1'").arg(tipo))
                .toLongLong();
        };
        QCOMPARE(contatore("RB"), 93L);
        QCOMPARE(contatore("RD"), 94L);
        QCOMPARE(contatore("RX"), 500L);
    }

    // Thousands of receivables: every one carries its number, across the sets they are stored in.
    void numerazioneGrande_data() { righeMotori(); }
    void numerazioneGrande()
    {
        APRI_DB(p);
        Prova t(p);
        t.f.base(41);
        const int n = 2345;
        t.p.db.IniziaTransazione(p.conn);
        for (int i = 1; i <= n; ++i) {
            ScadenzaProva s;
            s.numProg = i;
            t.f.scadenza(s);
        }
        t.p.db.ConfermaTransazione(p.conn);
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        QCOMPARE(t.f.valore("SELECT count(*) AS v FROM Scadenze WHERE NumEffetto = NumProg + 41").toInt(), n);
        QCOMPARE(t.f.valore("SELECT count(*) AS v FROM Scadenze WHERE DataEffetto IS NOT NULL").toInt(), n);
        QCOMPARE(t.progr(), 41L + n);
        QCOMPARE(t.conta("51"), n);
    }

    // Two receipts fail the record 30 check: the report keeps the second message only.
    void rapportoControlli()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.esegui("UPDATE PianoConti SET RagSoc = '', Descrizione = ''");
        t.f.esegui("UPDATE TabRiba SET FirmaMitt = NULL");
        for (int i = 1; i <= 2; ++i) {
            ScadenzaProva s;
            s.numProg = i;
            s.conto = 34 + i;
            t.f.scadenza(s);
        }
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Segnalato);
        QCOMPARE(t.conta("30"), 2);
        QCOMPARE(t.msg.Mostrati().size(), 1);
        QCOMPARE(QString(t.msg.Mostrati().first()).replace("\r\n", "\n"),
            QStringLiteral("Sono stati riscontrati dei dati non validi durante lo scarico su file\n"
                           "Rec.30-0000002 Manca la Ragione sociale del cliente \n"
                           "Rec.51-0000002 Manca la firma Mittente (dati Riba) \n\n"
                           "(SE NON E' CHIARO IL MESSAGGIO, ESEGUIRE UNA STAMPA TRACCIATO\n"
                           "E CONSULTARE IL MANUALE IN LINEA (F1), PER CAPIRE DOV'E' L'ERRORE)"));
        // A second run starts clean, also with an empty selection.
        t.w.olNumDist = 8;
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Vuoto);
        QVERIFY(t.w.RapportoControlli().isEmpty());
        QCOMPARE(t.msg.Mostrati().size(), 1);
    }

    // The report names the customer whole; the record keeps the 30 characters of its field.
    void rapportoNomeIntero()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        const QString nome = QStringLiteral("Officine Meccaniche Lombarde Riunite di Brianza S.p.A.");
        t.f.esegui(QStringLiteral("UPDATE PianoConti SET RagSoc = '%1', Indirizzo = '' WHERE Conto = 35").arg(nome));
        ScadenzaProva s;
        s.numProg = 1;
        s.conto = 35;
        t.f.scadenza(s);
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Segnalato);
        QCOMPARE(t.msg.Mostrati().size(), 1);
        const QString rapporto = QString(t.msg.Mostrati().first()).replace("\r\n", "\n");
        QVERIFY2(rapporto.contains(
                     QStringLiteral("Rec.40-0000001 Mancano Indirizzo o Cap o Località del cliente ") + nome + '\n'),
            qPrintable(rapporto));
        const QList<QByteArray> r = t.righe();
        QCOMPARE(r.size(), 9);
        QCOMPARE(r[3].mid(1, 2), QByteArray("30"));
        QCOMPARE(QString::fromLatin1(r[3].mid(10, 30)), nome.left(30));
    }

    // Thousands of small amounts: the trailer total is exact.
    void totaleEsatto()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.p.db.IniziaTransazione(p.conn);
        for (int i = 1; i <= 1000; ++i) {
            ScadenzaProva s;
            s.numProg = i;
            s.importo = i % 2 ? 0.1 : 0.2;
            s.ragRB = i % 3 ? "S" : "N";
            t.f.scadenza(s);
        }
        t.p.db.ConfermaTransazione(p.conn);
        t.w.AvviaScarico();
        const QList<QByteArray> r = t.righe();
        QCOMPARE(r.last().mid(52, 15), QByteArray("000000000015000"));
        qint64 somma = 0;
        for (const QByteArray& x : r)
            if (x.mid(1, 2) == "14")
                somma += x.mid(33, 13).toLongLong();
        QCOMPARE(somma, 15000LL);
    }

    // Stopped runs: no file under the final name, an earlier file kept, numbering as far as it went.
    void interruzioni_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::addColumn<QString>("guasto");
        QTest::addColumn<QString>("passo");
        for (const char* m : { "sqlite", "postgres" }) {
            QTest::addRow("%s scrittura", m) << m << "scrittura"
                                             << "Errore durante la scrittura su file: CORPO";
            QTest::addRow("%s cartella", m) << m << "cartella"
                                            << "Errore durante l'apertura del file di scarico";
            QTest::addRow("%s database", m) << m << "database"
                                            << "Errore durante l'aggiornamento delle scadenze e del numeratore";
            QTest::addRow("%s operatore", m) << m << "operatore"
                                             << "Elaborazione interrotta dall'operatore";
        }
    }
    // Whatever stops the run half-way, the database is as before it: no receivable numbered,
    // the counter where it was, any earlier file untouched.
    void interruzioni()
    {
        QFETCH(QString, guasto);
        QFETCH(QString, passo);
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        for (int i = 1; i <= 4; ++i) {
            ScadenzaProva s;
            s.numProg = i;
            s.dataScad = QStringLiteral("2026-04-%1").arg(10 + i);
            // The third one's bank name does not fit its 50 characters.
            if (i == 3 && guasto == "scrittura")
                s.bancaCF = "LUNGA";
            t.f.scadenza(s);
        }
        t.f.esegui("INSERT INTO Banche (Banca,Descrizione,ABI,CAB) VALUES ('LUNGA','" + QString(51, 'B')
            + "','05428','11101')");
        // The third receivable cannot be numbered: the database refuses its update.
        if (guasto == "database" && p.schemaPg.isEmpty())
            t.f.esegui("CREATE TRIGGER ferma BEFORE UPDATE ON Scadenze WHEN NEW.NumProg = 3 "
                       "BEGIN SELECT RAISE(ABORT, 'scadenza bloccata'); END");
        if (guasto == "database" && !p.schemaPg.isEmpty()) {
            t.f.esegui("CREATE FUNCTION ferma() RETURNS trigger AS $$ BEGIN IF NEW.NumProg = 3 THEN "
                       "RAISE EXCEPTION 'scadenza bloccata'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
            t.f.esegui("CREATE TRIGGER ferma BEFORE UPDATE ON Scadenze FOR EACH ROW EXECUTE FUNCTION ferma()");
        }
        if (guasto == "cartella")
            t.w.osNomeFile = p.dir.path("manca/RIBA.SEQ");
        // The operator presses "Interrompi" after the third receivable.
        long contati = 0;
        StRiBa w(AmbienteRiBa {
            &p.db, p.conn, &t.msg, QStringLiteral("L."), 2, QString(), QString(), nullptr, [&contati](long n) {
                contati = n;
                return n < 3;
            } });
        if (guasto == "operatore") {
            w.otDataCrea = t.w.otDataCrea;
            w.olNumDist = t.w.olNumDist;
            w.otDataDist = t.w.otDataDist;
            w.oiFile = 1;
            w.osNomeFile = t.w.osNomeFile;
            w.oiOldEffe = 41;
        }
        StRiBa& corsa = guasto == "operatore" ? w : t.w;
        QFile vecchio(t.w.osNomeFile);
        if (guasto != "cartella") {
            QVERIFY(vecchio.open(QIODevice::WriteOnly));
            vecchio.write("file precedente\r\n");
            vecchio.close();
        }
        corsa.AvviaScarico();
        QCOMPARE(corsa.UltimoEsito(), StRiBa::Esito::Fermato);
        if (guasto == "operatore")
            QCOMPARE(contati, 3L);
        if (guasto == "cartella") {
            QVERIFY(!QFile::exists(t.w.osNomeFile));
        } else {
            QVERIFY(vecchio.open(QIODevice::ReadOnly));
            QCOMPARE(vecchio.readAll(), QByteArray("file precedente\r\n"));
        }
        QCOMPARE(
            fileDi(p.dir.path()).filter("RIBA"), guasto == "cartella" ? QStringList() : QStringList({ "RIBA.SEQ" }));
        QStringList numeri;
        for (int i = 1; i <= 4; ++i)
            numeri << QString::number(t.numEffetto(i));
        QStringList attesi;
        for (int i = 1; i <= 4; ++i)
            attesi << QStringLiteral("0");
        QCOMPARE(numeri, attesi);
        QCOMPARE(t.progr(), 41L);
        QVERIFY(t.f.valore("SELECT count(*) AS v FROM Scadenze WHERE DataEffetto IS NOT NULL").toInt() == 0);
        const QStringList visti = t.msg.Mostrati();
        // The operator's stop is the run's own message; a failed step has its message first.
        QVERIFY(visti.size() >= (guasto == "operatore" ? 1 : 2));
        QVERIFY2(visti[0].contains((guasto == "operatore" ? "" : "() ") + passo), qPrintable(visti[0]));
        QVERIFY2(visti.last().contains("() Errore durante lo scarico su file "), qPrintable(visti.last()));
    }

    // A record that cannot be written deep into a large batch, thousands of receivables already
    // numbered and written in blocks: the run stops with the writer's own message, nothing numbered.
    void scritturaFallitaInUnaDistintaGrande_data() { righeMotori(); }
    void scritturaFallitaInUnaDistintaGrande()
    {
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        t.f.esegui("INSERT INTO Banche (Banca,Descrizione,ABI,CAB) VALUES ('LUNGA','" + QString(51, 'B')
            + "','05428','11101')");
        t.p.db.IniziaTransazione(p.conn);
        for (int i = 1; i <= 3000; ++i) {
            ScadenzaProva s;
            s.numProg = i;
            s.ragRB = i % 3 ? "N" : "S";
            if (i == 2000)
                s.bancaCF = "LUNGA";
            t.f.scadenza(s);
        }
        t.p.db.ConfermaTransazione(p.conn);
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Fermato);
        QCOMPARE(fileDi(p.dir.path()).filter("RIBA"), QStringList());
        QCOMPARE(
            t.f.valore("SELECT count(*) AS v FROM Scadenze WHERE NumEffetto <> 0 OR DataEffetto IS NOT NULL").toInt(),
            0);
        QCOMPARE(t.progr(), 41L);
        const QStringList visti = t.msg.Mostrati();
        QVERIFY(visti.size() >= 2);
        QVERIFY2(visti[0].contains("() Errore durante la scrittura su file: CORPO"), qPrintable(visti[0]));
        QVERIFY2(visti[0].contains(QString(51, 'B')), qPrintable(visti[0]));
        QVERIFY2(visti.last().contains("() Errore durante lo scarico su file "), qPrintable(visti.last()));
    }

    // A second run finds the counters held by another one: after a bounded wait it stops with the
    // message, numbering nothing; once the other one is over it runs.
    void numerazioneInUso_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::addColumn<QString>("ruolo"); // the other run's database user (the server's own when empty)
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << QString();
        QTest::newRow("postgres") << QStringLiteral("postgres") << QStringLiteral("telvar");
        // Another user's session: the server hides its address and start from us.
        QTest::newRow("postgres, altro utente") << QStringLiteral("postgres") << QStringLiteral("postgres");
    }
    void numerazioneInUso()
    {
        QFETCH(QString, ruolo);
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        for (int i = 1; i <= 2; ++i) {
            ScadenzaProva s;
            s.numProg = i;
            t.f.scadenza(s);
        }
        Database altro;
        QString conn2;
        if (p.schemaPg.isEmpty()) {
            conn2 = altro.ApriDatabase(p.dir.path("azienda.db"), 0, false, false);
        } else {
            conn2
                = altro.ApriDatabase(QString(DbProva::odbcPg()).replace("UID=telvar", "UID=" + ruolo), 0, false, false);
            altro.Esegui(conn2, "SET search_path TO " + p.schemaPg, 64);
        }
        auto tiene = std::make_unique<NumerazioneRiBa>(altro, conn2);
        tiene->Inizia(7, 2026, QDate(2026, 3, 2));
        t.w.ImpostaAttesaBlocco(300);
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Fermato);
        const QString visti = t.msg.Mostrati().join('|');
        QVERIFY2(visti.contains("numerazione in uso da un'altra elaborazione"), qPrintable(visti));
        if (!p.schemaPg.isEmpty()) {
            // The server tells who; where from and since when only for our own user's sessions,
            // and nothing it hides is made up.
            QVERIFY2(visti.contains("utente " + ruolo), qPrintable(visti));
            QCOMPARE(visti.contains("da 127.0.0.1"), ruolo == "telvar");
            QCOMPARE(visti.contains(QRegularExpression("dalle \\d\\d:\\d\\d:\\d\\d")), ruolo == "telvar");
            QVERIFY2(!visti.contains("locale") && !visti.contains("dalle )"), qPrintable(visti));
        }
        QCOMPARE(t.numEffetto(1), 0L);
        QCOMPARE(fileDi(p.dir.path()).filter("RIBA"), QStringList());
        tiene->Annulla();
        tiene.reset();
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        QCOMPARE(t.numEffetto(2), 43L);
    }

    // The commit went through but the file could not take its name (here a folder put in the
    // way while the run goes on; a kill at that moment is the same): the numbering stays, the
    // complete file waits under its temporary name, and the next run on the folder gives it its name.
    void nomeMancato_data() { righeMotori(); }
    void nomeMancato()
    {
        APRI_DB(p);
        Prova t(p, [&p](long) { return QDir().mkpath(p.dir.path("RIBA.SEQ/ingombro")); });
        t.f.base();
        for (int i = 1; i <= 3; ++i) {
            ScadenzaProva s;
            s.numProg = i;
            s.dataScad = QStringLiteral("2026-04-%1").arg(10 + i);
            t.f.scadenza(s);
        }
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Fermato);
        QCOMPARE(t.numEffetto(3), 44L);
        QCOMPARE(t.progr(), 44L);
        QVERIFY2(
            t.msg.Mostrati().join('|').contains("non ha ancora il suo nome"), qPrintable(t.msg.Mostrati().join('|')));
        // While the name is still taken, the next run says what is pending and goes on; the note stays.
        const QStringList attesa = NumerazioneRiBa::Riprendi(p.db, p.conn, p.dir.path());
        QCOMPARE(attesa.size(), 1);
        QVERIFY2(
            attesa[0].contains("non completato") && attesa[0].contains(".RIBA.SEQ.numerazione"), qPrintable(attesa[0]));
        QVERIFY(QFile::exists(p.dir.path(".RIBA.SEQ.numerazione")));
        QVERIFY(QDir(p.dir.path("RIBA.SEQ")).removeRecursively());
        const QStringList avvisi = NumerazioneRiBa::Riprendi(p.db, p.conn, p.dir.path());
        QCOMPARE(avvisi.size(), 1);
        QVERIFY2(avvisi[0].contains("Completato"), qPrintable(avvisi[0]));
        QCOMPARE(fileDi(p.dir.path()).filter("RIBA"), QStringList({ "RIBA.SEQ" }));
        const QList<QByteArray> r = t.righe();
        QVERIFY(!r.isEmpty());
        QCOMPARE(r.last().mid(1, 2), QByteArray("EF"));
        QCOMPARE(r[6].mid(10, 10), QByteArray("0000000042"));
        // Nothing left to finish.
        QCOMPARE(NumerazioneRiBa::Riprendi(p.db, p.conn, p.dir.path()), QStringList());
    }

    // A note the run did not write (copied with the folder, or written by hand) names files that
    // are not a run's own: the next export renames and removes none of them, and says so.
    void notaEstranea_data()
    {
        QTest::addColumn<QString>("effetti");
        QTest::addColumn<QString>("temporaneo"); // relative to the folder, or absolute
        QTest::newRow("file outside the folder") << "1" << QString("../vittima");
        QTest::newRow("not a temporary file") << "1" << QString("vittima");
        QTest::newRow("nothing numbered") << "0" << QString(".RIBA.SEQ.abc123.tmp");
    }
    void notaEstranea()
    {
        QFETCH(QString, effetti);
        QFETCH(QString, temporaneo);
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.scadenza(ScadenzaProva {});
        QDir cartella(p.dir.path());
        QVERIFY(cartella.mkpath("banca"));
        QVERIFY(cartella.cd("banca"));
        t.w.osNomeFile = cartella.filePath("RIBA.SEQ");
        const QString vittima = QDir::cleanPath(cartella.filePath(temporaneo));
        QFile v(vittima);
        QVERIFY(v.open(QIODevice::WriteOnly) && v.write("da non toccare") > 0);
        v.close();
        // The batch of the note is the run's own, with nothing numbered yet: count and sum 0.
        const QString nota = cartella.filePath(".RIBA.SEQ.numerazione");
        QFile n(nota);
        QVERIFY(n.open(QIODevice::WriteOnly));
        n.write(QStringLiteral("numerazione-telvar 1\ndistinta=7\nanno=2026\ndata=2026-03-02\neffetti=%1\nsomma=0\n"
                               "file=%2\t%3\n")
                    .arg(effetti, vittima, cartella.filePath("RIBA.SEQ"))
                    .toUtf8());
        n.close();

        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        QVERIFY2(t.msg.Mostrati().join('|').contains("non valida"), qPrintable(t.msg.Mostrati().join('|')));
        QFile letta(vittima);
        QVERIFY(letta.open(QIODevice::ReadOnly));
        QCOMPARE(letta.readAll(), QByteArray("da non toccare"));
        QCOMPARE(t.numEffetto(1), 42L);
    }

    // A file name that is a folder is refused before anything is numbered.
    void nomeCartella_data() { righeMotori(); }
    void nomeCartella()
    {
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        t.f.scadenza(ScadenzaProva {});
        QVERIFY(QDir().mkpath(p.dir.path("RIBA.SEQ")));
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Fermato);
        QVERIFY2(
            t.msg.Mostrati().join('|').contains("è il nome di una cartella"), qPrintable(t.msg.Mostrati().join('|')));
        QCOMPARE(t.numEffetto(1), 0L);
        QCOMPARE(t.progr(), 41L);
        QCOMPARE(fileDi(p.dir.path()).filter(QStringLiteral("numerazione")), QStringList());
    }

    // A folder written through a name that is not there ("vecchia/../riba") is no folder to the
    // system, whatever the text says: refused before anything is numbered, not after the commit
    // when the file could not take its name.
    void cartellaAttraversoUnaMancante_data() { righeMotori(); }
    void cartellaAttraversoUnaMancante()
    {
        APRI_DB(p);
        Prova t(p);
        t.f.base();
        t.f.scadenza(ScadenzaProva {});
        t.w.osNomeFile = p.dir.path("vecchia/../RIBA.SEQ");
        for (int corsa = 0; corsa < 2; ++corsa) {
            t.w.AvviaScarico();
            QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Fermato);
            QVERIFY2(t.msg.Mostrati().join('|').contains("non esiste"), qPrintable(t.msg.Mostrati().join('|')));
            QCOMPARE(t.numEffetto(1), 0L);
            QCOMPARE(t.progr(), 41L);
            QCOMPARE(fileDi(p.dir.path()).filter(QStringLiteral("RIBA")), QStringList());
        }
    }

    // The note is drafted under a name of its own: whatever another user lays in a shared bank
    // folder (here a link where a draft could be expected) is not written through.
    void notaNonSegueCollegamenti()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.scadenza(ScadenzaProva {});
        TempDir altrove;
        const QString vittima = altrove.scrivi(QStringLiteral("vittima"), "da non toccare");
        QVERIFY(QFile::link(vittima, p.dir.path(QStringLiteral(".RIBA.SEQ.numerazione.tmp"))));
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        QFile v(vittima);
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("da non toccare"));
        QCOMPARE(t.numEffetto(1), 42L);
    }

    // Reading rules: sign, bank codes from the IBAN, presenting bank's account, alternative address.
    void lettura()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        Prova t(p);
        t.f.base();
        t.f.esegui("INSERT INTO IndSped (IndSped,Gruppo,Mastro,Conto,RagSoc,RagSoc2,Indirizzo,CAP,Localita,Pr) "
                   "VALUES (1,1,2,36,'Sede di spedizione',NULL,'Via Nuova 5','00100','Roma','RM')");
        ScadenzaProva s;
        s.entrataUscita = "U";
        s.bancaCF = "";
        t.f.scadenza(s);
        t.f.esegui("UPDATE Scadenze SET Tipo = 3");
        t.f.esegui("UPDATE PianoConti SET Tipo = 3");
        s.numProg = 2;
        s.conto = 36;
        t.f.scadenza(s);
        t.f.esegui("UPDATE Scadenze SET Tipo = 3");
        t.w.osIndirRiba = "1";
        Query q;
        const QString k = q.ApriQuery(p.db, p.conn, {}, t.w.PreparaSelectRiBa());
        q.PrimaRiga(k);
        Effetto e = t.w.LeggiEffetto(q, k);
        QCOMPARE(e.ImportoScad, -100.0);
        QCOMPARE(e.ABI, QStringLiteral("05428"));
        QCOMPARE(e.CAB, QStringLiteral("11101"));
        QCOMPARE(e.BanPresCCorrente, QStringLiteral("000000001234"));
        QCOMPARE(e.BanPresCodContr, QStringLiteral("IT04"));
        QCOMPARE(e.DataScad, QStringLiteral("31/03/2026"));
        QCOMPARE(e.RagSoc, QStringLiteral("Rossi Mario S.r.l."));
        q.RigaSuccessiva(k);
        e = t.w.LeggiEffetto(q, k);
        QCOMPARE(e.RagSoc, QStringLiteral("Sede di spedizione"));
        QCOMPARE(e.RagSoc2, QString());
        QCOMPARE(e.Localita, QStringLiteral("Roma"));
        q.ChiudiQuery(k);
    }

    // Creditor code from the company values when TabRiba has none; lire keep 0 decimals and "I".
    void creditoreELire()
    {
        DbProva p;
        QString m;
        QVERIFY(p.apri(QStringLiteral("sqlite"), m));
        FixtureRiBa f(p);
        f.base();
        f.esegui("UPDATE TabRiba SET CFiscPIva = NULL");
        MessaggiConsole msg(nullptr, {}, stdout);
        StRiBa w(AmbienteRiBa {
            &p.db, p.conn, &msg, QStringLiteral("L."), 2, QStringLiteral(" "), QStringLiteral("RSSMRA85T10A562S") });
        w.LeggiDatiRiBa();
        QCOMPARE(w.Dati().CFiscPIva, QStringLiteral("RSSMRA85T10A562S"));
        ScadenzaProva s;
        s.moneta = "L.";
        s.importo = 1234567;
        f.scadenza(s);
        w.otDataCrea = QDate(2026, 3, 2);
        w.olNumDist = 7;
        w.otDataDist = QDate(2026, 3, 1);
        w.oiFile = 1;
        w.osNomeFile = p.dir.path("LIRE.SEQ");
        w.AvviaScarico();
        QFile file(w.osNomeFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> r = file.readAll().split('\n');
        QCOMPARE(r[1].mid(33, 13), QByteArray("0000001234567"));
        QCOMPARE(r[1].mid(119, 1), QByteArray("I"));
        QCOMPARE(r[5].mid(100, 16), QByteArray("RSSMRA85T10A562S"));
    }
};

QTEST_GUILESS_MAIN(TstScarico)
#include "tst_scarico.moc"
