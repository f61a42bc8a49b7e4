/*
 * Runs one read-only query on the menu database file for a "GetParamDbMenu" request and returns
 * the first row's values for the named columns. The request is split on "§~", and its middle part
 * must be a single SELECT. A SQLite connection with a unique name is opened for the call, queried,
 * and removed before the function returns or throws.
 */
#include "DbMenu.h"

#include "ErroreTelvar.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>

QVariant InterrogaDbMenu(const QString& fileDb, const QString& richiesta)
{
    const QString origine = QStringLiteral("GetParamDbMenu");
    // Example: "GetParamDbMenu§~select a,b from t§~a,b" splits into three parts: the tag, the SQL
    // and the column list. Any parts after the third are ignored.
    const QStringList parti = richiesta.split(QStringLiteral("§~"));
    if (parti.size() < 3)
        throw ErroreTelvar(5, QStringLiteral("Richiesta al database del menu incompleta"), origine);
    const QString sql = parti.at(1).trimmed();
    // A peer of the same user could still send anything: one statement, and it must read.
    QString corpo = sql;
    // Trailing semicolons are stripped, so "select 1;;" passes. A semicolon still left inside
    // means a second statement, and the request is refused.
    while (corpo.endsWith(QLatin1Char(';')))
        corpo.chop(1);
    if (!corpo.startsWith(QLatin1String("select"), Qt::CaseInsensitive) || corpo.contains(QLatin1Char(';')))
        throw ErroreTelvar(5, QStringLiteral("Solo una SELECT sul database del menu: %1").arg(sql), origine);
    if (fileDb.isEmpty() || !QFileInfo(fileDb).isFile())
        throw ErroreTelvar(3024, QStringLiteral("Database del menu non trovato: %1").arg(fileDb), origine);

    // A fresh connection name on every call means no two calls share or replace the same named
    // connection.
    const QString nome = QStringLiteral("dbmenu-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariant risposta;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(fileDb);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QString errore;
        if (!db.open()) {
            errore = db.lastError().text();
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(corpo)) {
                errore = q.lastError().text();
            } else if (q.next()) {
                QVariantList valori;
                for (const QString& c : parti.at(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    // A column missing from the result gives a null in its place, so the list
                    // keeps exactly one entry per requested column, in the order asked.
                    const int i = q.record().indexOf(c.trimmed());
                    valori.append(i >= 0 ? q.value(i) : QVariant());
                }
                risposta = valori;
            }
        }
        db.close();
        if (!errore.isEmpty()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
            throw ErroreTelvar(3146, QStringLiteral("Database del menu (%1): %2").arg(fileDb, errore), origine);
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return risposta;
}
