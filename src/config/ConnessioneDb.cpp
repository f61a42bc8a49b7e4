/*
 * Opens the databases a start-up needs and keeps every result in one shared StatoConnessione.
 * ApriDatabaseAvvio resolves the terminal and common ini files, then opens the company database;
 * it also stores the menu password that ApriDbMenu later uses, so it must run first. Both open
 * paths go through ApriDb, which writes credentials and retries refused SQL logins. Thrown errors
 * reach Recupero, which may repair the file and ask for another attempt. ApriDbMenu also opens a
 * direct Qt connection wrapped in ConnessioneDiretta. The transaction calls all route to
 * Transazione, and failures run the closing callback given at construction.
 */
#include "ConnessioneDb.h"

#include "ErroreTelvar.h"
#include "IniRicerca.h"
#include "MenuLink.h"
#include "Messaggi.h"

#include <QAtomicInt>
#include <QSqlError>

namespace {

const QString kLf = QStringLiteral("\n");

// Names that ENomeOdbc accepts but that are not complete connect strings. ApriDb takes their SQL
// credentials from the menu rather than using a file password.
bool eFonteDati(const QString& nome) { return ENomeOdbc(nome) && !EStringaConnessione(nome); }

// Gives each direct connection its own Qt connection name. The atomic increment keeps the names
// distinct even across threads.
QAtomicInt contatoreDiretta;

} // namespace

