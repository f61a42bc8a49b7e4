/*
 * ScadenzaProva holds one receivable's column values, defaulting to customer 35 in batch 7 of
 * 2026; FixtureRiBa writes rows through the DbProva's connection. base() comes first: it adds the
 * creditor record, the presenting bank PRES and the customer bank CLI1, the RB payment type and
 * RB30 term, the EUR and L. currencies, and customers 35 and 36. scadenza() then adds receivables,
 * sdd() the SEPA creditor id and mandates, and valore() reads one value back. Every value goes
 * through Gen::ValoreSql for the connection's dialect.
 */
#pragma once
// A small company database for the bank file tests: creditor parameters, two banks, one
// payment type, currencies, customers and the receivables of batch 7 of 2026.
#include "DbProva.h"
#include "Gen.h"
#include "Query.h"

#include <QVariant>

struct ScadenzaProva {
    int numProg = 1;
    // 35 and 36 are the customers base() creates.
    int conto = 35;
    QString dataScad = QStringLiteral("2026-03-31");
    double importo = 100;
    QString ragRB = QStringLiteral("N");
    // A null QVariant in numProt or cig writes NULL in that column; cig is null by default.
    QVariant numProt = 12;
    QString numDoc = QStringLiteral("12");
    QString bancaCF = QStringLiteral("CLI1");
    int numDist = 7;
    QString dataDist = QStringLiteral("2026-03-01");
    QString moneta = QStringLiteral("EUR");
    QString entrataUscita = QStringLiteral("E");
    QVariant cig;
};

class FixtureRiBa {
public:
    explicit FixtureRiBa(DbProva& p)
        : m_p(p)
    {
    }

    QString v(const QVariant& x, int tipo) const { return Gen::ValoreSql(x, tipo, m_p.db.Dialetto(m_p.conn)); }
    QString t(const QVariant& x) const { return v(x, TipoValore::Testo); }

    void esegui(const QString& sql) { m_p.db.Esegui(m_p.conn, sql, 64); }

    // progrEffetti sets the RB type's ProgrEffetti counter and azzConta the PRES bank's
    // AzzContaEff flag; all other values are fixed.
    void base(int progrEffetti = 41, const QString& azzConta = QStringLiteral("N"))
    {
        esegui(QStringLiteral("INSERT INTO TabRiba (RagSocDitta,ViaDitta,CapLocalDitta,ProvDitta,RifMitt,FirmaMitt,"
                              "CFiscPIva,NomeRiba) VALUES ('Telvar Demo Spa','Via Garibaldi 3','20100 Milano','MI',"
                              "'DISTINTA','Telvar Demo','12345678903','D')"));
        esegui(QStringLiteral("INSERT INTO Banche (Banca,Descrizione,Indirizzo,Localita,ABI,CAB,SIA,CCorrente,"
                              "CodContrIban,CIN,AzzContaEff) VALUES ('PRES','Banca Presentatrice','Via Po 1','Torino',"
                              "'03069','01000','A1B2C','1234','IT 04','Y',")
            + t(azzConta) + QStringLiteral(")"));
        esegui(QStringLiteral("INSERT INTO Banche (Banca,Descrizione,Indirizzo,Localita,ABI,CAB,SIA) VALUES "
                              "('CLI1','Banca del Cliente','Via Roma 2','Padova','05428','11101','')"));
        esegui(QStringLiteral("INSERT INTO PagTipi (PagTipo,Descrizione,DescBreve,ProgrEffetti) VALUES "
                              "('RB','Ricevuta bancaria','RiBa',")
            + v(progrEffetti, TipoValore::Lungo) + QStringLiteral(")"));
        esegui(
            QStringLiteral("INSERT INTO Pagamenti (Pagamento,Descrizione,PagTipo) VALUES ('RB30','RiBa 30 gg','RB')"));
        esegui(QStringLiteral("INSERT INTO Monete (Moneta,Descrizione,NumDec,NumDecGest) VALUES ('EUR','Euro',2,2)"));
        esegui(QStringLiteral("INSERT INTO Monete (Moneta,Descrizione,NumDec,NumDecGest) VALUES ('L.','Lire',0,0)"));
        cliente(35, QStringLiteral("Rossi Mario S.r.l."), QStringLiteral("01234567897"));
        // Customer 36's name contains letters outside ASCII.
        cliente(36, QStringLiteral("Kőrös Trading"), QStringLiteral("09876543217"));
    }

    // Every customer sits under type 1, group 1, ledger 2 with the same address, and RagSoc2
    // repeats the name; both customers of base() get the default IBAN.
    void cliente(int conto, const QString& ragSoc, const QString& partIva,
        const QString& iban = QStringLiteral("IT60X0542811101000000123456"))
    {
        esegui(QStringLiteral("INSERT INTO PianoConti (Tipo,Gruppo,Mastro,Conto,Descrizione,RagSoc,RagSoc2,Indirizzo,"
                              "CAP,Localita,Pr,PartIva,CodFisc,Iban) VALUES (1,1,2,")
            + v(conto, TipoValore::Lungo) + QLatin1Char(',') + t(ragSoc) + QLatin1Char(',') + t(ragSoc)
            + QStringLiteral(",'','Via Roma 1','35100','Padova','PD',") + t(partIva) + QStringLiteral(",'',") + t(iban)
            + QStringLiteral(")"));
    }

