#pragma once
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <optional>

class Database;

// The receivables presented to a bank, with what their outputs show of the customer, of the
// customer's bank and of the presenting bank ("Banca1"), of the payment type and of the currency.
// One text for the bank file and the bills list; each adds its own condition and order.
namespace SelezioneScadenze {
// condizione: " AND ..." after "presented to a bank"; ordine: the ORDER BY list.
QString Sql(const QString& condizione, const QString& ordine);
} // namespace SelezioneScadenze

// The shipping address (IndSped) of an account under the code the settings name, read once per
// account of the run with one prepared statement. Failures throw ErroreTelvar.
class IndirizziSpedizione {
public:
    struct Indirizzo {
        QString RagSoc;
        QString RagSoc2;
        QString Indirizzo;
        QString CAP;
        QString Localita;
        QString Pr;
    };

    // codice: the settings' address code; empty for none (Cerca then finds nothing).
    IndirizziSpedizione(Database& db, QString connessione, const QString& codice);
    // The account's address; nullptr when it has none.
    const Indirizzo* Cerca(const QString& gruppo, const QString& mastro, const QString& conto);

private:
    Database& m_db;
    QString m_conn;
    QVariant m_codice;
    QSqlQuery m_q;
    bool m_preparata = false;
    QHash<QString, std::optional<Indirizzo>> m_letti;
};
