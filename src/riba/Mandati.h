#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class Database;

// A customer's SEPA Direct Debit mandate (table Mandati).
struct Mandato {
    QString id; // IdMandato
    QDate firma; // DataFirma, date of signature
    QString sequenza; // TipoSeq: FRST, RCUR, OOFF or FNAL
    QString iban; // debtor IBAN of the mandate as stored; empty = the customer's IBAN
    QDate fine; // DataFine, last day of validity; null = open
    bool b2b = false; // Schema B2B; empty or CORE = the core scheme
};

// A debtor as the chart of accounts holds it, whole: the fixed-width records cut names and
// addresses to their field lengths, the SDD file takes them up to its own element lengths.
struct Debitore {
    QString ragSoc, ragSoc2, indirizzo, cap, localita, pr;
    QString nazione; // ISO 3166 alpha-2, upper case; empty = Italy
    QString iban; // as stored
};

// The creditor of the SDD file (TabRiba).
struct CreditoreSdd {
    QString id; // IdCredSepa, blanks removed, upper case
    QString ragSoc, via, cap, localita, pr;
    QString nazione; // empty = Italy
};

// The mandates of the company, read once per run and looked up by customer account, with what
// the run needs beside them: the debtors' records and the mandates already collected.
class Mandati {
public:
    // Reads table Mandati, the records of the customers holding a mandate and the receivables
    // numbered in batches other than numDist of year annoDist; throws ErroreTelvar when the
    // mandates cannot be read (e.g. a database without the table). Columns added later (Schema,
    // Nazione) read as empty on a database without them.
    static Mandati Leggi(Database& db, const QString& conn, long numDist = 0, int annoDist = 0);
    // The company's SEPA creditor identifier (TabRiba.IdCredSepa, first row); empty when the
    // table has no row, the value is null or the column does not exist.
    static QString IdCreditore(Database& db, const QString& conn);
    // The creditor's identifier, name and address (TabRiba, first row). Without CapDitta and
    // LocalitaDitta, CAP and town are taken from CapLocalDitta ("20100 Milano").
    static CreditoreSdd Creditore(Database& db, const QString& conn);

    void Aggiungi(int tipo, qint64 gruppo, qint64 mastro, qint64 conto, const Mandato& m);
    // The mandate valid on the collection date (signed on or before it, not ended before it),
    // the most recently signed when several are; nullptr when the customer has none.
    const Mandato* Trova(int tipo, qint64 gruppo, qint64 mastro, qint64 conto, const QDate& data) const;
    // The customer's record; nullptr when it was not read.
    const Debitore* TrovaDebitore(int tipo, qint64 gruppo, qint64 mastro, qint64 conto) const;
    // True when a receivable on the mandate went out in another batch.
    bool GiaIncassato(const QString& idMandato) const { return m_incassati.contains(idMandato); }
    int Numero() const { return m_numero; }

private:
    static QString Chiave(int tipo, qint64 gruppo, qint64 mastro, qint64 conto);
    void LeggiDebitori(Database& db, const QString& conn);
    void LeggiIncassati(Database& db, const QString& conn, long numDist, int annoDist);
    QHash<QString, QList<Mandato>> m_perConto;
    QHash<QString, Debitore> m_debitori;
    QSet<QString> m_incassati;
    int m_numero = 0;
};
