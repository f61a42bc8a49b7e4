#pragma once
#include <QString>
#include <QVariant>
#include <memory>

class Database;

// A statement prepared once and run many times with new values ("?" markers, sent as written).
// On SQLite it runs on the connection's own handle, without the driver's work per run; elsewhere
// through the driver. Failures throw ErroreTelvar (3260 when the database is held by another).
class Istruzione {
public:
    Istruzione(Database& db, const QString& connessione, const QString& sql);
    ~Istruzione();
    Istruzione(const Istruzione&) = delete;
    Istruzione& operator=(const Istruzione&) = delete;

    // Value of marker i (from 0): whole numbers, reals, texts, dates; an invalid or null one is NULL.
    void Lega(int i, const QVariant& valore);
    // Runs the statement with the values given; returns the rows it changed.
    int Esegui();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
