#pragma once
#include <QString>
#include <functional>
#include <memory>

class Database;
class Messaggi;
class MenuLink;
class Stampa;
struct ContestoStampa;
struct DatiDitta;

// What the bills list needs around it: the company database, the message channels, the
// menu link (named and personal values) and the company's money defaults. Filled by the
// form or the command line from the start-up state; tests build their own.
struct AmbienteDistinta {
    Database* db = nullptr;
    QString connessione;
    Messaggi* messaggi = nullptr;
    MenuLink* menu = nullptr;
    // The program's printing state; none: the job uses defaults of its own (tests, command line).
    ContestoStampa* stampa = nullptr;
    // Personal value (group, key, default); no function = always the default.
    std::function<QString(const QString&, const QString&, const QString&)> leggiPersonal;

    // Company defaults.
    int decimaliEuro = 2;
    QString codiceLira = QStringLiteral("L.");
    QString separatoreDecimale = QStringLiteral(",");
    // Lire into Euro, rounded to the Euro decimals (the company defaults' conversion);
    // no function = the rate and operator below (the defaults of an empty company).
    std::function<double(double)> lireInEuro;
    double cambioLiraEuro = 1936.27;
    QString operatoreCambio = QStringLiteral("/");

    // The money defaults of the company (Euro decimals, lira code, the conversion).
    void ImpostaDaDitta(const DatiDitta& ditta);

    QString Personal(const QString& gruppo, const QString& chiave, const QString& predefinito = {}) const;
    QString Valore(const QString& nome) const;
    double LireInEuro(double lire) const;
};

// The job set-up of the bills list on the print component: the common steps every report
// takes (options, margins, styles, page header).
namespace JobDistinta {
// The printing state of a job: the program's, or one made from the surroundings.
ContestoStampa& Contesto(const AmbienteDistinta& amb, std::unique_ptr<ContestoStampa>& proprio);
} // namespace JobDistinta
