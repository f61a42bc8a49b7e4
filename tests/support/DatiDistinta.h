/*
 * BollaProva holds one bill's column values with defaults, and DatiDistinta writes rows through
 * one Database connection. base() adds the currencies, the RB payment type and R30 term, the
 * presenting bank with its ledger account, the customer's bank and customers 1 and 2; bolla() then
 * adds one Scadenze row per call. Values become SQL literals through Gen::ValoreSql in the
 * connection's dialect, so the same calls serve each engine, and bolla() numbers rows itself, so a
 * test sets only the fields it varies.
 */
#pragma once
// Small company databases for the bills list tests: banks, customers and bills.
#include "Database.h"
#include "Gen.h"

#include <QDate>
#include <QString>

struct BollaProva {
    int numDist = 1;
    QString dataDist = QStringLiteral("2024-03-15");
    QString banPres = QStringLiteral("BP1");
    int conto = 1; // customer 1..n of group 10, ledger 20
    QString dataScad = QStringLiteral("2024-04-30");
    double importo = 100;
    QString ragRB = QStringLiteral("N");
    QString numDoc = QStringLiteral("1");
    // An empty prefisso, bancaCF, cup or cig is written by bolla() as NULL, not as empty text.
    QString prefisso;
    QString dataDoc = QStringLiteral("2024-03-01");
    QString moneta = QStringLiteral("Euro");
    QString bancaCF = QStringLiteral("B1");
    QString entrataUscita = QStringLiteral("E");
    int tipo = 1;
    long numEffetto = 0;
    QString cup, cig;
};

class DatiDistinta {
public:
    DatiDistinta(Database& db, QString conn)
        : m_db(db)
        , m_conn(std::move(conn))
    {
    }

    // Renders v as a literal for the dialect of m_conn; the callers below pass 8 with strings and
    // 7 with QDate values.
    QString lit(const QVariant& v, int tipo) const { return Gen::ValoreSql(v, tipo, m_db.Dialetto(m_conn)); }

    void base()
    {
        esegui(QStringLiteral("INSERT INTO Monete (Moneta, Descrizione, NumDec, NumDecGest, Operatore, Cee) VALUES "
                              "('Euro', 'Euro', 2, 2, '/', 'S')"));
        esegui(QStringLiteral("INSERT INTO Monete (Moneta, Descrizione, NumDec, NumDecGest, Operatore, Cee) VALUES "
                              "('L.', 'Lire', 0, 0, '/', 'S')"));
        esegui(QStringLiteral("INSERT INTO PagTipi (PagTipo, Descrizione, DescBreve, ProgrEffetti) VALUES "
                              "('RB', 'Ricevuta bancaria', 'RIBA', 0)"));
        esegui(
            QStringLiteral("INSERT INTO Pagamenti (Pagamento, Descrizione, PagTipo) VALUES ('R30', 'RiBa 30', 'RB')"));
        esegui(QStringLiteral(
            "INSERT INTO Banche (Banca, Descrizione, Indirizzo, Localita, ABI, CAB, CCorrente, Gruppo, Mastro, Conto) "
            "VALUES ('BP1', 'Banca Presentatrice', 'Via Roma 1', 'Milano', '03069', '09606', '1234', 18, 10, 1)"));
        esegui(QStringLiteral("INSERT INTO PianoConti (Tipo, Gruppo, Mastro, Conto, Descrizione) VALUES "
                              "(0, 18, 10, 1, 'C/C Banca Presentatrice')"));
        esegui(QStringLiteral("INSERT INTO Banche (Banca, Descrizione, Indirizzo, Localita, ABI, CAB) VALUES "
                              "('B1', 'Banca Cliente', 'Corso Italia 5', 'Torino', '5428', '11101')"));
        // Customer 1 has VAT and tax codes; customer 2 gets empty strings for them and for the
        // IBAN.
        cliente(1, QStringLiteral("Alfa Srl"), QStringLiteral("01234567890"), QStringLiteral("RSSMRA80A01H501U"), {});
        cliente(2, QStringLiteral("Beta Spa"), {}, {}, {});
    }

