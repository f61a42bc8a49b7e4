/*
 * Opens and keeps database connections, either SQLite files or ODBC sources, and runs statements,
 * transactions and SQLite soundness checks on them. ApriDatabase picks the kind from the name and
 * opens it through Qt's QSQLITE or QODBC driver under a unique Qt connection name. Impl registers
 * it under a handle text Conn1, Conn2 and so on. Every other call looks the handle up with trova,
 * which throws when the handle is not open. Statements are rewritten by TraduttoreJet for the
 * connection's dialect unless they are asked to run as written, and error texts pass through
 * MascheraPassword before they reach an ErroreTelvar.
 */
#include "Database.h"

#include "ErroreTelvar.h"
#include "TraduttoreJet.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sql.h>
#include <sqlext.h>

bool EStringaConnessione(const QString& nome)
{
    // An "ODBC;" prefix, in any case, always marks a connect string.
    if (nome.left(5).toUpper() == QLatin1String("ODBC;"))
        return true;
    // Typed without its prefix: still a connect string when it names a driver, source or server.
    static const QRegularExpression re(
        QStringLiteral(R"((^|;)\s*(DRIVER|DSN|FILEDSN|SERVER)\s*=)"), QRegularExpression::CaseInsensitiveOption);
    // Matches a DRIVER, DSN, FILEDSN or SERVER key at the start or after a semicolon, as in
    // "Driver={x};Server=h".
    return re.match(nome).hasMatch();
}

QString StringaConnessione(const QString& nome)
{
    // Prefixed text and plain names come back unchanged; a bare connect string gets the prefix and
    // is trimmed.
    if (nome.left(5).toUpper() == QLatin1String("ODBC;") || !EStringaConnessione(nome))
        return nome;
    return QStringLiteral("ODBC;") + nome.trimmed();
}

