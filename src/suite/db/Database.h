#pragma once
#include "DialettoSql.h"

#include <QString>
#include <QVariant>
#include <memory>

class QSqlDatabase;

// True when the name denotes an ODBC source rather than a database file: an "ODBC;" connect
// string, a ".dsn" file data source, or a data source name (a name without ".").
bool ENomeOdbc(const QString& nome);
// True for a complete connect string: "ODBC;..." or, typed without the prefix, a text with a
// DRIVER=, DSN=, FILEDSN= or SERVER= item.
bool EStringaConnessione(const QString& nome);
// The connect string with its "ODBC;" prefix (other names unchanged).
QString StringaConnessione(const QString& nome);
// A value for a connect-string attribute (UID=, PWD=, ...): in braces when it holds a character that
// would end the attribute or start another.
QString ValoreOdbc(const QString& valore);

// Error numbers raised by the component (the numbers the suite's handlers know).
namespace ErrDb {
constexpr long FileNonTrovato = 3024; // database file missing
constexpr long PasswordNonValida = 3031; // wrong database password
constexpr long RecordNonCorrente = 3021; // no current row
constexpr long UtenteNonValido = 3059; // login refused by the data source
constexpr long IstruzioneFallita = 3146; // a statement failed on the server / engine
constexpr long ConnessioneOdbc = 3151; // the data source could not be reached
constexpr long Bloccato = 3260; // record or table locked by another user
constexpr long CampoNonTrovato = 3265; // no such field in the selection
constexpr long OggettoNonValido = 3420; // unknown connection text or query key
constexpr long NonUnDatabase = 3343; // the file is not a database, or is damaged

// True when an engine's error text says another connection holds the database.
bool EBloccato(const QString& testoMotore);
// True when an engine's error text says the file is damaged (SQLite: malformed, not a database).
bool EDanneggiato(const QString& testoMotore);
// The description of the damaged-file error (3343) for a database, with the engine's words.
QString TestoDanneggiato(const QString& nomeDb, const QString& testoMotore);
// The description of the locked error (3260) for a database.
QString TestoBloccato(const QString& nomeDb);
}

// A connect text or database name as it may be shown or logged: every PWD= / Password= value
// masked.
QString MascheraPassword(const QString& testo);

// The database object: one per program run. Connections are addressed by the
// connection text returned by ApriDatabase. Failures throw ErroreTelvar.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // name: a database file (SQLite), a data source name, a ".dsn" file or an "ODBC;..." string.
    // Returns the connection text. Failures throw ErroreTelvar (3024 missing file, 3343 not a
    // database, 3059 login refused, 3151 source unreachable); ApriDb turns them into "Err: n".
    // Opening the same name and connect text again returns the same connection text.
    QString ApriDatabase(
        const QString& nome, int opzioni, bool solaLettura, bool esclusivo, const QString& connessione = {});

    // Named settings: connection text + ":" + "DbTipoSql" / "DbSqlPubUID" / "DbSqlPubPWD" / "DbAccPWD".
    QVariant LeggiProprieta(const QString& nome) const;
    void ScriviProprieta(const QString& nome, const QVariant& valore);

    // Runs a statement (Jet dialect translated); option 64 = pass-through (sent as written).
    // Returns the number of rows affected.
    int Esegui(const QString& connessione, const QString& sql, int opzione = 0);

    DialettoSql Dialetto(const QString& connessione) const;
    // The QtSql connection behind a connection text (for transactions and the lookup help).
    QSqlDatabase Connessione(const QString& connessione) const;
    void Chiudi(const QString& connessione);

    // Creates a new, empty SQLite database file (replacing nothing: the file must not exist)
    // and opens it. Used by the demo generator and the tests.
    QString CreaDatabase(const QString& percorso);
    // Text of a schema file shipped with the program ("company.sqlite.sql", "company.postgres.sql",
    // "menu.sqlite.sql"); throws 3024 for an unknown name.
    static QString Schema(const QString& nome);
    // Runs a script of statements separated by ";" (as the schema files), pass-through.
    void EseguiScript(const QString& connessione, const QString& script);

    // Transactions on one connection; on SQL Server the isolation level goes to read
    // uncommitted while the transaction runs and back to read committed after it.
    // attesaBlocco >= 0 (ms) begins a transaction that writes: on SQLite it takes the write lock
    // at once (BEGIN IMMEDIATE), waiting at most that long for another writer, else 3260.
    void IniziaTransazione(const QString& connessione, int attesaBlocco = -1);
    // Inside a transaction: locks the rows of tabella that satisfy condizione (Jet dialect) until
    // the transaction ends, waiting at most attesaBlocco ms for another holder; then 3260.
    // On SQLite the transaction's write lock already covers them.
    void BloccaRighe(const QString& connessione, const QString& tabella, const QString& condizione, int attesaBlocco);
    void ConfermaTransazione(const QString& connessione);
    void AnnullaTransazione(const QString& connessione);

    // Soundness of an SQLite company file (a server looks after its own): a quick check, stopping
    // at the first few faults, made at the first call and again only when the file changed since.
    // A damaged file throws 3343 naming it; a server connection passes.
    void ControllaIntegrita(const QString& connessione);
    // Cross-check of the rows of a table that satisfy a condition (Jet dialect): counted through
    // the indexes, as a selection reads them, and by reading the whole table. Different counts
    // mean a damaged index: throws 3343. Nothing to do on a server.
    void ConfrontaConteggio(const QString& connessione, const QString& tabella, const QString& condizione);
    // The file behind an SQLite connection (empty for a server).
    QString FileDatabase(const QString& connessione) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
