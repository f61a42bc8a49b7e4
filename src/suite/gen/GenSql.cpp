// SQL literals and the repair of a SQLite company file.
#include "Gen.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <charconv>

namespace Gen {

namespace {

    QString NumeroSql(double d)
    {
        // to_chars ignores the locale, so the literal always uses '.' and the shortest round-trip
        // digits, e.g. 0.1 becomes "0.1".
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        return QString::fromLatin1(buf, r.ptr - buf);
    }

    QString TestoSql(QString t, DialettoSql dialetto)
    {
        // NUL characters are dropped, and each single quote is doubled: O'Brien becomes
        // 'O''Brien'.
        t.remove(QChar(0));
        t.replace(QLatin1Char('\''), QStringLiteral("''"));
        switch (dialetto) {
        case DialettoSql::PostgreSQL:
            // E'' reads the same whatever standard_conforming_strings says.
            if (t.contains(QLatin1Char('\\')))
                return QStringLiteral("E'") + t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")) + QLatin1Char('\'');
            return QLatin1Char('\'') + t + QLatin1Char('\'');
        case DialettoSql::SqlServer:
            // The N prefix makes SQL Server read the literal as Unicode.
            return QStringLiteral("N'") + t + QLatin1Char('\'');
        case DialettoSql::SQLite:
            break;
        }
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    }

    QString DataSql(const QVariant& valore, DialettoSql dialetto)
    {
        // Any value that ConvertiData maps to DataNulla becomes NULL.
        const QDate d = ConvertiData(valore);
        if (d == DataNulla())
            return QStringLiteral("NULL");
        QTime t(0, 0);
        if (valore.typeId() == QMetaType::QDateTime)
            t = valore.toDateTime().time();
        // Only a QDateTime carries a time; a time of exactly midnight is written as a bare date.
        const bool conOra = t.isValid() && t != QTime(0, 0);
        switch (dialetto) {
        case DialettoSql::PostgreSQL:
            return conOra ? QStringLiteral("TIMESTAMP '%1 %2'")
                                .arg(d.toString(Qt::ISODate), t.toString(QStringLiteral("HH:mm:ss")))
                          : QStringLiteral("DATE '%1'").arg(d.toString(Qt::ISODate));
        case DialettoSql::SqlServer:
            // CONVERT style 120 reads "yyyy-mm-dd hh:mi:ss", and style 112 reads "yyyymmdd".
            return conOra ? QStringLiteral("CONVERT(DATETIME,'%1 %2',120)")
                                .arg(d.toString(Qt::ISODate), t.toString(QStringLiteral("HH:mm:ss")))
                          : QStringLiteral("CONVERT(DATETIME,'%1',112)").arg(d.toString(QStringLiteral("yyyyMMdd")));
        case DialettoSql::SQLite:
            break;
        }
        // SQLite receives dates as ISO text.
        return conOra ? QStringLiteral("'%1 %2'").arg(d.toString(Qt::ISODate), t.toString(QStringLiteral("HH:mm:ss")))
                      : QStringLiteral("'%1'").arg(d.toString(Qt::ISODate));
    }

