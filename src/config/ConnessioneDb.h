#pragma once
#include "Database.h"
#include "Gen.h"
#include "IniFile.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class MenuLink;
class Messaggi;

// The connection window ("frmConn") as the connection code sees it: the start-up owns the
// window and hands in this small interface; tests and the command line pass none.
class FinestraConnessione {
public:
    virtual ~FinestraConnessione() = default;
    // Loads the window if needed, shows it without modality with this caption and repaints it.
    virtual void Mostra(const QString& didascalia) = 0;
    // Unloads it.
    virtual void Scarica() = 0;
};

// A plain QtSql connection of its own, handed to the lookup help (the direct open of the
// original). Removed from QtSql when released.
class ConnessioneDiretta {
public:
    explicit ConnessioneDiretta(QString nomeQt)
        : m_nomeQt(std::move(nomeQt))
    {
    }
    ~ConnessioneDiretta();
    ConnessioneDiretta(const ConnessioneDiretta&) = delete;
    ConnessioneDiretta& operator=(const ConnessioneDiretta&) = delete;
    QSqlDatabase Db() const { return QSqlDatabase::database(m_nomeQt, false); }

private:
    QString m_nomeQt;
};

// Connection state of the program (one instance per run): the company database, the menu
// database, their passwords and connection texts. The start-up copies its values in and the
// connection text out.
struct StatoConnessione {
    QString osNomeDb; // menu value "NomeDBAzie"
    QString osConnectDb; // menu value "ConnectDBAzie"
    QString osPwdDbAzie; // company password ("PwdDbAzie")
    QString osAccMenuPwd; // menu database password ("AccMenuPwd")
    std::shared_ptr<Database> ogDatabase; // the one database object (created by the start-up)
    QString osConnessione; // connection text of the company database
    QString osSepDec; // decimal separator read at start-up

    FileIni fileIni; // terminal's and common initialisation files
    QString osParametroI; // letter I of the command line (terminal's file), may be empty
    PercorsiSistema percorsi = PercorsiSistema::Predefiniti();

    QString osNomeDbMenu, osDriveDbMenu, osConnectDbMenu, osConnessioneMenu;
    std::unique_ptr<ConnessioneDiretta> ogDaoDitta, ogDaoMenu;
};

// Database connection procedures of the program. Questions and errors go through Messaggi;
// the connection window through FinestraConnessione (may be null); chiusura is the start-up's
// orderly close (Chiusura), called where a failure ends the program.
class ConnessioneDb {
public:
    ConnessioneDb(StatoConnessione& stato, MenuLink& menu, Messaggi& messaggi, FinestraConnessione* finestra = nullptr,
        std::function<void()> chiusura = {});

    // Start-up connection: finds the initialisation files, opens the company database and stores
    // the connection text in the state. 0, or -1 after its own message and chiusura. Whether the
    // connection text is blank or "Err:" is the caller's judgement.
    int ApriDatabaseAvvio(const QString& nomeFileIni, const QString& fileInstallazione);

    // Opens one database on db: the connection text, "Err: " + number, or an empty text.
    QString ApriDb(Database& db, const QString& nomeDb, const QString& password, const QString& connect);

    // Opens the menu (common) database named in section "Menu". 0, or -1 after its message.
    int ApriDbMenu();

    // A second plain connection to a database (no password for a database file). Throws ErroreTelvar.
    static std::unique_ptr<ConnessioneDiretta> ApriDbDao(
        const QString& nomeDb, const QString& utente, const QString& password);

    // Transactions on the company connection (flag -1 and an empty connection text), or on the
    // database object and connection given.
    void IniziaTransazione(const QVariant& primo = 0, const QVariant& secondo = true, Database* db = nullptr,
        int usaDbProgramma = -1, const QString& connessione = {});
    void ConfermaTransazione(const QVariant& primo = 0, const QVariant& secondo = true, Database* db = nullptr,
        int usaDbProgramma = -1, const QString& connessione = {});
    void AnnullaTransazione(const QVariant& primo = 0, const QVariant& secondo = true, Database* db = nullptr,
        int usaDbProgramma = -1, const QString& connessione = {});

    StatoConnessione& Stato() { return m_stato; }

private:
    enum class Esito { Riprova, Fallito };
    Esito Recupero(const QString& nomeDb);
    void Transazione(int operazione, Database* db, int usaDbProgramma, const QString& connessione);

    StatoConnessione& m_stato;
    MenuLink& m_menu;
    Messaggi& m_msg;
    FinestraConnessione* m_finestra;
    std::function<void()> m_chiusura;
};
