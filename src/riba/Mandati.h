#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class Database;

// A customer's SEPA Direct Debit mandate (table Mandati).
struct Mandato {
    QString id; // IdMandato
    QDate firma; // DataFirma, date of signature
    QString sequenza; // TipoSeq: FRST, RCUR, OOFF or FNAL
    QString iban; // debtor IBAN of the mandate; empty = the customer's IBAN
    QDate fine; // DataFine, last day of validity; null = open
};

// The mandates of the company, read once per run and looked up by customer account.
class Mandati {
public:
    // Reads table Mandati; throws ErroreTelvar when it cannot be read (e.g. a database without it).
    static Mandati Leggi(Database& db, const QString& conn);
    // The company's SEPA creditor identifier (TabRiba.IdCredSepa, first row); empty when the
    // table has no row, the value is null or the column does not exist.
    static QString IdCreditore(Database& db, const QString& conn);

    void Aggiungi(int tipo, qint64 gruppo, qint64 mastro, qint64 conto, const Mandato& m);
    // The mandate valid on the collection date (signed on or before it, not ended before it),
    // the most recently signed when several are; nullptr when the customer has none.
    const Mandato* Trova(int tipo, qint64 gruppo, qint64 mastro, qint64 conto, const QDate& data) const;
    int Numero() const { return m_numero; }

private:
    static QString Chiave(int tipo, qint64 gruppo, qint64 mastro, qint64 conto);
    QHash<QString, QList<Mandato>> m_perConto;
    int m_numero = 0;
};
