/*
 * Drives the database layer through Query, Transazione and Database on the sqlite engine and,
 * where the rows list it, on postgres. A Query opens a selection under a key returned by
 * ApriQuery, and every later call (PrimaRiga, FineQuery, RigaSuccessiva, Campo, ChiudiQuery) names
 * that key; a freshly opened key already stands on its first row. Errors come out as ErroreTelvar,
 * and numeroDi turns a call into its error number. Most tests fill the same rows with caricaDati,
 * then check Jet-dialect SQL, date comparisons, units of work, read errors and how file and ODBC
 * names are recognised.
 */
#include "DbProva.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "Query.h"
#include "Transazione.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>

namespace {

// The bank-file selection of one batch, as the worker builds it (Jet dialect).
QString selezioneRiba(long numDist, int anno)
{
    // Jet syntax on purpose (IIf, Is Null, year(), joins nested in parentheses), so the layer must
    // rewrite it for each engine. For batch 7 the rows come back ordered by batch date and then
    // due date: receivable 2 shares the batch date of 1 but falls due earlier, and 3 has a later
    // batch date, giving 2, 1, 3.
    return QStringLiteral(
        "SELECT Scadenze.NumEffetto,Scadenze.DataScad,Scadenze.ImportoScad"
        ",PianoConti.Descrizione, PianoConti.Indirizzo, PianoConti.CAP"
        ",PianoConti.Localita, PianoConti.Pr, PianoConti.PartIva,PianoConti.Iban"
        ",Scadenze.Pagamento, Scadenze.PreProt, Scadenze.NumProt"
        ",Scadenze.DataProt, Scadenze.BancaCF, Scadenze.Moneta"
        ",IIf(Scadenze.RagRB Is Null,'N',Scadenze.RagRB) AS RagRB"
        ",Scadenze.NumDist,Scadenze.DataDist,Scadenze.BanPresEffetti"
        ",Scadenze.Tipo,Scadenze.GruppoScad,Scadenze.MastroScad, Scadenze.EntrataUscita"
        ",Scadenze.ContoScad,PianoConti.CodFisc,Scadenze.ImportoScadEuro"
        ",Scadenze.NumReg,Scadenze.NumDoc,Scadenze.DataDoc"
        ",Scadenze.Anno,Scadenze.NumProg,Scadenze.Prefisso"
        ",Scadenze.CIG,Scadenze.CUP"
        ",Banche.Descrizione, Banche.Indirizzo as IndirBanca"
        ",Banche.Localita as LocalBanca,Banche.ABI,Banche.CAB"
        ",Banche.SIA"
        ",Banca1.Descrizione as DesBanPresEffetti"
        ",Banca1.ABI as BanPresABI,Banca1.SIA as BanPresSIA"
        ",Banca1.CAB as BanPresCAB, Banca1.CCorrente as BanPresCCorrente"
        ",Banca1.CodContrIban as BanPresCodContr"
        ",Banca1.CIN as BanPresCIN"
        ",PagTipi.DescBreve,PagTipi.PagTipo"
        ",Monete.NumDec"
        ",PianoConti.RagSoc,PianoConti.RagSoc2"
        " FROM ((((((Scadenze LEFT JOIN PianoConti ON (Scadenze.Tipo = PianoConti.Tipo)"
        " AND (Scadenze.ContoScad = PianoConti.Conto)"
        " AND (Scadenze.MastroScad = PianoConti.Mastro)"
        " AND (Scadenze.GruppoScad = PianoConti.Gruppo))  LEFT JOIN Banche ON  Scadenze.BancaCF = Banche.Banca)"
        " LEFT JOIN Pagamenti ON  Scadenze.Pagamento = Pagamenti.Pagamento)"
        " LEFT JOIN PagTipi ON  Scadenze.PagTipo = PagTipi.PagTipo)"
        " LEFT JOIN Monete ON  Scadenze.Moneta = Monete.Moneta)"
        " LEFT JOIN Banche as Banca1 ON  Scadenze.BanPresEffetti = Banca1.Banca)"
        " WHERE Scadenze.NumDist = %1 AND year(Scadenze.DataDist) = %2"
        " AND Scadenze.BanPresEffetti is not null"
        " ORDER BY Scadenze.NumDist,Scadenze.DataDist,Scadenze.DataScad,Scadenze.Tipo"
        ",Scadenze.GruppoScad,Scadenze.MastroScad,Scadenze.ContoScad"
        ",16,Scadenze.BancaCF,Scadenze.Anno,Scadenze.NumProg")
        .arg(numDist)
        .arg(anno);
}

// Two currencies, one account, two banks, one payment kind and six receivables; only receivables
// 1, 2 and 3 belong to batch 7 of the selected year with a presenting bank, so the other three
// check the WHERE clause.
void caricaDati(DbProva& p)
{
    const char* righe[] = {
        "INSERT INTO Monete (Moneta, Descrizione, NumDec, NumDecGest, Operatore, Cee) VALUES ('Euro', 'Euro', 2, 2, "
        "'/', 'S')",
        "INSERT INTO Monete (Moneta, Descrizione, NumDec, NumDecGest, Operatore, Cee) VALUES ('L.', 'Lire', 0, 0, '/', "
        "NULL)",
        "INSERT INTO PianoConti (Tipo, Gruppo, Mastro, Conto, Descrizione, RagSoc, CodFisc) "
        "VALUES (1, 10, 20, 1, 'ROSSI MARIO SRL', 'Rossi Mario S.r.l.', 'RSSMRA70A01F205X')",
        "INSERT INTO Banche (Banca, Descrizione, ABI, CAB) VALUES ('B01', 'Banca Uno', '03069', '01600')",
        "INSERT INTO Banche (Banca, Descrizione, ABI, CAB, SIA, CCorrente) VALUES ('P01', 'Banca Pres', '02008', "
        "'01000', 'A1B2C', '1234')",
        "INSERT INTO PagTipi (PagTipo, Descrizione, DescBreve, ProgrEffetti) VALUES ('RB', 'Ricevuta bancaria', "
        "'RiBa', 41)",
        "INSERT INTO Pagamenti (Pagamento, Descrizione, PagTipo) VALUES ('R30', 'RiBa 30 gg', 'RB')",
        // row 1: single, Euro; row 2: grouped, lira, earlier due date; row 3: account and bank missing
        "INSERT INTO Scadenze (Anno, NumProg, Tipo, GruppoScad, MastroScad, ContoScad, EntrataUscita, DataScad, "
        "ImportoScad, "
        "ImportoScadEuro, Moneta, Pagamento, PagTipo, BancaCF, RagRB, NumDist, DataDist, BanPresEffetti) VALUES "
        "(2024, 1, 1, 10, 20, 1, 'E', '2024-04-30', 100.5, 100.5, 'Euro', 'R30', 'RB', 'B01', NULL, 7, '2024-03-15', "
        "'P01')",
        "INSERT INTO Scadenze (Anno, NumProg, Tipo, GruppoScad, MastroScad, ContoScad, EntrataUscita, DataScad, "
        "ImportoScad, "
        "ImportoScadEuro, Moneta, Pagamento, PagTipo, BancaCF, RagRB, NumDist, DataDist, BanPresEffetti) VALUES "
        "(2024, 2, 1, 10, 20, 1, 'E', '2024-04-15', 193627, 100, 'L.', 'R30', 'RB', 'B01', 'S', 7, '2024-03-15', "
        "'P01')",
        "INSERT INTO Scadenze (Anno, NumProg, Tipo, GruppoScad, MastroScad, ContoScad, EntrataUscita, DataScad, "
        "ImportoScad, "
        "ImportoScadEuro, Moneta, BancaCF, NumDist, DataDist, BanPresEffetti) VALUES "
        "(2024, 3, 1, 10, 20, 99, 'E', '2024-04-30', 50, 50, 'Euro', 'ZZ', 7, '2024-03-20', 'P01')",
        // left out: other year, no presenting bank, other batch
        "INSERT INTO Scadenze (Anno, NumProg, Tipo, GruppoScad, MastroScad, ContoScad, DataScad, NumDist, DataDist, "
        "BanPresEffetti) "
        "VALUES (2023, 9, 1, 10, 20, 1, '2023-04-30', 7, '2023-03-15', 'P01')",
        "INSERT INTO Scadenze (Anno, NumProg, Tipo, GruppoScad, MastroScad, ContoScad, DataScad, NumDist, DataDist) "
        "VALUES (2024, 5, 1, 10, 20, 1, '2024-04-30', 7, '2024-03-15')",
        "INSERT INTO Scadenze (Anno, NumProg, Tipo, GruppoScad, MastroScad, ContoScad, DataScad, NumDist, DataDist, "
        "BanPresEffetti) "
        "VALUES (2024, 6, 1, 10, 20, 1, '2024-04-30', 8, '2024-03-15', 'P01')",
    };
    // Each statement goes through Esegui without option 64, like the program's own updates.
    for (const char* r : righe)
        p.db.Esegui(p.conn, QString::fromUtf8(r));
}

// Returns the number of the ErroreTelvar thrown by f, or 0 when nothing is thrown; any other
// exception passes through.
long numeroDi(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErroreTelvar& e) {
        return e.Numero();
    }
    return 0;
}

} // namespace

