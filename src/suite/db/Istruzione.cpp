/*
 * Prepares one statement and runs it many times with bound values. The constructor picks the path:
 * on an SQLite connection whose driver exposes its raw sqlite3* handle, the statement is prepared
 * on that handle and Lega and Esegui call the sqlite3 API; otherwise a QSqlQuery prepared on the
 * connection binds and runs it. Each failure in preparing, binding or running throws through
 * fallita.
 */
#include "Istruzione.h"

#include "Database.h"
#include "ErroreTelvar.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

const QString Sorgente = QStringLiteral("Istruzione");

[[noreturn]] void fallita(const QString& sql, const QString& testo)
{
    // The message holds the statement collapsed to single spaces and cut to 200 characters.
    throw ErroreTelvar(ErrDb::EBloccato(testo) ? ErrDb::Bloccato : ErrDb::IstruzioneFallita,
        QStringLiteral("Istruzione \"%1\" non riuscita: %2").arg(sql.simplified().left(200), testo), Sorgente);
}

} // namespace

struct Istruzione::Impl {
    QString sql;
    sqlite3* handle = nullptr;
    sqlite3_stmt* st = nullptr;
    QSqlQuery q;
};

Istruzione::Istruzione(Database& db, const QString& connessione, const QString& sql)
    : d(std::make_unique<Impl>())
{
    d->sql = sql;
    const QSqlDatabase s = db.Connessione(connessione);
    if (db.Dialetto(connessione) == DialettoSql::SQLite && s.driver()) {
        const QVariant h = s.driver()->handle();
        // Only a handle typed exactly "sqlite3*" is taken; otherwise handle stays null and the
        // driver path is used.
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            d->handle = *static_cast<sqlite3* const*>(h.constData());
    }
    if (d->handle) {
        const QByteArray t = sql.toUtf8();
        if (sqlite3_prepare_v2(d->handle, t.constData(), int(t.size()), &d->st, nullptr) != SQLITE_OK) {
            const QString e = QString::fromUtf8(sqlite3_errmsg(d->handle));
            // A throwing constructor does not run the destructor, so the statement is released
            // here.
            sqlite3_finalize(d->st);
            d->st = nullptr;
            fallita(sql, e);
        }
        return;
    }
    d->q = QSqlQuery(s);
    if (!d->q.prepare(sql))
        fallita(sql, d->q.lastError().text());
}

Istruzione::~Istruzione()
{
    if (d->st)
        sqlite3_finalize(d->st);
}

void Istruzione::Lega(int i, const QVariant& v)
{
    if (!d->st) {
        d->q.bindValue(i, v);
        return;
    }
    // Caller markers count from 0, SQLite's from 1: marker 0 binds at position 1.
    const int n = i + 1;
    int r = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        r = sqlite3_bind_null(d->st, n);
    } else {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::Bool:
            r = sqlite3_bind_int64(d->st, n, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            r = sqlite3_bind_double(d->st, n, v.toDouble());
            break;
        case QMetaType::QDate:
            // SQLITE_TRANSIENT makes SQLite copy the temporary UTF-8 buffer before it is
            // destroyed.
            r = sqlite3_bind_text(
                d->st, n, v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        default: {
            const QByteArray t = v.toString().toUtf8();
            r = sqlite3_bind_text(d->st, n, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (r != SQLITE_OK)
        fallita(d->sql, QString::fromUtf8(sqlite3_errmsg(d->handle)));
}

int Istruzione::Esegui()
{
    if (!d->st) {
        if (!d->q.exec())
            fallita(d->sql, d->q.lastError().text());
        return d->q.numRowsAffected();
    }
    const int r = sqlite3_step(d->st);
    // Read before the reset, as the count of this run.
    const int cambiate = sqlite3_changes(d->handle);
    const QString e = r == SQLITE_DONE || r == SQLITE_ROW ? QString() : QString::fromUtf8(sqlite3_errmsg(d->handle));
    // Reset even on failure, so the next Esegui starts afresh; the bound values stay.
    sqlite3_reset(d->st);
    if (!e.isNull())
        fallita(d->sql, e);
    return cambiate;
}
