/*
 * DbProva owns one test's temporary folder, Database and connection; apri() fills them for the
 * engine named by the data row, and the destructor drops the PostgreSQL schema. righeMotori()
 * makes each test run once per engine, and APRI_DB fetches that row, opens the database and skips
 * the test when apri() fails.
 */
#pragma once
// A company database for one test: a fresh SQLite file, or a private schema on the
// PostgreSQL server named by TELVAR_PG_ODBC (an "ODBC;..." connect string).
#include "Database.h"
#include "TempDir.h"

#include <QRandomGenerator>
#include <QTest>

struct DbProva {
    TempDir dir;
    Database db;
    QString conn;
    QString schemaPg;

    static QString odbcPg() { return qEnvironmentVariable("TELVAR_PG_ODBC"); }

    // Returns false (with the reason in motivo) when the engine is not available here.
    bool apri(const QString& motore, QString& motivo)
    {
        if (motore == QLatin1String("sqlite")) {
            // SQLite needs no server: the file lives in the test's temporary folder and gets the
            // company schema.
            conn = db.CreaDatabase(dir.path(QStringLiteral("azienda.db")));
            db.EseguiScript(conn, Database::Schema(QStringLiteral("company.sqlite.sql")));
            return true;
        }
        // Any engine other than "sqlite" is treated as PostgreSQL.
        if (odbcPg().isEmpty()) {
            motivo = QStringLiteral("TELVAR_PG_ODBC non impostata: nessun PostgreSQL per questa prova");
            return false;
        }
        conn = db.ApriDatabase(odbcPg(), 0, false, false);
        // A random name of 8 hex digits, such as prova_00a1b2c3, keeps tests running at the same
        // time on the one server apart; search_path is then set, so the schema script and later
        // unqualified statements land in it.
        schemaPg = QStringLiteral("prova_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        db.Esegui(conn, QStringLiteral("CREATE SCHEMA ") + schemaPg, 64);
        db.Esegui(conn, QStringLiteral("SET search_path TO ") + schemaPg, 64);
        db.EseguiScript(conn, Database::Schema(QStringLiteral("company.postgres.sql")));
        return true;
    }

    ~DbProva()
    {
        // Only PostgreSQL sets schemaPg; errors are swallowed because an exception leaving a
        // destructor would terminate the program.
        if (!schemaPg.isEmpty()) {
            try {
                db.Esegui(conn, QStringLiteral("DROP SCHEMA ") + schemaPg + QStringLiteral(" CASCADE"), 64);
            } catch (...) {
            }
        }
    }
};

// Adds the two engines as rows of a _data function.
inline void righeMotori()
{
    QTest::addColumn<QString>("motore");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

#define APRI_DB(p)                                                                                                     \
    QFETCH(QString, motore);                                                                                           \
    DbProva p;                                                                                                         \
    {                                                                                                                  \
        QString motivo_;                                                                                               \
        if (!p.apri(motore, motivo_))                                                                                  \
            QSKIP(qPrintable(motivo_));                                                                                \
    }