QString MascheraPassword(const QString& testo)
{
    // Replaces the value after PWD= or PASSWORD= with *** and keeps the key and its spacing. A
    // braced value runs to its closing brace and may hold doubled braces; any other value runs to
    // the next semicolon. "UID=a;PWD={x;y}" becomes "UID=a;PWD=***".
    static const QRegularExpression re(QStringLiteral(R"(\b(PWD|PASSWORD)(\s*=\s*)(\{(?:[^}]|\}\})*\}?|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString t = testo;
    return t.replace(re, QStringLiteral("\\1\\2***"));
}

bool ErrDb::EBloccato(const QString& testoMotore)
{
    // The test matches engine and driver texts, not codes, so one check serves every dialect.
    return testoMotore.contains(QLatin1String("locked"), Qt::CaseInsensitive)
        || testoMotore.contains(QLatin1String("busy"), Qt::CaseInsensitive)
        || testoMotore.contains(QLatin1String("lock request time out"), Qt::CaseInsensitive)
        || testoMotore.contains(QLatin1String("could not obtain lock"), Qt::CaseInsensitive);
}

bool ErrDb::EDanneggiato(const QString& testoMotore)
{
    return testoMotore.contains(QLatin1String("malformed"), Qt::CaseInsensitive)
        || testoMotore.contains(QLatin1String("file is not a database"), Qt::CaseInsensitive);
}

QString ErrDb::TestoDanneggiato(const QString& nomeDb, const QString& testoMotore)
{
    return QStringLiteral("Il database '%1' è danneggiato (%2).").arg(MascheraPassword(nomeDb), testoMotore);
}

QString ValoreOdbc(const QString& v)
{
    // Braces a value that holds a character with a meaning in a connect string and doubles each
    // "}": "a;b}c" becomes "{a;b}}c}".
    if (v.contains(u';') || v.contains(u'{') || v.contains(u'}') || v.contains(u'='))
        return u'{' + QString(v).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
    return v;
}

QString ErrDb::TestoBloccato(const QString& nomeDb)
{
    return QStringLiteral("Impossibile accedere al database '%1': attualmente bloccato da un altro utente o "
                          "programma. Riprovare più tardi.")
        .arg(MascheraPassword(nomeDb));
}

// A connect string or a ".dsn" file is ODBC; any other name without a dot counts as a data source
// name, and a name with a dot, such as "base.db", counts as an SQLite file.
bool ENomeOdbc(const QString& nome)
{
    if (EStringaConnessione(nome))
        return true;
    if (nome.right(4).toLower() == QLatin1String(".dsn"))
        return true;
    return !nome.contains(u'.');
}

namespace {

// Shared by all Database objects, so each object gets a different number for its Qt connection
// names.
QAtomicInt contatoreIstanze;

// Suffix of the property name that asks whether a connection is SQL Server (see LeggiProprieta).
const QString kOpzioneSql = QStringLiteral(":dbtiposql");

// Credentials never leave the component: strip them from any text we pass on.
QString senzaCredenziali(const QString& t) { return MascheraPassword(t); }

QString testoErrore(const QSqlError& e)
{
    // Prefers the engine's text and puts the driver's text before it when that adds something: "no
    // such table: X" with driver text "Unable to execute statement" gives "Unable to execute
    // statement: no such table: X".
    QString t = e.databaseText().trimmed();
    const QString drv = e.driverText().trimmed();
    if (t.isEmpty())
        t = drv;
    else if (!drv.isEmpty() && !t.contains(drv))
        t = drv + QStringLiteral(": ") + t;
    return senzaCredenziali(t);
}

struct Attributo {
    QString chiave, valore;
};

// Splits "KEY=value;KEY={braced}" into pairs and undoes the braces: "DSN=x;PWD={a;b}}c}" gives DSN
// "x" and PWD "a;b}c". Pairs with an empty key are dropped, and trailing text without "=" ends the
// scan.
QList<Attributo> attributi(const QString& testo)
{
    QList<Attributo> r;
    qsizetype i = 0;
    while (i < testo.size()) {
        const qsizetype uguale = testo.indexOf(u'=', i);
        if (uguale < 0)
            break;
        Attributo a;
        a.chiave = testo.mid(i, uguale - i).trimmed();
        qsizetype j = uguale + 1;
        if (j < testo.size() && testo[j] == u'{') {
            // A braced value ends at a "}" that is not doubled: "}}" stands for "}".
            for (++j; j < testo.size(); ++j) {
                if (testo[j] == u'}') {
                    if (j + 1 < testo.size() && testo[j + 1] == u'}') {
                        a.valore += u'}';
                        ++j;
                        continue;
                    }
                    ++j;
                    break;
                }
                a.valore += testo[j];
            }
            // After the closing brace, anything before the next semicolon is skipped.
            const qsizetype pv = testo.indexOf(u';', j);
            j = pv < 0 ? testo.size() : pv + 1;
        } else {
            const qsizetype pv = testo.indexOf(u';', j);
            a.valore = testo.mid(j, (pv < 0 ? testo.size() : pv) - j);
            j = pv < 0 ? testo.size() : pv + 1;
        }
        if (!a.chiave.isEmpty())
            r << a;
        i = j;
    }
    return r;
}

bool erroreAccesso(const QString& testo)
{
    // The codes and login texts matched here make an open failure read as a refused login and not
    // as a failed connection.
    static const QRegularExpression re(
        QStringLiteral(R"(28000|28P01|password authentication failed|authentication failed|Login failed|)"
                       R"(no password supplied|role .* does not exist|invalid authorization)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(testo).hasMatch();
}

DialettoSql dialettoOdbc(const QSqlDatabase& db)
{
    // Asks the ODBC driver itself for the DBMS name through the handle that Qt exposes; a failure
    // at any step falls back to PostgreSQL.
    const QVariant h = db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "SQLHANDLE") == 0) {
        SQLHANDLE hdbc = *static_cast<const SQLHANDLE*>(h.data());
        SQLCHAR nome[256] = {};
        SQLSMALLINT lun = 0;
        // The driver manager is already loaded by Qt's ODBC driver; linking it would load it
        // at every start, SQLite or not.
        static const auto getInfo
            = reinterpret_cast<decltype(&::SQLGetInfo)>(QLibrary::resolve(QStringLiteral("odbc"), 2, "SQLGetInfo"));
        // The call needs both the handle and the resolved function.
        if (hdbc && getInfo && SQL_SUCCEEDED(getInfo(hdbc, SQL_DBMS_NAME, nome, sizeof nome, &lun))) {
            const QString n = QString::fromLatin1(reinterpret_cast<const char*>(nome));
            if (n.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
                return DialettoSql::SqlServer;
            if (n.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
                return DialettoSql::SQLite;
        }
    }
    // Any other DBMS name, and any failure, counts as PostgreSQL.
    return DialettoSql::PostgreSQL;
}

// Size and time of an SQLite file and of its write-ahead log: what tells that it changed.
struct Impronta {
    // -1 and an invalid time stand for a missing file, so a file that appears or vanishes also
    // changes the print.
    qint64 dimensione = -1, dimensioneWal = -1;
    QDateTime modificato, modificatoWal;
    bool operator==(const Impronta&) const = default;
};

Impronta improntaDi(const QString& file)
{
    Impronta r;
    // In write-ahead mode a commit may change only the "-wal" file, so both files are compared.
    const QFileInfo fi(file), wal(file + QStringLiteral("-wal"));
    if (fi.exists()) {
        r.dimensione = fi.size();
        r.modificato = fi.lastModified();
    }
    if (wal.exists()) {
        r.dimensioneWal = wal.size();
        r.modificatoWal = wal.lastModified();
    }
    return r;
}

// At most this many faults are listed: the check stops there, and one is enough to refuse a run.
constexpr int kMaxGuasti = 5;

} // namespace

struct Database::Impl {
    struct Conn {
        QString nomeQt; // QSqlDatabase connection name
        QString chiaveApertura;
        DialettoSql dialetto = DialettoSql::SQLite;
        // SQLite only: the last soundness check and the file as it was then.
        mutable bool controllato = false;
        mutable Impronta impronta;
        mutable QString guasto; // empty when sound
        // SQLite only: the cache size to go back to when a writing unit of work ends (0: none open).
        mutable qlonglong cacheFuori = 0;
    };
    // Taken once for each Database, so two objects never share Qt connection names.
    int istanza = contatoreIstanze.fetchAndAddOrdered(1);
    // The next handle number. It only grows, so the handle text of a closed connection is never
    // given out again.
    int prossima = 1;
    QHash<QString, Conn> connessioni; // lower-case connection text -> connection
    QHash<QString, QVariant> proprieta; // lower-case name -> value

    const Conn& trova(const QString& testo) const
    {
        // The lookup trims and lower-cases, so " conn1 " finds Conn1.
        const auto it = connessioni.constFind(testo.trimmed().toLower());
        if (it == connessioni.cend())
            throw ErroreTelvar(ErrDb::OggettoNonValido,
                QStringLiteral("Connessione al database non aperta: '%1'").arg(testo), QStringLiteral("Database"));
        return *it;
    }

    QString registra(const QSqlDatabase& db, const QString& chiaveApertura, DialettoSql d)
    {
        // prossima goes up only here, after nomeQt() has used its current value, so handle Conn3
        // is paired with the Qt name that ends in "-3".
        const QString testo = QStringLiteral("Conn%1").arg(prossima++);
        Conn c;
        c.nomeQt = db.connectionName();
        c.chiaveApertura = chiaveApertura;
        c.dialetto = d;
        connessioni.insert(testo.toLower(), c);
        return testo;
    }

    // Depends on prossima, so it must be called before registra; the failure paths in apriSqlite
    // and apriOdbc call it again and get the same name.
    QString nomeQt() const { return QStringLiteral("telvar-db-%1-%2").arg(istanza).arg(prossima); }

    // PRAGMA quick_check (structure of every page, not index contents: the count cross-check
    // covers those), stopping after a few faults.
    static void verifica(const Conn& c)
    {
        // The print is taken before the check, so a write during the check leads a later call to
        // check again.
        QSqlDatabase db = QSqlDatabase::database(c.nomeQt, false);
        c.impronta = improntaDi(db.databaseName());
        c.controllato = true;
        c.guasto.clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Asks for at most kMaxGuasti fault lines.
        if (!q.exec(QStringLiteral("PRAGMA quick_check(%1)").arg(kMaxGuasti))) {
            const QString t = testoErrore(q.lastError());
            // After a failed run the file counts as unchecked and the next ControllaIntegrita
            // tries again. A lock throws; any other failure is stored as the fault.
            c.controllato = false;
            if (ErrDb::EBloccato(t))
                throw ErroreTelvar(ErrDb::Bloccato, ErrDb::TestoBloccato(db.databaseName()),
                    QStringLiteral("Database.ControllaIntegrita"));
            c.guasto = t;
            return;
        }
        QStringList righe;
        while (q.next())
            righe << q.value(0).toString();
        // A sound file gives the single row "ok"; any other result is joined into one line and cut
        // to 400 characters.
        if (righe.size() == 1 && righe.first() == QLatin1String("ok"))
            return;
        c.guasto = righe.join(QStringLiteral("; ")).replace(u'\n', QStringLiteral("; "));
        if (c.guasto.size() > 400)
            c.guasto = c.guasto.left(400) + QStringLiteral("...");
    }

    QString apriSqlite(const QString& nome, bool solaLettura, bool crea, const QString& chiave)
    {
        const QFileInfo fi(nome);
        // Opening needs an existing file whose first 16 bytes are the SQLite header; creating
        // needs a path that does not exist yet.
        if (!crea) {
            if (!fi.exists())
                throw ErroreTelvar(ErrDb::FileNonTrovato,
                    QStringLiteral("Impossibile trovare il file '%1'.").arg(MascheraPassword(nome)),
                    QStringLiteral("Database.ApriDatabase"));
            QFile f(nome);
            QByteArray testa;
            // A directory or an unreadable file leaves testa empty and so fails the header test.
            if (fi.isFile() && f.open(QIODevice::ReadOnly))
                testa = f.read(16);
            if (testa != QByteArray("SQLite format 3\0", 16))
                throw ErroreTelvar(ErrDb::NonUnDatabase,
                    QStringLiteral("Formato di database non riconosciuto: '%1'.").arg(MascheraPassword(nome)),
                    QStringLiteral("Database.ApriDatabase"));
        } else if (fi.exists()) {
            throw ErroreTelvar(ErrDb::IstruzioneFallita,
                QStringLiteral("Il file '%1' esiste già: il database non viene creato.").arg(nome),
                QStringLiteral("Database.CreaDatabase"));
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeQt());
        db.setDatabaseName(nome);
        // Waits up to 5000 ms for another writer's lock before a statement fails as busy.
        QString opz = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
        if (solaLettura)
            opz += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(opz);
        if (!db.open()) {
            const QString t = testoErrore(db.lastError());
            // The handle is dropped before removeDatabase so that the Qt connection is no longer
            // in use when it is removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nomeQt());
            if (ErrDb::EBloccato(t))
                throw ErroreTelvar(
                    ErrDb::Bloccato, ErrDb::TestoBloccato(nome), QStringLiteral("Database.ApriDatabase"));
            throw ErroreTelvar(ErrDb::NonUnDatabase,
                QStringLiteral("Impossibile aprire il database '%1': %2").arg(MascheraPassword(nome), t),
                QStringLiteral("Database.ApriDatabase"));
        }
        // Reading the catalogue makes a damaged or foreign file show itself now.
        QSqlQuery prova(db);
        // Opening alone need not read the file; this query does.
        if (!prova.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString t = testoErrore(prova.lastError());
            // The query and the handle are released before removeDatabase, for the same reason as
            // above.
            prova = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nomeQt());
            // Held by another writer past the wait: that is not a damaged or foreign file.
            if (ErrDb::EBloccato(t))
                throw ErroreTelvar(
                    ErrDb::Bloccato, ErrDb::TestoBloccato(nome), QStringLiteral("Database.ApriDatabase"));
            throw ErroreTelvar(ErrDb::NonUnDatabase,
                QStringLiteral("Formato di database non riconosciuto: '%1' (%2).").arg(MascheraPassword(nome), t),
                QStringLiteral("Database.ApriDatabase"));
        }
        prova = QSqlQuery();
        // Not checked here: the check reads every page, seconds on a large file at every start of
        // the program, and only a run that writes needs it (ControllaIntegrita).
        return registra(db, chiave, DialettoSql::SQLite);
    }

    QString apriOdbc(const QString& nome, const QString& connessione, const QString& chiave)
    {
        QString nomeDb;
        QString utente;
        QString password;
        // A prefixed string either names a driver or server and is passed on whole, or names a
        // data source whose login is taken apart.
        if (nome.left(5).toUpper() == QLatin1String("ODBC;")) {
            QString resto = nome.mid(5);
            const QList<Attributo> att = attributi(resto);
            bool diretto = false;
            for (const Attributo& a : att)
                if (a.chiave.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0
                    || a.chiave.compare(QLatin1String("SERVER"), Qt::CaseInsensitive) == 0)
                    diretto = true;
            if (diretto) {
                nomeDb = resto;
            } else {
                // "ODBC;DSN=name;UID=..;PWD=..": the driver takes the data source name apart.
                for (const Attributo& a : att) {
                    if (a.chiave.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0
                        || a.chiave.compare(QLatin1String("FILEDSN"), Qt::CaseInsensitive) == 0)
                        nomeDb = a.valore;
                    else if (a.chiave.compare(QLatin1String("UID"), Qt::CaseInsensitive) == 0)
                        utente = a.valore;
                    else if (a.chiave.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
                        password = a.valore;
                }
            }
        } else {
            // A plain data source name takes its login from the dbsqlpubuid and dbsqlpubpwd
            // properties.
            nomeDb = nome;
            utente = proprieta.value(QStringLiteral("dbsqlpubuid")).toString();
            password = proprieta.value(QStringLiteral("dbsqlpubpwd")).toString();
        }
        QString extra = connessione.trimmed();
        if (extra.left(5).toUpper() == QLatin1String("ODBC;"))
            extra = extra.mid(5);
        // With a data source name (no "="), UID and PWD from the connect text fill only a user or
        // password that is still empty, and its other pairs are appended with their values braced
        // again: name "fonte" with "UID=u;PWD=p;APP=x" gives "fonte;APP=x", user u and password p.
        if (!extra.isEmpty() && !nomeDb.contains(u'=')) {
            // A data source name: the driver builds "DSN=name;UID=..;PWD=..", so the connect text's
            // login becomes the user and password (unless given) and its other settings follow the name.
            QString altri;
            for (const Attributo& a : attributi(extra)) {
                if (a.chiave.compare(QLatin1String("UID"), Qt::CaseInsensitive) == 0) {
                    if (utente.trimmed().isEmpty())
                        utente = a.valore;
                } else if (a.chiave.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0) {
                    if (password.isEmpty())
                        password = a.valore;
                } else {
                    altri += u';' + a.chiave + u'=' + ValoreOdbc(a.valore);
                }
            }
            nomeDb += altri;
        } else if (!extra.isEmpty()) {
            // A full connect string gets the extra text after a semicolon.
            if (!nomeDb.endsWith(u';'))
                nomeDb += u';';
            nomeDb += extra;
        }

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nomeQt());
        db.setDatabaseName(nomeDb);
        // An empty user or password is left out; the others are braced when needed.
        if (!utente.trimmed().isEmpty())
            db.setUserName(ValoreOdbc(utente));
        if (!password.isEmpty())
            db.setPassword(ValoreOdbc(password));
        // The login waits at most 15 seconds.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
        if (!db.open()) {
            const QString t = testoErrore(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nomeQt());
            // A message about an "ODBC;" string names only "ODBC"; a plain name is shown masked.
            const QString chi
                = nome.left(5).toUpper() == QLatin1String("ODBC;") ? QStringLiteral("ODBC") : MascheraPassword(nome);
            if (erroreAccesso(t))
                throw ErroreTelvar(ErrDb::UtenteNonValido, QStringLiteral("Accesso negato a '%1': %2").arg(chi, t),
                    QStringLiteral("Database.ApriDatabase"));
            throw ErroreTelvar(ErrDb::ConnessioneOdbc,
                QStringLiteral("ODBC: connessione a '%1' non riuscita: %2").arg(chi, t),
                QStringLiteral("Database.ApriDatabase"));
        }
        // The dialect is read from the open connection before the connection is registered.
        return registra(db, chiave, dialettoOdbc(db));
    }
};

Database::Database()
    : d(std::make_unique<Impl>())
{
}

Database::~Database()
{
    // Iterates over a copy, and each QSqlDatabase copy goes out of scope before removeDatabase, so
    // Qt finds no handle still in use.
    const auto conns = d->connessioni;
    for (const auto& c : conns) {
        {
            QSqlDatabase db = QSqlDatabase::database(c.nomeQt, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(c.nomeQt);
    }
}

QString Database::ApriDatabase(
    const QString& nome, int /*opzioni*/, bool solaLettura, bool /*esclusivo*/, const QString& connessione)
{
    // The key joins the name and the trimmed connection text with a newline. An open connection
    // with the same key returns its existing handle, rebuilt from the lower-case hash key ("conn3"
    // gives "Conn3").
    const QString chiave = nome + u'\n' + connessione.trimmed();
    for (auto it = d->connessioni.cbegin(); it != d->connessioni.cend(); ++it)
        if (it->chiaveApertura == chiave && QSqlDatabase::database(it->nomeQt, false).isOpen())
            return QStringLiteral("Conn") + it.key().mid(4);
    if (nome.trimmed().isEmpty())
        throw ErroreTelvar(ErrDb::FileNonTrovato, QStringLiteral("Nome del database non indicato."),
            QStringLiteral("Database.ApriDatabase"));
    // The kind depends only on the name: ODBC names go to apriOdbc with the prefix added, and
    // everything else is an SQLite file.
    if (ENomeOdbc(nome))
        return d->apriOdbc(StringaConnessione(nome), connessione, chiave);
    return d->apriSqlite(nome, solaLettura, false, chiave);
}

QString Database::CreaDatabase(const QString& percorso)
{
    // A new file's key is the path, a newline and empty connection text, which is the key
    // ApriDatabase builds for that path, so a later open of the path reuses this connection.
    return d->apriSqlite(percorso, false, true, percorso + u'\n');
}

QVariant Database::LeggiProprieta(const QString& nome) const
{
    const QString n = nome.toLower();
    // A name such as "Conn1:dbTipoSql" answers true when Conn1 is SQL Server; the handle part
    // keeps its case because trova lowers it.
    if (n.endsWith(kOpzioneSql)) {
        const QString conn = nome.left(nome.size() - kOpzioneSql.size());
        return d->trova(conn).dialetto == DialettoSql::SqlServer;
    }
    // Other names are stored and read in lower case; an unknown name gives an invalid QVariant.
    return d->proprieta.value(n);
}

void Database::ScriviProprieta(const QString& nome, const QVariant& valore)
{
    d->proprieta.insert(nome.toLower(), valore);
}

DialettoSql Database::Dialetto(const QString& connessione) const { return d->trova(connessione).dialetto; }

// The Qt connection is fetched with open set to false, so a closed one is not reopened.
QSqlDatabase Database::Connessione(const QString& connessione) const
{
    return QSqlDatabase::database(d->trova(connessione).nomeQt, false);
}

void Database::Chiudi(const QString& connessione)
{
    // An unknown or already closed handle is ignored.
    const QString k = connessione.trimmed().toLower();
    const auto it = d->connessioni.find(k);
    if (it == d->connessioni.end())
        return;
    const QString nomeQt = it->nomeQt;
    // The entry is erased first, so trova fails for the handle from here on.
    d->connessioni.erase(it);
    {
        QSqlDatabase db = QSqlDatabase::database(nomeQt, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeQt);
}

namespace {
long numeroErrore(const QSqlError& e)
{
    // A lock counts first, then damage; anything else is a failed statement.
    if (ErrDb::EBloccato(e.databaseText() + u' ' + e.nativeErrorCode()))
        return ErrDb::Bloccato;
    return ErrDb::EDanneggiato(e.databaseText()) ? ErrDb::NonUnDatabase : ErrDb::IstruzioneFallita;
}

// The description of a failed statement; a locked or damaged database says so first.
QString descrizioneErrore(const QSqlDatabase& db, const QSqlError& e, const QString& cosa)
{
    const long n = numeroErrore(e);
    if (n == ErrDb::Bloccato)
        return ErrDb::TestoBloccato(db.databaseName()) + QStringLiteral(" (") + cosa + QStringLiteral(")");
    if (n == ErrDb::NonUnDatabase)
        return ErrDb::TestoDanneggiato(db.databaseName(), testoErrore(e));
    return cosa + QStringLiteral(": ") + testoErrore(e);
}

QString abbreviato(const QString& sql)
{
    QString s = sql.simplified();
    // Collapses whitespace and keeps at most 300 characters of the statement for the message.
    return s.size() > 300 ? s.left(300) + QStringLiteral("...") : s;
}
} // namespace

int Database::Esegui(const QString& connessione, const QString& sql, int opzione)
{
    const Impl::Conn& c = d->trova(connessione);
    // With bit 64 of opzione the text runs as written; without it TraduttoreJet rewrites it for
    // the connection's dialect.
    const QString testo = (opzione & 64) ? sql : TraduttoreJet::Traduci(sql, c.dialetto);
    const QSqlDatabase db = QSqlDatabase::database(c.nomeQt, false);
    QSqlQuery q(db);
    if (!q.exec(testo))
        throw ErroreTelvar(numeroErrore(q.lastError()),
            descrizioneErrore(
                db, q.lastError(), QStringLiteral("Esecuzione di \"%1\" non riuscita").arg(abbreviato(sql))),
            QStringLiteral("Database.Esegui"));
    // The count the driver reports; Qt gives -1 when it cannot tell.
    return q.numRowsAffected();
}

QString Database::Schema(const QString& nome)
{
    // Schemas are read from the Qt resource tree under ":/schema/".
    QFile f(QStringLiteral(":/schema/") + nome);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreTelvar(ErrDb::FileNonTrovato, QStringLiteral("Schema '%1' non trovato.").arg(nome),
            QStringLiteral("Database.Schema"));
    return QString::fromUtf8(f.readAll());
}

void Database::EseguiScript(const QString& connessione, const QString& script)
{
    // Statements end with ";" outside quotes; "--" comments run to the end of the line.
    QString corrente;
    bool inStringa = false;
    // Each quote toggles the string state, so a doubled quote inside a string toggles twice and
    // stays inside it. A "--" between quotes is kept, and a comment is replaced by one newline.
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar ch = script[i];
        if (!inStringa && ch == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            while (i < script.size() && script[i] != u'\n')
                ++i;
            corrente += u'\n';
            continue;
        }
        if (ch == u'\'')
            inStringa = !inStringa;
        if (ch == u';' && !inStringa) {
            // Script statements run as written (bit 64), so they are not translated.
            if (!corrente.trimmed().isEmpty())
                Esegui(connessione, corrente, 64);
            corrente.clear();
            continue;
        }
        corrente += ch;
    }
    // A last statement without a closing semicolon still runs.
    if (!corrente.trimmed().isEmpty())
        Esegui(connessione, corrente, 64);
}

void Database::IniziaTransazione(const QString& connessione, int attesaBlocco)
{
    const Impl::Conn& c = d->trova(connessione);
    QSqlDatabase db = QSqlDatabase::database(c.nomeQt, false);
    // A negative attesaBlocco skips this branch and uses Qt's plain transaction, even on SQLite.
    if (attesaBlocco >= 0 && c.dialetto == DialettoSql::SQLite) {
        // A plain BEGIN takes the write lock only at the first update, where a second writer
        // would fail half-way: take it now, with a bounded wait.
        QSqlQuery q(db);
        // The wait applies only to BEGIN IMMEDIATE and is then set back to the 5000 ms used at
        // open.
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(attesaBlocco));
        const bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        // The error is kept before the next exec replaces lastError.
        const QSqlError e = q.lastError();
        q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        if (!ok)
            throw ErroreTelvar(numeroErrore(e),
                QStringLiteral("Inizio della transazione non riuscito: %1").arg(testoErrore(e)),
                QStringLiteral("Database.IniziaTransazione"));
        // A batch of a hundred thousand receivables is read, sorted and numbered in this unit: with
        // the engine's 2 MB of cache the sort goes through temporary files and the changed pages
        // spill to the file before the commit. The cache grows only as it is used, and goes back to
        // its size when the unit ends (the reports keep their memory flat).
        if (q.exec(QStringLiteral("PRAGMA cache_size")) && q.next()) {
            const qlonglong prima = q.value(0).toLongLong();
            // A negative cache_size is in KiB, so -65536 asks for 64 MiB. A size of 0 read back is
            // left alone, because 0 in cacheFuori means that no writing unit is open.
            if (prima != 0 && q.exec(QStringLiteral("PRAGMA cache_size = -65536")))
                c.cacheFuori = prima;
        }
        return;
    }
    // SQLite without a wait, and the ODBC dialects, begin through Qt.
    if (!db.transaction())
        throw ErroreTelvar(numeroErrore(db.lastError()),
            descrizioneErrore(db, db.lastError(), QStringLiteral("Inizio della transazione non riuscito")),
            QStringLiteral("Database.IniziaTransazione"));
    // On SQL Server the unit reads without waiting for other writers; a failure to set this is
    // ignored and the transaction stays open.
    if (c.dialetto == DialettoSql::SqlServer) {
        try {
            Esegui(connessione, QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"), 64);
        } catch (const ErroreTelvar&) {
        }
    }
}

namespace {

// The cache of a writing unit of work back to its size outside it.
void rimettiCache(QSqlDatabase& db, qlonglong& cacheFuori)
{
    // Zero means the cache was never enlarged, so nothing runs.
    if (cacheFuori == 0)
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheFuori));
    cacheFuori = 0;
}

} // namespace

void Database::ConfermaTransazione(const QString& connessione)
{
    const Impl::Conn& c = d->trova(connessione);
    QSqlDatabase db = QSqlDatabase::database(c.nomeQt, false);
    const bool confermata = db.commit();
    // After a failed commit cacheFuori is kept; AnnullaTransazione restores it whether or not its
    // rollback succeeds.
    if (confermata)
        rimettiCache(db, c.cacheFuori);
    if (!confermata)
        throw ErroreTelvar(numeroErrore(db.lastError()),
            descrizioneErrore(db, db.lastError(), QStringLiteral("Conferma della transazione non riuscita")),
            QStringLiteral("Database.ConfermaTransazione"));
    // Each end of a unit puts SQL Server back to READ COMMITTED; errors here are ignored.
    if (c.dialetto == DialettoSql::SqlServer) {
        try {
            Esegui(connessione, QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"), 64);
        } catch (const ErroreTelvar&) {
        }
    }
}

void Database::AnnullaTransazione(const QString& connessione)
{
    const Impl::Conn& c = d->trova(connessione);
    QSqlDatabase db = QSqlDatabase::database(c.nomeQt, false);
    const bool annullata = db.rollback();
    rimettiCache(db, c.cacheFuori);
    if (!annullata)
        throw ErroreTelvar(numeroErrore(db.lastError()),
            descrizioneErrore(db, db.lastError(), QStringLiteral("Annullamento della transazione non riuscito")),
            QStringLiteral("Database.AnnullaTransazione"));
    if (c.dialetto == DialettoSql::SqlServer) {
        try {
            Esegui(connessione, QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"), 64);
        } catch (const ErroreTelvar&) {
        }
    }
}

void Database::BloccaRighe(
    const QString& connessione, const QString& tabella, const QString& condizione, int attesaBlocco)
{
    const Impl::Conn& c = d->trova(connessione);
    // On SQLite no row is locked and the call returns at once.
    if (c.dialetto == DialettoSql::SQLite)
        return;
    const QString dove = TraduttoreJet::Traduci(
        QStringLiteral("SELECT 1 FROM ") + tabella + QStringLiteral(" WHERE ") + condizione, c.dialetto);
    QStringList sql;
    // SQL Server gets a session lock timeout, and UPDLOCK and ROWLOCK hints after the table name;
    // the hints go in only where the translated text still reads "FROM <tabella> WHERE".
    if (c.dialetto == DialettoSql::SqlServer) {
        sql << QStringLiteral("SET LOCK_TIMEOUT %1").arg(attesaBlocco);
        QString t = dove;
        t.replace(QStringLiteral("FROM ") + tabella + QStringLiteral(" WHERE"),
            QStringLiteral("FROM ") + tabella + QStringLiteral(" WITH (UPDLOCK, ROWLOCK) WHERE"));
        sql << t;
    } else {
        // PostgreSQL: SET LOCAL limits the timeout to the current transaction, and FOR UPDATE
        // holds the selected rows until it ends.
        sql << QStringLiteral("SET LOCAL lock_timeout = %1").arg(attesaBlocco) << dove + QStringLiteral(" FOR UPDATE");
    }
    QSqlQuery q(QSqlDatabase::database(c.nomeQt, false));
    for (const QString& s : sql) {
        // The statements run in order, and the first failure throws.
        if (q.exec(s))
            continue;
        const QString t = testoErrore(q.lastError());
        // PostgreSQL 55P03 "lock timeout", SQL Server 1222 "Lock request time out".
        const bool scaduto = t.contains(QLatin1String("lock timeout"), Qt::CaseInsensitive)
            || t.contains(QLatin1String("55P03")) || t.contains(QLatin1String("time out"), Qt::CaseInsensitive)
            || q.lastError().nativeErrorCode() == QLatin1String("1222");
        // A timeout, known by its text or by native code 1222, is reported as Bloccato.
        throw ErroreTelvar(scaduto ? ErrDb::Bloccato : numeroErrore(q.lastError()),
            QStringLiteral("Blocco delle righe di %1 non riuscito: %2").arg(tabella, t),
            QStringLiteral("Database.BloccaRighe"));
    }
}

void Database::ControllaIntegrita(const QString& connessione)
{
    const Impl::Conn& c = d->trova(connessione);
    if (c.dialetto != DialettoSql::SQLite)
        return;
    const QString file = QSqlDatabase::database(c.nomeQt, false).databaseName();
    // The quick check runs again only when it never completed or when the file or its "-wal" has
    // changed. Otherwise the stored result is reused, so repeated calls on an unchanged file cost
    // two file lookups.
    if (!c.controllato || improntaDi(file) != c.impronta)
        Impl::verifica(c);
    // A stored fault throws on every call until the file changes.
    if (!c.guasto.isEmpty())
        throw ErroreTelvar(ErrDb::NonUnDatabase, ErrDb::TestoDanneggiato(file, c.guasto),
            QStringLiteral("Database.ControllaIntegrita"));
}

void Database::ConfrontaConteggio(const QString& connessione, const QString& tabella, const QString& condizione)
{
    // Only SQLite files are cross-checked.
    const Impl::Conn& c = d->trova(connessione);
    if (c.dialetto != DialettoSql::SQLite)
        return;
    // One statement, so both counts see the same state of the file.
    const QString conIndici = TraduttoreJet::Traduci(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(tabella, condizione), DialettoSql::SQLite);
    // The second count puts NOT INDEXED after the first table name so that SQLite reads the table
    // itself: "SELECT count(*) FROM T WHERE N > 10" becomes "... FROM T NOT INDEXED WHERE N > 10".
    QString senzaIndici = conIndici;
    static const QRegularExpression da(
        QStringLiteral(R"(\bFROM\s+("?\w+"?))"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = da.match(senzaIndici);
    // FROM is looked for in the translated text; without it the check cannot be built.
    if (!m.hasMatch())
        throw ErroreTelvar(ErrDb::IstruzioneFallita,
            QStringLiteral("Conteggio di controllo non composto: %1").arg(conIndici),
            QStringLiteral("Database.ConfrontaConteggio"));
    senzaIndici.insert(m.capturedEnd(), QStringLiteral(" NOT INDEXED"));
    const QSqlDatabase db = QSqlDatabase::database(c.nomeQt, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Any failure other than a lock is taken as damage.
    if (!q.exec(QStringLiteral("SELECT (%1), (%2)").arg(conIndici, senzaIndici)) || !q.next()) {
        const QString t = testoErrore(q.lastError());
        if (ErrDb::EBloccato(t))
            throw ErroreTelvar(ErrDb::Bloccato, ErrDb::TestoBloccato(db.databaseName()),
                QStringLiteral("Database.ConfrontaConteggio"));
        throw ErroreTelvar(ErrDb::NonUnDatabase, ErrDb::TestoDanneggiato(db.databaseName(), t),
            QStringLiteral("Database.ConfrontaConteggio"));
    }
    const qlonglong indici = q.value(0).toLongLong(), tabellaIntera = q.value(1).toLongLong();
    // Different counts mean an index and its table disagree, for example 98 rows through the index
    // against 100 in the table.
    if (indici != tabellaIntera)
        throw ErroreTelvar(ErrDb::NonUnDatabase,
            QStringLiteral("Il database '%1' è danneggiato (%2: %3 righe lette attraverso gli indici, %4 nella "
                           "tabella).")
                .arg(MascheraPassword(db.databaseName()), tabella)
                .arg(indici)
                .arg(tabellaIntera),
            QStringLiteral("Database.ConfrontaConteggio"));
}

QString Database::FileDatabase(const QString& connessione) const
{
    const Impl::Conn& c = d->trova(connessione);
    // Empty for ODBC connections.
    return c.dialetto == DialettoSql::SQLite ? QSqlDatabase::database(c.nomeQt, false).databaseName() : QString();
}