ConnessioneDiretta::~ConnessioneDiretta()
{
    {
        // The handle lives in its own block so it is released before removeDatabase. Qt warns
        // about removing a connection that still has live handles.
        QSqlDatabase db = QSqlDatabase::database(m_nomeQt, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_nomeQt);
}

ConnessioneDb::ConnessioneDb(StatoConnessione& stato, MenuLink& menu, Messaggi& messaggi, FinestraConnessione* finestra,
    std::function<void()> chiusura)
    : m_stato(stato)
    , m_menu(menu)
    , m_msg(messaggi)
    , m_finestra(finestra)
    , m_chiusura(std::move(chiusura))
{
}

int ConnessioneDb::ApriDatabaseAvvio(const QString& nomeFileIni, const QString& /*fileInstallazione*/)
{
    // Each failure path both runs the closing callback and yields -1 through this one call.
    auto chiudi = [this] {
        if (m_chiusura)
            m_chiusura();
        return -1;
    };
    // 1-2
    m_stato.osPwdDbAzie = m_menu.LeggiValore(QStringLiteral("PwdDbAzie"), {});
    m_stato.osSepDec = Gen::SeparatoreDecimale();
    // The terminal's file (when the menu gave none) and the common file.
    if (m_stato.fileIni.terminale.trimmed().isEmpty()) {
        // A terminal file given by the menu is kept as it is; only when it is blank is one
        // searched for. An empty search result ends the start-up.
        m_stato.fileIni.terminale = CercaFileTerminale(m_stato.osParametroI, nomeFileIni, m_stato.percorsi, m_msg);
        if (m_stato.fileIni.terminale.isEmpty())
            return chiudi();
    }
    if (ScegliFileComune(m_stato.fileIni, m_msg, m_stato.osNomeDb, m_stato.osConnectDb) != 0)
        return chiudi();
    if (!m_stato.ogDatabase)
        m_stato.ogDatabase = std::make_shared<Database>();
    // Connection window and open, with the recovery handler.
    for (;;) {
        try {
            if (m_finestra)
                m_finestra->Mostra(QStringLiteral("Connessione primaria al database"));
            // An "Err: n" string or an empty result from ApriDb still breaks the loop; only thrown
            // errors reach Recupero, and the caller checks the string.
            m_stato.osConnessione
                = ApriDb(*m_stato.ogDatabase, m_stato.osNomeDb, m_stato.osPwdDbAzie, m_stato.osConnectDb);
            break;
        } catch (...) {
            if (Recupero(m_stato.osNomeDb) == Esito::Riprova)
                continue;
            return chiudi();
        }
    }
    // 6-7
    m_stato.osAccMenuPwd = m_menu.LeggiValore(QStringLiteral("AccMenuPwd"), {});
    return 0;
}

ConnessioneDb::Esito ConnessioneDb::Recupero(const QString& nomeDb)
{
    // Only the "not a database" error offers a repair. Riprova is returned only when the operator
    // confirms and RiparaDatabase returns 0; every other error shows its number and description
    // and fails.
    const ErroreTelvar e = ErroreTelvar::Corrente();
    if (e.Numero() == ErrDb::NonUnDatabase) {
        const int r = m_msg.MsgBox(QStringLiteral("Errore nell'apertura del database ") + MascheraPassword(nomeDb) + kLf
                + QStringLiteral("Vuoi tentare di recuperarlo"),
            StileMsg::OkAnnulla | StileMsg::Domanda);
        if (r == StileMsg::RispOk && Gen::RiparaDatabase(nomeDb) == 0)
            return Esito::Riprova;
        return Esito::Fallito;
    }
    m_msg.MsgBox(QStringLiteral("Errore %1 nell'apertura del database.").arg(e.Numero()) + kLf
            + QStringLiteral("Correggere e riprovare. (") + e.Descrizione() + QStringLiteral(") "),
        StileMsg::Critico);
    return Esito::Fallito;
}

QString ConnessioneDb::ApriDb(Database& db, const QString& nomeDb, const QString& password, const QString& connect)
{
    // Stays empty when the operator cancels a retry or the same login would be sent again; it
    // becomes "Err: n" for any other failure.
    QString risultato;
    const bool fonteDati = eFonteDati(nomeDb);
    // Credentials: set once per database object for data sources; errors here reach the caller.
    if (fonteDati) {
        // Credentials are written only while DbSqlPubPWD is blank, so repeated opens on the same
        // database object reuse the first login.
        if (db.LeggiProprieta(QStringLiteral("DbSqlPubPWD")).toString().trimmed().isEmpty()) {
            if (m_menu.LeggiValore(QStringLiteral("SqlLogin"), {}).trimmed().isEmpty())
                m_menu.LeggiValore(QStringLiteral("ChiediPwdSql"), {}); // the menu asks the operator
            db.ScriviProprieta(QStringLiteral("DbSqlPubUID"), m_menu.LeggiValore(QStringLiteral("SqlLogin"), {}));
            db.ScriviProprieta(QStringLiteral("DbSqlPubPWD"), m_menu.LeggiValore(QStringLiteral("SqlPwd"), {}));
        }
    } else {
        db.ScriviProprieta(QStringLiteral("DbAccPWD"), password);
    }
    // A blank connect string is passed as a null string, not as whitespace.
    const QString extra = connect.trimmed().isEmpty() ? QString() : connect;
    for (;;) {
        try {
            return db.ApriDatabase(nomeDb, 0, false, false, extra);
        } catch (...) {
            // A refused SQL user on a data source leads to a retry prompt. Any answer other than 1
            // returns the empty result; otherwise new credentials are read from the menu and the
            // open is attempted again.
            const long n = Gen::NumeroErrore(ErroreTelvar::Corrente().Numero());
            if (n == ErrDb::UtenteNonValido && fonteDati) {
                const int scelta = m_msg.msgCom(QStringLiteral("Utente o password non validi per SQL"),
                    QStringLiteral("&Riprovare"), QStringLiteral("&Annulla"), {}, {}, 80, false, 600, {}, 1);
                if (scelta != 1)
                    return risultato;
                m_menu.LeggiValore(QStringLiteral("ChiediPwdSql"), {});
                const QString utente = m_menu.LeggiValore(QStringLiteral("SqlLogin"), {});
                const QString pwd = m_menu.LeggiValore(QStringLiteral("SqlPwd"), {});
                // The same login again would be refused again: without an operator to type another
                // one (a run without windows answers "&Riprovare") it would try for ever and could
                // get the account locked.
                if (utente == db.LeggiProprieta(QStringLiteral("DbSqlPubUID")).toString()
                    && pwd == db.LeggiProprieta(QStringLiteral("DbSqlPubPWD")).toString())
                    return risultato;
                db.ScriviProprieta(QStringLiteral("DbSqlPubUID"), utente);
                db.ScriviProprieta(QStringLiteral("DbSqlPubPWD"), pwd);
                continue;
            }
            // Every other error ends the loop with "Err: n". A wrong file password gets its own
            // message; anything else goes to the generic error form.
            risultato = QStringLiteral("Err: %1").arg(n);
            if (n == ErrDb::PasswordNonValida)
                m_msg.msgCom(QStringLiteral("Password non valida per questo database"), QStringLiteral("&Ok"));
            else
                m_msg.MsgErrfrm({}, {}, QString(), QString());
            return risultato;
        }
    }
}

int ConnessioneDb::ApriDbMenu()
{
    // 1
    QString nome;
    // LeggiIni returns the length of the value it fills into nome. A zero length means the
    // Menu/NomeDB entry is missing or empty, and the start-up is closed.
    const QString lunghezza = LeggiIni(m_stato.fileIni, QStringLiteral("Menu"), QStringLiteral("NomeDB"), {}, nome);
    if (lunghezza.toInt() == 0) {
        m_msg.MsgBox(QStringLiteral("File di inizializzazioni: ") + kLf + m_stato.fileIni.terminale + kLf
                + QStringLiteral(" non trovato ") + QStringLiteral(" o con informazioni non corrette.") + kLf
                + QStringLiteral("Correggere e rieseguire il programma."),
            StileMsg::Critico);
        if (m_chiusura)
            m_chiusura();
        return -1;
    }
    // A name with its own drive (or an absolute path here) takes no drive in front.
    const bool conUnita
        = (nome.size() > 1 && nome[1] == u':') || nome.startsWith(QLatin1String("\\\\")) || nome.startsWith(u'/');
    // For example, "menu.db" with DriveDB "D:" becomes "D:menu.db", while "C:menu.db" or
    // "/srv/menu.db" is kept as given and clears the stored drive.
    if (!conUnita) {
        m_stato.osDriveDbMenu = LeggiIni(m_stato.fileIni, QStringLiteral("Menu"), QStringLiteral("DriveDB"));
        nome = m_stato.osDriveDbMenu + nome;
    } else {
        m_stato.osDriveDbMenu.clear();
    }
    // A file named relative is beside the terminal's file, wherever the menu started us.
    if (!ENomeOdbc(nome))
        nome = PercorsoDaIni(m_stato.fileIni.terminale, nome);
    m_stato.osNomeDbMenu = nome;
    // 3
    m_stato.osConnectDbMenu = LeggiIni(m_stato.fileIni, QStringLiteral("Menu"), QStringLiteral("Connect"));
    if (!m_stato.ogDatabase)
        m_stato.ogDatabase = std::make_shared<Database>();
    // Connection window, open and direct open, with the recovery handler.
    for (;;) {
        try {
            if (m_finestra)
                m_finestra->Mostra(QStringLiteral("Connessione database Comune"));
            // This uses the menu password stored by ApriDatabaseAvvio. The direct connection then
            // opens with the menu's SQL login, and the window is unloaded only when both opens
            // succeed.
            m_stato.osConnessioneMenu
                = ApriDb(*m_stato.ogDatabase, m_stato.osNomeDbMenu, m_stato.osAccMenuPwd, m_stato.osConnectDbMenu);
            m_stato.ogDaoMenu = ApriDbDao(m_stato.osNomeDbMenu, m_menu.LeggiValore(QStringLiteral("SqlLogin"), {}),
                m_menu.LeggiValore(QStringLiteral("SqlPwd"), {}));
            if (m_finestra)
                m_finestra->Scarica();
            return 0;
        } catch (...) {
            if (Recupero(m_stato.osNomeDbMenu) == Esito::Riprova)
                continue;
            if (m_chiusura)
                m_chiusura();
            return -1;
        }
    }
}

std::unique_ptr<ConnessioneDiretta> ConnessioneDb::ApriDbDao(
    const QString& nomeDb, const QString& utente, const QString& password)
{
    // Names run "telvar-diretta-0", "telvar-diretta-1" and so on, one per call.
    const QString nomeQt = QStringLiteral("telvar-diretta-%1").arg(contatoreDiretta.fetchAndAddOrdered(1));
    const bool conUtente = !Gen::Vuoto(utente);
    QSqlDatabase db;
    if (EStringaConnessione(nomeDb)) {
        // A complete connect string carries its own credentials.
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nomeQt);
        db.setDatabaseName(StringaConnessione(nomeDb).mid(5));
    } else if (ENomeOdbc(nomeDb)) {
        // ".dsn" file or data source name: the driver builds FILEDSN= / DSN= with UID and PWD.
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nomeQt);
        db.setDatabaseName(nomeDb);
        if (conUtente) {
            // Qt appends ";UID=" and ";PWD=" with the values as given: a ";" would start a new attribute.
            db.setUserName(ValoreOdbc(utente));
            if (!Gen::Vuoto(password))
                db.setPassword(ValoreOdbc(password));
        }
    } else {
        // A database file: opened without password.
        Database prova; // the same checks as the component (missing file, not a database)
        // Its checks throw before any Qt connection is added, so a bad file leaves no connection
        // name registered.
        prova.ApriDatabase(nomeDb, 0, true, false);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeQt);
        db.setDatabaseName(nomeDb);
    }
    // The wrapper is created before the open so that a failed open still removes the named
    // connection. Resetting db first lets that removal find no live handle.
    auto diretta = std::make_unique<ConnessioneDiretta>(nomeQt);
    if (!db.open()) {
        const QString t = db.lastError().text();
        db = QSqlDatabase();
        throw ErroreTelvar(ErrDb::ConnessioneOdbc,
            QStringLiteral("Apertura diretta del database non riuscita: %1").arg(MascheraPassword(t)),
            QStringLiteral("ApriDbDao"));
    }
    return diretta;
}

