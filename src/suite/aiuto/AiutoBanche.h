#pragma once
#include <QString>
#include <optional>
#include <vector>

class Database;

// A bank of table Banche as the lookups show it, with the description of its ledger account.
struct BancaTrovata {
    QString Banca;
    QString Descrizione;
    QString ABI;
    QString CAB;
    QString Gruppo;
    QString Mastro;
    QString Conto;
    QString DescrConto; // PianoConti.Descrizione of Gruppo/Mastro/Conto, empty when none
};

namespace AiutoBanche {

// The bank with that code (compared as stored); nullopt when there is none. Throws ErroreTelvar.
std::optional<BancaTrovata> Cerca(Database& db, const QString& connessione, const QString& codice);

// The banks in code order whose code or description contains filtro (any case; empty = all).
std::vector<BancaTrovata> Elenco(Database& db, const QString& connessione, const QString& filtro = {});

// The two label texts of a bank field: "ABI 03069 CAB 09606 - Intesa" and the account description.
QString EtichettaBanca(const BancaTrovata& b);

} // namespace AiutoBanche
