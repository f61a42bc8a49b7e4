#pragma once
#include "DialettoSql.h"

#include <QString>
#include <QVariant>
#include <memory>

class QSqlDatabase;

// The database object: one per program run. Connections are addressed by the
// connection text returned by ApriDatabase. Failures throw ErroreTelvar.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // name: a database file (SQLite), a data source name, a ".dsn" file or an "ODBC;..." string.
    // Returns the connection text; on failure a text beginning with "Err:" (the error is
    // also thrown when the caller prefers; see the implementation notes in the .cpp).
    QString ApriDatabase(const QString& nome, int opzioni, bool solaLettura, bool esclusivo,
                         const QString& connessione = {});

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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