class TstDatabase : public QObject {
    Q_OBJECT
private slots:
    void selezioneDistinta_data() { righeMotori(); }
    void selezioneDistinta()
    {
        APRI_DB(p);
        caricaDati(p);
        Query q;
        // k names this selection in every call below, up to ChiudiQuery.
        const QString k = q.ApriQuery(p.db, p.conn, QString(), selezioneRiba(7, 2024));
        QVERIFY(!q.NessunaRiga(k));
        q.PrimaRiga(k);
        QList<int> ordine;
        // FineQuery turns true once RigaSuccessiva moves past the last row.
        while (!q.FineQuery(k)) {
            // Records the order the rows arrive in, checked against 2, 1, 3 after the walk.
            const int prog = q.Campo(k, QStringLiteral("Scadenze.NumProg")).toInt();
            ordine << prog;
            if (prog == 1) {
                // two columns called Descrizione in one row, and a third under an alias
                QCOMPARE(
                    q.Campo(k, QStringLiteral("PianoConti.Descrizione")).toString(), QStringLiteral("ROSSI MARIO SRL"));
                QCOMPARE(q.Campo(k, QStringLiteral("Banche.Descrizione")).toString(), QStringLiteral("Banca Uno"));
                QCOMPARE(q.Campo(k, QStringLiteral("DesBanPresEffetti")).toString(), QStringLiteral("Banca Pres"));
                QCOMPARE(q.Campo(k, QStringLiteral("RagRB")).toString(), QStringLiteral("N"));
                QCOMPARE(q.Campo(k, QStringLiteral("Banche.ABI")).toString(), QStringLiteral("03069"));
                QCOMPARE(q.Campo(k, QStringLiteral("BanPresABI")).toString(), QStringLiteral("02008"));
                QCOMPARE(q.Campo(k, QStringLiteral("BanPresCCorrente")).toString(), QStringLiteral("1234"));
                QCOMPARE(q.Campo(k, QStringLiteral("Scadenze.DataScad")).toDate(), QDate(2024, 4, 30));
                QCOMPARE(q.Campo(k, QStringLiteral("Scadenze.ImportoScad")).toDouble(), 100.5);
                QCOMPARE(q.Campo(k, QStringLiteral("Monete.NumDec")).toInt(), 2);
                QCOMPARE(q.Campo(k, QStringLiteral("Tipo")).toInt(), 1); // unqualified, unique in the row
                QCOMPARE(q.Campo(k, QStringLiteral("GruppoScad")).toInt(), 10);
                QCOMPARE(q.Campo(k, QStringLiteral("PagTipi.DescBreve")).toString(), QStringLiteral("RiBa"));
                QCOMPARE(q.Campo(k, QStringLiteral("Scadenze.PagTipo")).toString(), QStringLiteral("RB"));
                // The third argument is the value given back for a NULL column: DataProt is never
                // filled, so the six spaces come back.
                QCOMPARE(q.Campo(k, QStringLiteral("Scadenze.DataProt"), QStringLiteral("      ")).toString(),
                    QStringLiteral("      "));
            } else if (prog == 2) {
                QCOMPARE(q.Campo(k, QStringLiteral("RagRB")).toString(), QStringLiteral("S"));
                QCOMPARE(q.Campo(k, QStringLiteral("Monete.NumDec")).toInt(), 0);
                QCOMPARE(q.Campo(k, QStringLiteral("Scadenze.Moneta")).toString(), QStringLiteral("L."));
            } else if (prog == 3) {
                // left joins keep the receivable whose account and bank are missing
                QVERIFY(q.Campo(k, QStringLiteral("PianoConti.Descrizione")).isNull());
                // Account 99 and bank ZZ do not exist, so the joined columns are NULL, while the
                // presenting bank still resolves.
                QCOMPARE(q.Campo(k, QStringLiteral("PianoConti.Descrizione"), QString()).toString(), QString());
                QCOMPARE(q.Campo(k, QStringLiteral("Banche.ABI"), QStringLiteral("-")).toString(), QStringLiteral("-"));
                QCOMPARE(q.Campo(k, QStringLiteral("DesBanPresEffetti")).toString(), QStringLiteral("Banca Pres"));
                QCOMPARE(q.Campo(k, QStringLiteral("Scadenze.DataDist")).toDate(), QDate(2024, 3, 20));
            }
            q.RigaSuccessiva(k);
        }
        QCOMPARE(ordine, (QList<int> { 2, 1, 3 }));
        // A second walk (one per printed copy) starts again from the first row.
        q.PrimaRiga(k);
        // Receivable 2 is first again, so PrimaRiga rewound the walked key without reopening it.
        QCOMPARE(q.Campo(k, QStringLiteral("Scadenze.NumProg")).toInt(), 2);
        q.ChiudiQuery(k);

        // There is no batch 99: NessunaRiga and FineQuery are both true at once.
        const QString vuota = q.ApriQuery(p.db, p.conn, QString(), selezioneRiba(99, 2024));
        QVERIFY(q.NessunaRiga(vuota));
        QVERIFY(q.FineQuery(vuota));
    }