    void scadenza(const ScadenzaProva& s)
    {
        // ImportoScad and ImportoScadEuro both get importo unconverted, whatever moneta is; the
        // protocol date, the document date and NumReg 77 are fixed, the year is 2026 and the
        // presenting bank is PRES.
        esegui(QStringLiteral("INSERT INTO Scadenze (Anno,NumProg,Tipo,GruppoScad,MastroScad,ContoScad,EntrataUscita,"
                              "DataScad,ImportoScad,ImportoScadEuro,Moneta,Pagamento,PagTipo,BancaCF,RagRB,NumProt,"
                              "DataProt,NumReg,NumDoc,DataDoc,NumDist,DataDist,BanPresEffetti,CIG) VALUES (2026,")
            + v(s.numProg, TipoValore::Lungo) + QStringLiteral(",1,1,2,") + v(s.conto, TipoValore::Lungo)
            + QLatin1Char(',') + t(s.entrataUscita) + QLatin1Char(',')
            + v(QDate::fromString(s.dataScad, Qt::ISODate), TipoValore::Data) + QLatin1Char(',')
            + v(s.importo, TipoValore::Doppio) + QLatin1Char(',') + v(s.importo, TipoValore::Doppio) + QLatin1Char(',')
            + t(s.moneta) + QStringLiteral(",'RB30','RB',") + t(s.bancaCF) + QLatin1Char(',') + t(s.ragRB)
            + QLatin1Char(',') + (s.numProt.isNull() ? QStringLiteral("NULL") : v(s.numProt, TipoValore::Lungo))
            + QLatin1Char(',') + v(QDate(2026, 1, 15), TipoValore::Data) + QStringLiteral(",77,") + t(s.numDoc)
            + QLatin1Char(',') + v(QDate(2026, 1, 14), TipoValore::Data) + QLatin1Char(',')
            + v(s.numDist, TipoValore::Lungo) + QLatin1Char(',')
            + v(QDate::fromString(s.dataDist, Qt::ISODate), TipoValore::Data) + QStringLiteral(",'PRES',")
            + (s.cig.isNull() ? QStringLiteral("NULL") : t(s.cig)) + QStringLiteral(")"));
    }

    // SEPA Direct Debit: the creditor identifier and a mandate for each customer of base().
    void sdd(const QString& idCreditore = QStringLiteral("IT04ZZZ12345678903"))
    {
        // Updates every TabRiba row; base() inserts one.
        esegui(QStringLiteral("UPDATE TabRiba SET IdCredSepa = ") + t(idCreditore));
        // Customer 35 gets a recurring sequence (RCUR) and customer 36 a first one (FRST), both
        // with no IBAN and no end date.
        mandato(35, QStringLiteral("MND-35"), QDate(2024, 5, 6), QStringLiteral("RCUR"));
        mandato(36, QStringLiteral("MND-36"), QDate(2025, 11, 20), QStringLiteral("FRST"));
    }

    void mandato(int conto, const QString& id, const QDate& firma, const QString& seq, const QString& iban = {},
        const QDate& fine = {})
    {
        // An empty iban or an invalid fine date is written as NULL.
        esegui(
            QStringLiteral("INSERT INTO Mandati (IdMandato,Tipo,Gruppo,Mastro,Conto,DataFirma,TipoSeq,Iban,DataFine) "
                           "VALUES (")
            + t(id) + QStringLiteral(",1,1,2,") + v(conto, TipoValore::Lungo) + QLatin1Char(',')
            + v(firma, TipoValore::Data) + QLatin1Char(',') + t(seq) + QLatin1Char(',')
            + (iban.isEmpty() ? QStringLiteral("NULL") : t(iban)) + QLatin1Char(',')
            + (fine.isValid() ? v(fine, TipoValore::Data) : QStringLiteral("NULL")) + QLatin1Char(')'));
    }

    // A single value of the database (first column of the first row).
    QVariant valore(const QString& sql)
    {
        // The query must name its column v: valore("SELECT COUNT(*) AS v FROM Scadenze") gives the
        // count. With no rows the result is an invalid QVariant, and only the first row is read.
        Query q;
        const QString k = q.ApriQuery(m_p.db, m_p.conn, {}, sql);
        QVariant r;
        if (!q.NessunaRiga(k)) {
            q.PrimaRiga(k);
            r = q.Campo(k, QStringLiteral("v"));
        }
        // Closed whether or not a row was found.
        q.ChiudiQuery(k);
        return r;
    }

private:
    DbProva& m_p;
};
