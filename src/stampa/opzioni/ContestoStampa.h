#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Database;
class FinestraStampaInCorso;
class MenuLink;
class Messaggi;
class Stampa;

// The program-wide state of printing: filled once at start-up (or by a test) and handed
// to the print utilities. Nothing here is read from singletons.
struct ContestoStampa {
    MenuLink* menu = nullptr;
    Messaggi* messaggi = nullptr;

    // Initialisation files: LeggiIni returns the length of the value found (0 = absent or empty).
    std::function<int(const QString& sezione, const QString& chiave, const QString& predefinito, QString& valore)>
        LeggiIni;
    // Per-user parameters of the menu (group, key, default).
    std::function<QString(const QString& gruppo, const QString& chiave, const QString& predefinito)> LeggiPersonal;

    // Menu database (personal fonts, program captions): blank connection = not available.
    Database* dbMenu = nullptr;
    QString connMenu;
    // Company database (the customers' e-mail addresses): blank connection = not available.
    Database* dbAzienda = nullptr;
    QString connAzienda;

    QString dirImmagini; // image directory of the start-up state
    QString prefissoLavoro; // working-file prefix
    QString chiaveProgramma; // program key received at launch
    double fattoreVideoStampa = 0; // "StaVid" of "Risoluzione Video": applied only when positive

    // The print-in-progress window of the program; empty when headless.
    std::function<std::shared_ptr<FinestraStampaInCorso>()> CreaFinestraInCorso;

    // --- PDF and e-mail ---
    QString fileIni, fileIniComune; // paths handed over in "PdfAutomImpPar"
    // Asks the mail login and password when they are missing (false: none given); empty when headless.
    std::function<bool(QString& login, QString& password)> ChiediLoginEmail;
    QHash<QString, QString> parPE; // PE parameters set in the panel for this run (lower-case names)
    QStringList oggettiEmail, testiEmail; // texts of "Appoggio" ("PdfEmail"), read once per run

    // --- process-wide state ---
    QString stampanteCorrente; // the program's current printer; empty = the system's default queue
    bool stampanteCambiata = false; // the current printer has been switched in this run
    int sessione = 0; // terminal-session number (0 without terminal services)
    QString modelloSessione; // "TermSessAggNome"
    bool noCopie = false; // copies are never handed to the printer on this terminal
    Stampa* lavoroCorrente = nullptr;
    // Margin corrections last applied (left, right, top, bottom) and the pre-printed-form
    // values with their last applied corrections.
    double corrMargini[4] = { 0, 0, 0, 0 };
    double modValori[4] = { 0, 0, 0, 0 };
    double corrMod[4] = { 0, 0, 0, 0 };
};