    bool VeroDi(const QVariant& v)
    {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        // S, SI, TRUE or VERO in any case, with spaces trimmed, count as true; any other text
        // falls to its numeric value.
        const QString s = v.toString().trimmed().toUpper();
        if (s == QLatin1String("S") || s == QLatin1String("SI") || s == QLatin1String("TRUE")
            || s == QLatin1String("VERO"))
            return true;
        return ConvertiReale(v) != 0;
    }

} // namespace

QString ValoreSql(const QVariant& valore, int tipo, DialettoSql dialetto)
{
    // A missing value is NULL for every type. Numeric types also treat a blank string as NULL
    // rather than as 0.
    const bool mancante = !valore.isValid() || valore.isNull();
    switch (tipo) {
    case TipoValore::Intero:
    case TipoValore::Lungo:
        if (mancante || (valore.typeId() == QMetaType::QString && valore.toString().trimmed().isEmpty()))
            return QStringLiteral("NULL");
        return QString::number(ConvertiNumero(valore));
    case TipoValore::Singolo:
    case TipoValore::Doppio:
    case TipoValore::Valuta:
        if (mancante || (valore.typeId() == QMetaType::QString && valore.toString().trimmed().isEmpty()))
            return QStringLiteral("NULL");
        return NumeroSql(ConvertiReale(valore));
    case TipoValore::Data:
        return mancante ? QStringLiteral("NULL") : DataSql(valore, dialetto);
    case TipoValore::Booleano:
        if (mancante)
            return QStringLiteral("NULL");
        if (dialetto == DialettoSql::PostgreSQL)
            return VeroDi(valore) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        // Outside PostgreSQL, booleans are written as 1 and 0.
        return VeroDi(valore) ? QStringLiteral("1") : QStringLiteral("0");
    default:
        if (mancante)
            return QStringLiteral("NULL");
        // An unknown tipo is written as a text literal.
        return TestoSql(valore.toString(), dialetto);
    }
}

// ---- Repair of a SQLite file -------------------------------------------------------------------

namespace {

    // Runs the check on a file; true when sound. errore receives the driver's text when the file cannot be read.
    bool Integro(const QString& nome, QString* errore = nullptr, bool reindex = false)
    {
        // A fresh connection name per call keeps this check apart from every other open
        // connection, including the next check.
        const QString conn = QStringLiteral("ripara-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(nome);
            if (db.open()) {
                QSqlQuery q(db);
                if (reindex)
                    q.exec(QStringLiteral("REINDEX"));
                if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                    ok = q.value(0).toString() == QLatin1String("ok");
                else if (errore)
                    *errore = q.lastError().text();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(conn);
        return ok;
    }

    bool CopiaLeggibile(const QString& nome, const QString& copia)
    {
        const QString conn = QStringLiteral("ripara-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(nome);
            if (db.open()) {
                QSqlQuery q(db);
                // VACUUM INTO writes the readable content to a new file, and SQLite refuses a
                // target that already exists and is not empty. For that reason the caller removes
                // the copy first.
                q.prepare(QStringLiteral("VACUUM INTO ?"));
                q.addBindValue(copia);
                ok = q.exec();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(conn);
        return ok;
    }

} // namespace

int RiparaDatabase(const QString& nomeDb)
{
    const QFileInfo fi(nomeDb);
    // Returns 53 when the path is missing or is not a plain file.
    if (!fi.exists() || !fi.isFile())
        return 53;
    QFile f(nomeDb);
    // A SQLite file begins with these 16 bytes, the terminating NUL included. Any other file
    // returns 3343 untouched.
    if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
        return 3343;
    f.close();
    if (Integro(nomeDb))
        return 0;
    // A damaged index is rebuilt in place.
    if (Integro(nomeDb, nullptr, true))
        return 0;
    // Otherwise copy what can still be read and put the copy in place of the file;
    // the damaged file stays beside it.
    const QString copia = nomeDb + QStringLiteral(".ripara");
    QFile::remove(copia);
    // The copy is used only if it passes the check itself; otherwise it is deleted and the
    // original stays as it was.
    if (!CopiaLeggibile(nomeDb, copia) || !Integro(copia)) {
        QFile::remove(copia);
        return 3343;
    }
    const QString danneggiato = nomeDb + QStringLiteral(".danneggiato");
    // QFile::rename does not overwrite, so a damaged file from an earlier repair is removed first.
    QFile::remove(danneggiato);
    if (!QFile::rename(nomeDb, danneggiato)) {
        QFile::remove(copia);
        return 3343;
    }
    // If the copy cannot take the name, the damaged file is moved back so the path still holds a
    // file.
    if (!QFile::rename(copia, nomeDb)) {
        QFile::rename(danneggiato, nomeDb);
        return 3343;
    }
    return 0;
}

} // namespace Gen