    void costruttiJet_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("atteso");
        const char* motori[] = { "sqlite", "postgres" };
        // atteso joins the R column of all rows with |. Nz and IIf on Cee give S for Euro and the
        // substitute for the lira, whose Cee is NULL; the Jet date literal reads month first and
        // counts the four receivables with that batch date, 5 and 6 included; the quoted text
        // shows keywords inside a literal are left alone; IIf in ORDER BY puts 2 (RagRB S) before
        // 1 and 3 (NULL read as N).
        struct {
            const char* nome;
            const char* sql;
            const char* atteso;
        } casi[] = {
            { "iif is null", "SELECT IIf(Cee Is Null,'x',Cee) AS R FROM Monete ORDER BY Moneta", "S|x" },
            { "iif nested",
                "SELECT IIf(NumDec > 1, IIf(NumDec > 5,'molti','due'), 'pochi') AS R FROM Monete ORDER BY Moneta",
                "due|pochi" },
            { "concatenation", "SELECT Moneta & '-' & Descrizione AS R FROM Monete ORDER BY 1", "Euro-Euro|L.-Lire" },
            { "nz", "SELECT Nz(Cee,'?') AS R FROM Monete ORDER BY Moneta", "S|?" },
            { "year month", "SELECT year(DataDist) AS A, month(Scadenze.DataScad) AS R FROM Scadenze WHERE NumProg = 1",
                "4" },
            { "jet date literal", "SELECT count(*) AS R FROM Scadenze WHERE DataDist = #03/15/2024#", "4" },
            { "true false", "SELECT IIf(True, 'si', 'no') AS R FROM Monete WHERE Moneta = 'Euro'", "si" },
            { "quote in literal", "SELECT 'l''IIf(a,b,c) & year(x)' AS R FROM Monete WHERE Moneta = 'Euro'",
                "l'IIf(a,b,c) & year(x)" },
            { "iif in order by",
                "SELECT NumProg AS R FROM Scadenze WHERE NumDist = 7 AND BanPresEffetti is not null "
                "AND year(Scadenze.DataDist) = 2024 ORDER BY IIf(Scadenze.RagRB Is Null,'N',Scadenze.RagRB) DESC, "
                "NumProg",
                "2|1|3" },
        };
        for (const char* m : motori)
            for (const auto& c : casi)
                QTest::addRow("%s %s", m, c.nome)
                    << QString::fromLatin1(m) << QString::fromUtf8(c.sql) << QString::fromUtf8(c.atteso);
    }
    void costruttiJet()
    {
        APRI_DB(p);
        QFETCH(QString, sql);
        QFETCH(QString, atteso);
        caricaDati(p);
        Query q;
        const QString k = q.ApriQuery(p.db, p.conn, QString(), sql);
        QStringList valori;
        // Reads column R of every row; a NULL becomes <null>, so a missing substitution shows in
        // the joined text.
        for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k))
            valori << q.Campo(k, QStringLiteral("R"), QStringLiteral("<null>")).toString();
        QCOMPARE(valori.join(u'|'), atteso);
    }

    // A date compared with a date literal compares days, whatever time part the column holds:
    // a date, the same day at midnight, at 10:30, NULL, the day before late, the day after.
    void confrontiDate_data()
    {
        // Expected ids follow from the six rows: 1 to 3 fall on the compared day whatever their
        // time, 4 is NULL and never matches, 5 is late on the day before and 6 the day after; so
        // <= gives 1,2,3,5 and <> gives 5,6.
        QTest::addColumn<QString>("motore");
        QTest::addColumn<QString>("condizione");
        QTest::addColumn<QString>("attesi");
        struct {
            const char* nome;
            const char* condizione;
            const char* attesi;
        } casi[] = {
            { "<=", "D <= #03/01/2026#", "1,2,3,5" },
            { "<", "D < #03/01/2026#", "5" },
            { ">=", "D >= #03/01/2026#", "1,2,3,6" },
            { ">", "D > #03/01/2026#", "6" },
            { "=", "D = #03/01/2026#", "1,2,3" },
            { "<>", "D <> #03/01/2026#", "5,6" },
            { "between", "D Between #02/28/2026# And #03/01/2026#", "1,2,3,5" },
            { "year", "year(D) = 2026", "1,2,3,5,6" },
            { "value <=", "D <= @", "1,2,3,5" },
            { "value =", "DateProva.D = @", "1,2,3" },
            { "value >", "D > @", "6" },
        };
        for (const char* m : { "sqlite", "postgres" })
            for (const auto& c : casi)
                QTest::addRow("%s %s", m, c.nome)
                    << QString::fromLatin1(m) << QString::fromLatin1(c.condizione) << QString::fromLatin1(c.attesi);
    }
    void confrontiDate()
    {
        APRI_DB(p);
        QFETCH(QString, condizione);
        QFETCH(QString, attesi);
        // Postgres gets a TIMESTAMP column, SQLite a text one; with option 64 the layer does not
        // rewrite these statements.
        const bool pg = !p.schemaPg.isEmpty();
        p.db.Esegui(
            p.conn, QStringLiteral("CREATE TABLE DateProva (Id INTEGER, D %1)").arg(pg ? "TIMESTAMP" : "TEXT"), 64);
        const char* valori[] = { "'2026-03-01'", "'2026-03-01 00:00:00'", "'2026-03-01 10:30:00'", "NULL",
            "'2026-02-28 23:59:59'", "'2026-03-02'" };
        // Ids 1 to 6 follow the order of valori, so row 4 is the NULL.
        for (int i = 0; i < 6; ++i)
            p.db.Esegui(
                p.conn, QStringLiteral("INSERT INTO DateProva (Id, D) VALUES (%1, %2)").arg(i + 1).arg(valori[i]), 64);
        // "@": the literal the program writes for a date value of its own.
        condizione.replace(u'@', Gen::ValoreSql(QDate(2026, 3, 1), TipoValore::Data, p.db.Dialetto(p.conn)));
        // The condition now holds the literal Gen::ValoreSql writes for the date in this
        // connection's dialect, so each engine checks the program's own form.
        Query q;
        const QString k = q.ApriQuery(
            p.db, p.conn, {}, QStringLiteral("SELECT Id FROM DateProva WHERE ") + condizione + " ORDER BY Id");
        QStringList trovati;
        for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k))
            trovati << q.Campo(k, QStringLiteral("Id")).toString();
        QCOMPARE(trovati.join(u','), attesi);
    }

    void transazioni_data() { righeMotori(); }
    void transazioni()
    {
        APRI_DB(p);
        caricaDati(p);
        const QString aggiorna = QStringLiteral("Update PagTipi set ProgrEffetti = 42 where PagTipo = 'RB'");
        auto progr = [&] {
            Query q;
            // A new Query per call, read without PrimaRiga, gives the current counter of the RB
            // payment kind.
            const QString k = q.ApriQuery(p.db, p.conn, QString(), QStringLiteral("SELECT * FROM PagTipi"));
            return q.Campo(k, QStringLiteral("ProgrEffetti")).toInt();
        };
        try {
            // The first update succeeds on one row; the second names an unknown column and throws
            // before Conferma, so the unit leaves scope unconfirmed.
            Transazione t(p.db, p.conn);
            QCOMPARE(p.db.Esegui(p.conn, aggiorna), 1);
            p.db.Esegui(p.conn, QStringLiteral("Update Scadenze set NumEffetto = 1 where Inesistente = 1"));
            t.Conferma();
            QFAIL("the update of an unknown column must fail");
        } catch (const ErroreTelvar& e) {
            // The error text must also name the offending column.
            QCOMPARE(e.Numero(), ErrDb::IstruzioneFallita);
            QVERIFY2(e.Descrizione().contains(QLatin1String("Inesistente")), qPrintable(e.Descrizione()));
        }
        QCOMPARE(progr(), 41); // the whole unit was rolled back
        {
            Transazione t(p.db, p.conn);
            p.db.Esegui(p.conn, aggiorna);
            t.Conferma();
        }
        QCOMPARE(progr(), 42);
        // Batch 7 holds five receivables across both years (1, 2, 3, 5 and the earlier year's 9),
        // so five rows change.
        QCOMPARE(p.db.Esegui(p.conn, QStringLiteral("Update Scadenze set NumEffetto = 5 where NumDist = 7")), 5);
        QCOMPARE(p.db.LeggiProprieta(p.conn + QStringLiteral(":DbTipoSql")).toBool(), false);

        // Option 64 sends the text as it is: the Jet year() is unknown to the engine.
        const QString jet = QStringLiteral("Update Scadenze set NumEffetto = 9 where year(DataDist) = 2024");
        QCOMPARE(numeroDi([&] { p.db.Esegui(p.conn, jet, 64); }), ErrDb::IstruzioneFallita);
        // Without option 64 the same text is rewritten for the engine and updates the five
        // receivables of the later year: 1, 2, 3, 5 and 6.
        QCOMPARE(p.db.Esegui(p.conn, jet), 5);
    }

    // Units of work that update while a selection is still being read stay apart from it.
    // SQLite: a writing unit of work (the export's numbering) runs with a larger cache, and the
    // connection has its own size back once the unit ends, confirmed or rolled back.
    void cacheDellaTransazione_data()
    {
        QTest::addColumn<bool>("conferma");
        QTest::newRow("confermata") << true;
        QTest::newRow("annullata") << false;
    }
    void cacheDellaTransazione()
    {
        QFETCH(bool, conferma);
        // SQLite only, opened here directly rather than once per engine.
        DbProva p;
        QString motivo;
        QVERIFY(p.apri(QStringLiteral("sqlite"), motivo));
        Database& db = p.db;
        const QString& conn = p.conn;
        auto cache = [&] {
            QSqlQuery q(db.Connessione(conn));
            return q.exec(QStringLiteral("PRAGMA cache_size")) && q.next() ? q.value(0).toLongLong() : 0LL;
        };
        const qlonglong fuori = cache();
        QVERIFY(fuori != 0);
        {
            Transazione t(db, conn, 1000);
            QVERIFY2(cache() < fuori, qPrintable(QString::number(cache())));
            db.Esegui(conn, QStringLiteral("Update PagTipi set ProgrEffetti = 1"));
            if (conferma)
                t.Conferma();
            else
                t.Annulla();
        }
        // Restored whether the unit was confirmed or rolled back, as the two rows check.
        QCOMPARE(cache(), fuori);
        // A unit that only reads leaves the cache alone.
        {
            Transazione t(db, conn);
            QCOMPARE(cache(), fuori);
            t.Conferma();
        }
        QCOMPARE(cache(), fuori);
    }

    void aggiornaDuranteLaLettura_data() { righeMotori(); }
    void aggiornaDuranteLaLettura()
    {
        APRI_DB(p);
        caricaDati(p);
        Query q;
        const QString k = q.ApriQuery(p.db, p.conn, QString(), selezioneRiba(7, 2024));
        int numero = 41;
        QList<int> letti;
        // For each row read, one unit bumps the payment kind's counter and stamps the receivable
        // with it, all while the cursor is still open.
        for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
            const int prog = q.Campo(k, QStringLiteral("Scadenze.NumProg")).toInt();
            letti << prog;
            Transazione t(p.db, p.conn);
            p.db.Esegui(
                p.conn, QStringLiteral("Update PagTipi set ProgrEffetti = %1 where PagTipo = 'RB'").arg(++numero));
            p.db.Esegui(p.conn,
                QStringLiteral(
                    "Update Scadenze set NumEffetto = %1,DataEffetto = '2024-03-31' where Anno = 2024 and NumProg = %2")
                    .arg(numero)
                    .arg(prog));
            t.Conferma();
        }
        // The updates did not disturb the cursor: all three rows, in the usual order.
        QCOMPARE(letti, (QList<int> { 2, 1, 3 }));
        Query v;
        const QString kv = v.ApriQuery(p.db, p.conn, QString(),
            QStringLiteral("SELECT NumProg, NumEffetto, DataEffetto FROM Scadenze WHERE NumEffetto Is Not Null ORDER "
                           "BY NumEffetto"));
        QStringList numerati;
        for (; !v.FineQuery(kv); v.RigaSuccessiva(kv))
            numerati << QStringLiteral("%1:%2:%3")
                            .arg(v.Campo(kv, QStringLiteral("NumProg")).toInt())
                            .arg(v.Campo(kv, QStringLiteral("NumEffetto")).toInt())
                            .arg(v.Campo(kv, QStringLiteral("DataEffetto")).toDate().toString(Qt::ISODate));
        // Numbers follow the read order: the counter started at 41, so 2 gets 42, 1 gets 43 and 3
        // gets 44, each with the stamped day.
        QCOMPARE(numerati.join(u' '), QStringLiteral("2:42:2024-03-31 1:43:2024-03-31 3:44:2024-03-31"));
    }

    void erroriDiLettura_data() { righeMotori(); }
    void erroriDiLettura()
    {
        APRI_DB(p);
        caricaDati(p);
        Query q;
        const QString k
            = q.ApriQuery(p.db, p.conn, QString(), QStringLiteral("SELECT Moneta FROM Monete WHERE Moneta = 'Euro'"));
        // The selection holds only Moneta, so NumDec is not found.
        QCOMPARE(numeroDi([&] { q.Campo(k, QStringLiteral("NumDec")); }), ErrDb::CampoNonTrovato);
        q.RigaSuccessiva(k);
        QVERIFY(q.FineQuery(k));
        // Past the single row there is no current record, whether reading a field or moving on.
        QCOMPARE(numeroDi([&] { q.Campo(k, QStringLiteral("Moneta")); }), ErrDb::RecordNonCorrente);
        QCOMPARE(numeroDi([&] { q.RigaSuccessiva(k); }), ErrDb::RecordNonCorrente);
        // A missing table fails when the query is opened, not at the first read.
        QCOMPARE(numeroDi([&] { q.ApriQuery(p.db, p.conn, QString(), QStringLiteral("SELECT * FROM Nessuna")); }),
            ErrDb::IstruzioneFallita);
        q.ChiudiQuery(k);
        // After ChiudiQuery the key no longer names a query.
        QCOMPARE(numeroDi([&] { q.FineQuery(k); }), ErrDb::OggettoNonValido);
    }

    void fileNonDatabase_data()
    {
        // Text, an empty file and a file with only the SQLite header all fail as not a database; a
        // path never written fails as not found. In every case the error text names the file.
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<bool>("crea");
        QTest::addColumn<long>("numero");
        QTest::newRow("text file") << QByteArray("Nome;Importo\r\nRossi;100\r\n") << true << ErrDb::NonUnDatabase;
        QTest::newRow("empty file") << QByteArray() << true << ErrDb::NonUnDatabase;
        QTest::newRow("damaged database")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(200, 'x') << true << ErrDb::NonUnDatabase;
        QTest::newRow("missing file") << QByteArray() << false << ErrDb::FileNonTrovato;
    }
    void fileNonDatabase()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(bool, crea);
        QFETCH(long, numero);
        TempDir dir;
        // When crea is false the path is never written, so the file does not exist.
        const QString nome
            = crea ? dir.scrivi(QStringLiteral("azienda.mdb"), contenuto) : dir.path(QStringLiteral("nessuno.db"));
        Database db;
        try {
            db.ApriDatabase(nome, 0, false, false);
            QFAIL("the open must fail");
        } catch (const ErroreTelvar& e) {
            QCOMPARE(e.Numero(), numero);
            QVERIFY2(e.Descrizione().contains(nome), qPrintable(e.Descrizione()));
        }
    }

    void odbcIrraggiungibile_data()
    {
        QTest::addColumn<QString>("modifica");
        QTest::addColumn<long>("numero");
        QTest::newRow("unknown user") << QStringLiteral("UID=nessuno_xyz;PWD=segreto99") << ErrDb::UtenteNonValido;
        QTest::newRow("closed port") << QStringLiteral("PORT=1;PWD=segreto99") << ErrDb::ConnessioneOdbc;
    }
    void odbcIrraggiungibile()
    {
        QFETCH(QString, modifica);
        QFETCH(long, numero);
        // Runs only when DbProva gives a PostgreSQL ODBC string.
        if (DbProva::odbcPg().isEmpty())
            QSKIP("TELVAR_PG_ODBC non impostata: nessun PostgreSQL per questa prova");
        // Replace the attributes named in modifica.
        QStringList parti = DbProva::odbcPg().split(u';', Qt::SkipEmptyParts);
        // Each key=value in modifica drops any part with the same key, compared without case, and
        // is appended; "PORT=1;PWD=…" drops PORT and PWD and adds the two new ones.
        for (const QString& m : modifica.split(u';')) {
            const QString chiave = m.section(u'=', 0, 0) + u'=';
            parti.removeIf([&](const QString& s) { return s.startsWith(chiave, Qt::CaseInsensitive); });
            parti << m;
        }
        Database db;
        try {
            db.ApriDatabase(parti.join(u';'), 0, false, false);
            QFAIL("the open must fail");
        } catch (const ErroreTelvar& e) {
            QCOMPARE(e.Numero(), numero);
            // The password sent must not appear in the error text.
            QVERIFY2(!e.Descrizione().contains(QLatin1String("segreto99")), qPrintable(e.Descrizione()));
        }
    }

    void nomiOdbc_data()
    {
        // A string after "odbc;", a .DSN file and a bare name count as ODBC; paths to a database
        // file, a path whose only dot is in a folder name, and "ODBC:" without a semicolon do not.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("odbc");
        QTest::newRow("connect string") << QStringLiteral("odbc;DRIVER={PostgreSQL Unicode};SERVER=db.ditta.it")
                                        << true;
        QTest::newRow("file dsn") << QStringLiteral("/srv/telvar/Azienda.DSN") << true;
        QTest::newRow("data source") << QStringLiteral("AziendaSql") << true;
        QTest::newRow("sqlite file") << QStringLiteral("/srv/telvar/azienda.db") << false;
        QTest::newRow("jet file") << QStringLiteral("C:\\Telvar\\Dati\\AZIENDA.MDB") << false;
        QTest::newRow("dotted folder, no extension") << QStringLiteral("/srv/telvar.2024/azienda") << false;
        QTest::newRow("odbc without semicolon") << QStringLiteral("ODBC:dati.db") << false;
    }
    void nomiOdbc()
    {
        QFETCH(QString, nome);
        QFETCH(bool, odbc);
        QCOMPARE(ENomeOdbc(nome), odbc);
    }
};

// Runs under a QCoreApplication, as no test here needs a GUI.
QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