void ConnessioneDb::Transazione(int operazione, Database* db, int usaDbProgramma, const QString& connessione)
{
    // A -1 flag or a null db selects the shared database, and an empty connection name selects the
    // company connection.
    Database* d = (usaDbProgramma == -1 || !db) ? m_stato.ogDatabase.get() : db;
    const QString c = Gen::Vuoto(connessione) ? m_stato.osConnessione : connessione;
    if (!d)
        throw ErroreTelvar(
            ErrDb::OggettoNonValido, QStringLiteral("Database non aperto"), QStringLiteral("Transazione"));
    // The component runs the isolation statements of SQL Server, ignoring their errors.
    switch (operazione) {
    // 0 begins a transaction, 1 commits it, and any other value rolls it back. The public wrappers
    // ignore their two QVariant arguments.
    case 0:
        d->IniziaTransazione(c);
        break;
    case 1:
        d->ConfermaTransazione(c);
        break;
    default:
        d->AnnullaTransazione(c);
        break;
    }
}

void ConnessioneDb::IniziaTransazione(
    const QVariant&, const QVariant&, Database* db, int usaDbProgramma, const QString& connessione)
{
    Transazione(0, db, usaDbProgramma, connessione);
}

void ConnessioneDb::ConfermaTransazione(
    const QVariant&, const QVariant&, Database* db, int usaDbProgramma, const QString& connessione)
{
    Transazione(1, db, usaDbProgramma, connessione);
}

void ConnessioneDb::AnnullaTransazione(
    const QVariant&, const QVariant&, Database* db, int usaDbProgramma, const QString& connessione)
{
    Transazione(2, db, usaDbProgramma, connessione);
}
