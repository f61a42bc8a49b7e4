#pragma once
#include <QString>

class Database;
class ErroreTelvar;
class Messaggi;

// Before a run that writes and numbers: the company file must be sound, and the rows of table
// that satisfy condizione (Jet dialect) must read the same through the indexes as from the whole
// table. On a damaged file the operator is told, with prefisso in front, and offered the repair;
// a locked database gets the standard error window. False: the run must not start.
bool ControllaDatabaseDitta(Database& db, const QString& connessione, Messaggi& msg, const QString& tabella,
    const QString& condizione, const QString& prefisso);

// A damaged company file found by any read (error 3343 in e): the operator is told, with prefisso
// in front, that nothing was written or numbered, and offered the repair.
void OffriRecupero(
    Database& db, const QString& connessione, Messaggi& msg, const QString& prefisso, const ErroreTelvar& e);