    // Every customer goes under group 10, ledger 20 with the same address; tipo defaults to 1, the
    // type bolla() writes by default.
    void cliente(
        int conto, const QString& nome, const QString& piva, const QString& cf, const QString& iban, int tipo = 1)
    {
        esegui(QStringLiteral("INSERT INTO PianoConti (Tipo, Gruppo, Mastro, Conto, Descrizione, Indirizzo, CAP, "
                              "Localita, Pr, PartIva, CodFisc, Iban) VALUES (")
            + QString::number(tipo) + QStringLiteral(", 10, 20, ") + QString::number(conto) + QLatin1Char(',')
            + lit(nome, 8) + QStringLiteral(", 'Via Verdi 3', '20100', 'Milano', 'MI', ") + lit(piva, 8)
            + QLatin1Char(',') + lit(cf, 8) + QLatin1Char(',') + lit(iban, 8) + QLatin1Char(')'));
    }

    void bolla(const BollaProva& b)
    {
        // m_prog gives NumProg 1, 2, 3… in call order within year 2024 and is never reset, so each
        // row gets a distinct NumProg without the test choosing one.
        ++m_prog;
        auto testoONull = [this](const QString& t) { return t.isEmpty() ? QStringLiteral("NULL") : lit(t, 8); };
        // ImportoScadEuro equals importo for every currency but "L.", which is divided by 1936.27:
        // importo 193627 gives 100.00. Both amounts are written with two decimals. Payment R30 and
        // type RB are fixed and name the rows base() inserts. The dates are parsed from ISO text.
        esegui(QStringLiteral("INSERT INTO Scadenze (Anno, NumProg, Tipo, GruppoScad, MastroScad, ContoScad, "
                              "EntrataUscita, DataScad, ImportoScad, ImportoScadEuro, Moneta, Pagamento, PagTipo, "
                              "BancaCF, RagRB, Prefisso, NumDoc, DataDoc, NumDist, DataDist, BanPresEffetti, "
                              "NumEffetto, CUP, CIG) VALUES (2024, ")
            + QString::number(m_prog) + QLatin1Char(',') + QString::number(b.tipo) + QStringLiteral(", 10, 20, ")
            + QString::number(b.conto) + QLatin1Char(',') + lit(b.entrataUscita, 8) + QLatin1Char(',')
            + lit(QDate::fromString(b.dataScad, Qt::ISODate), 7) + QLatin1Char(',') + QString::number(b.importo, 'f', 2)
            + QLatin1Char(',')
            + QString::number(b.moneta == QLatin1String("L.") ? b.importo / 1936.27 : b.importo, 'f', 2)
            + QLatin1Char(',') + lit(b.moneta, 8) + QStringLiteral(", 'R30', 'RB', ") + testoONull(b.bancaCF)
            + QLatin1Char(',') + lit(b.ragRB, 8) + QLatin1Char(',') + testoONull(b.prefisso) + QLatin1Char(',')
            + lit(b.numDoc, 8) + QLatin1Char(',') + lit(QDate::fromString(b.dataDoc, Qt::ISODate), 7) + QLatin1Char(',')
            + QString::number(b.numDist) + QLatin1Char(',') + lit(QDate::fromString(b.dataDist, Qt::ISODate), 7)
            + QLatin1Char(',') + lit(b.banPres, 8) + QLatin1Char(',') + QString::number(b.numEffetto) + QLatin1Char(',')
            + testoONull(b.cup) + QLatin1Char(',') + testoONull(b.cig) + QLatin1Char(')'));
    }

    void esegui(const QString& sql) { m_db.Esegui(m_conn, sql, 64); }

private:
    // Held by reference: the Database must outlive this object.
    Database& m_db;
    QString m_conn;
    int m_prog = 0;
};
