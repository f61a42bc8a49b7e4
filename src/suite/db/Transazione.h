#pragma once
#include "Database.h"

#include <exception>

// A unit of work on one connection: begun by the constructor, committed by Conferma,
// rolled back when the scope is left without Conferma (an exception included).
class Transazione {
public:
    // attesaBlocco >= 0: a writing unit that takes the write lock at once (Database::IniziaTransazione).
    Transazione(Database& db, const QString& connessione, int attesaBlocco = -1)
        : m_db(db)
        , m_conn(connessione)
    {
        m_db.IniziaTransazione(m_conn, attesaBlocco);
    }
    ~Transazione()
    {
        if (!m_chiusa) {
            try {
                m_db.AnnullaTransazione(m_conn);
            } catch (...) {
                // The roll-back of a failed unit must not hide the error that caused it.
            }
        }
    }
    Transazione(const Transazione&) = delete;
    Transazione& operator=(const Transazione&) = delete;

    void Conferma()
    {
        m_db.ConfermaTransazione(m_conn);
        m_chiusa = true;
    }
    void Annulla()
    {
        m_chiusa = true;
        m_db.AnnullaTransazione(m_conn);
    }

private:
    Database& m_db;
    QString m_conn;
    bool m_chiusa = false;
};
