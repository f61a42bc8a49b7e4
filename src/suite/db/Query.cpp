#include "Query.h"

#include "Database.h"
#include "ErroreTelvar.h"
#include "TraduttoreJet.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <map>
#include <sqlite3.h>

namespace {

// A selection being read: a forward-only cursor, never a copy of its rows. On SQLite the statement
// runs on the connection's own handle: the values are made only for the columns asked, and the
// texts come as they are stored (UTF-8), not through a UTF-16 copy of every column of every row.
struct Aperta {
    QSqlQuery q;
    sqlite3* handle = nullptr; // SQLite: the connection the statement runs on
    sqlite3_stmt* st = nullptr;
    QString erroreDiretto; // SQLite: the engine's text of the last failure
    int codiceDiretto = SQLITE_OK;
    ~Aperta()
    {
        if (st)
            sqlite3_finalize(st);
    }
    QString testo; // the text run on the engine
    QString originale; // the text as the caller gave it
    QString nomeDb; // the database's name, for the locked error
    DialettoSql dialetto = DialettoSql::SQLite;
    QHash<QString, int> nomi; // lower-case qualified name or alias -> column
    QHash<QString, int> semplici; // lower-case column name -> column, -1 when ambiguous
    bool vuota = true;
    bool fine = true;
    bool suPrima = true; // still on the first row: PrimaRiga needs no new run
    quint64 serie = 0; // which opening this is, for callers that keep column numbers
    mutable QHash<QString, int> giaCercati; // names as the caller writes them -> column
};

void aggiungi(QHash<QString, int>& h, const QString& nome, int i)
{
    const QString k = nome.toLower();
    const auto it = h.find(k);
    if (it == h.end())
        h.insert(k, i);
    else if (*it != i)
        *it = -1;
}

// The column names as the driver gives them: without quotes and without the table.
QStringList nomiColonne(const Aperta& a)
{
    QStringList nomi;
    if (!a.st) {
        const QSqlRecord rec = a.q.record();
        for (int i = 0; i < rec.count(); ++i)
            nomi << rec.fieldName(i);
        return nomi;
    }
    for (int i = 0, n = sqlite3_column_count(a.st); i < n; ++i) {
        QString c = QString::fromUtf8(sqlite3_column_name(a.st, i)).remove(u'"');
        nomi << c.mid(c.lastIndexOf(u'.') + 1);
    }
    return nomi;
}

void indicizza(Aperta& a)
{
    const QStringList colonne = nomiColonne(a);
    const QList<TraduttoreJet::VoceSelect> voci = TraduttoreJet::VociSelect(a.originale);
    bool stella = false;
    for (const auto& v : voci)
        stella = stella || v.stella;
    if (!stella && voci.size() == colonne.size()) {
        for (int i = 0; i < voci.size(); ++i) {
            const auto& v = voci[i];
            if (!v.alias.isEmpty()) {
                aggiungi(a.nomi, v.alias, i);
            } else if (!v.colonna.isEmpty()) {
                if (!v.tabella.isEmpty())
                    aggiungi(a.nomi, v.tabella + u'.' + v.colonna, i);
                aggiungi(a.semplici, v.colonna, i);
            }
        }
    } else {
        for (int i = 0; i < colonne.size(); ++i)
            aggiungi(a.semplici, colonne[i], i);
    }
}

[[noreturn]] void errore(long numero, const QString& testo, const char* dove)
{
    throw ErroreTelvar(numero, testo, QStringLiteral("Query.") + QLatin1String(dove));
}

QString testoErrore(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

QString abbreviato(const QString& sql)
{
    QString s = sql.simplified();
    return s.size() > 300 ? s.left(300) + QStringLiteral("...") : s;
}

// A failed open or read; a database held by another writer gets the locked error.
[[noreturn]] void erroreLettura(const Aperta& a, const QString& cosa, const char* dove)
{
    const QString t = a.handle ? a.erroreDiretto : testoErrore(a.q.lastError());
    const QString codice = a.handle ? QString::number(a.codiceDiretto) : a.q.lastError().nativeErrorCode();
    if (ErrDb::EBloccato(t + u' ' + codice))
        errore(ErrDb::Bloccato,
            ErrDb::TestoBloccato(a.nomeDb) + QStringLiteral(" (") + cosa.arg(abbreviato(a.originale))
                + QStringLiteral(")"),
            dove);
    if (ErrDb::EDanneggiato(t))
        errore(ErrDb::NonUnDatabase, ErrDb::TestoDanneggiato(a.nomeDb, t), dove);
    errore(ErrDb::IstruzioneFallita, cosa.arg(abbreviato(a.originale)) + QStringLiteral(": ") + t, dove);
}

// SQLite: one step of the statement; false at its end. A failure keeps the engine's text.
bool passo(Aperta& a)
{
    const int r = sqlite3_step(a.st);
    if (r == SQLITE_ROW)
        return true;
    if (r != SQLITE_DONE) {
        a.codiceDiretto = sqlite3_extended_errcode(a.handle);
        a.erroreDiretto = QString::fromUtf8(sqlite3_errmsg(a.handle));
    }
    return false;
}

bool fallita(const Aperta& a) { return a.handle ? a.codiceDiretto != SQLITE_OK : a.q.lastError().isValid(); }

void esegui(Aperta& a, const char* dove)
{
    if (a.handle) {
        a.codiceDiretto = SQLITE_OK;
        a.erroreDiretto.clear();
        if (a.st) {
            sqlite3_reset(a.st);
        } else {
            const QByteArray t = a.testo.toUtf8();
            const char* resto = nullptr;
            const bool ok = sqlite3_prepare_v2(a.handle, t.constData(), int(t.size()), &a.st, &resto) == SQLITE_OK;
            // One statement a selection, as the driver takes it.
            const bool altre = ok && resto && !QByteArray(resto).trimmed().isEmpty();
            if (!ok || altre) {
                a.codiceDiretto = ok ? SQLITE_MISUSE : sqlite3_extended_errcode(a.handle);
                a.erroreDiretto = ok ? QStringLiteral("Unable to execute multiple statements at a time")
                                     : QString::fromUtf8(sqlite3_errmsg(a.handle));
                if (a.st) {
                    sqlite3_finalize(a.st);
                    a.st = nullptr;
                }
                erroreLettura(a, QStringLiteral("Apertura della selezione \"%1\" non riuscita"), dove);
            }
        }
        a.vuota = !passo(a);
        if (a.vuota && fallita(a))
            erroreLettura(a, QStringLiteral("Lettura della selezione \"%1\" non riuscita"), dove);
        a.fine = a.vuota;
        a.suPrima = true;
        return;
    }
    if (!a.q.exec(a.testo))
        erroreLettura(a, QStringLiteral("Apertura della selezione \"%1\" non riuscita"), dove);
    a.vuota = !a.q.next();
    if (a.vuota && fallita(a))
        erroreLettura(a, QStringLiteral("Lettura della selezione \"%1\" non riuscita"), dove);
    a.fine = a.vuota;
    a.suPrima = true;
}

// SQLite keeps dates as ISO text: give them back as dates, as the other engines do.
QVariant normalizza(const QVariant& v, DialettoSql d)
{
    if (d != DialettoSql::SQLite || v.typeId() != QMetaType::QString)
        return v;
    const QString& s = *static_cast<const QString*>(v.constData());
    if (s.size() < 10 || s.size() > 26 || s[4] != u'-' || s[7] != u'-')
        return v;
    if (s.size() == 10) {
        // A plain date, most date columns: read without the expression.
        int c[8];
        int j = 0;
        for (const qsizetype i : { 0, 1, 2, 3, 5, 6, 8, 9 }) {
            const char16_t u = s[i].unicode();
            if (u < u'0' || u > u'9')
                return v;
            c[j++] = u - u'0';
        }
        const QDate dt(c[0] * 1000 + c[1] * 100 + c[2] * 10 + c[3], c[4] * 10 + c[5], c[6] * 10 + c[7]);
        return dt.isValid() ? QVariant(dt) : v;
    }
    static const QRegularExpression re(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}(?:[ T]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)?$)"));
    if (!re.match(s).hasMatch())
        return v;
    if (s.size() == 10) {
        const QDate dt = QDate::fromString(s, Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : v;
    }
    QString iso = s;
    iso[10] = u'T';
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return dt.isValid() ? QVariant(dt) : v;
}

// The value of a column of the current row, as the Qt driver gives it.
QVariant grezzo(const Aperta& a, int c)
{
    if (!a.st)
        return a.q.value(c);
    if (c < 0 || c >= sqlite3_column_count(a.st))
        return {};
    switch (sqlite3_column_type(a.st, c)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(a.st, c));
    case SQLITE_FLOAT:
        return sqlite3_column_double(a.st, c);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(a.st, c)), sqlite3_column_bytes(a.st, c));
    default:
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(a.st, c)), sqlite3_column_bytes(a.st, c));
    }
}

// The connection's own handle, when it is a SQLite one.
sqlite3* handleSqlite(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

} // namespace

struct Query::Impl {
    std::map<QString, std::unique_ptr<Aperta>> aperte; // lower-case key
    int prossima = 1;
    // The selection found last, as the caller wrote its key: a batch reads one selection per row.
    mutable QString ultimaChiave;
    mutable Aperta* ultima = nullptr;

    Aperta& trova(const QString& chiave, const char* dove) const
    {
        if (ultima && chiave == ultimaChiave)
            return *ultima;
        const auto it = aperte.find(chiave.toLower());
        if (it == aperte.end())
            errore(ErrDb::OggettoNonValido, QStringLiteral("Selezione non aperta: '%1'").arg(chiave), dove);
        ultimaChiave = chiave;
        ultima = it->second.get();
        return *it->second;
    }
    void dimentica() const
    {
        ultima = nullptr;
        ultimaChiave.clear();
    }
};

namespace {
std::atomic<quint64> prossimaSerie { 1 };
}

Query::Query()
    : d(std::make_unique<Impl>())
{
}
Query::~Query() = default;

QString Query::ApriQuery(Database& db, const QString& connessione, const QString& nome, const QString& sql)
{
    const QString chiave = nome.trimmed().isEmpty() ? QStringLiteral("Q%1").arg(d->prossima++) : nome.trimmed();
    d->dimentica();
    d->aperte.erase(chiave.toLower());
    auto a = std::make_unique<Aperta>();
    a->serie = prossimaSerie++;
    a->dialetto = db.Dialetto(connessione);
    a->originale = sql;
    a->testo = TraduttoreJet::Traduci(sql, a->dialetto);
    const QSqlDatabase s = db.Connessione(connessione);
    a->nomeDb = s.databaseName();
    if (a->dialetto == DialettoSql::SQLite)
        a->handle = handleSqlite(s);
    if (!a->handle) {
        a->q = QSqlQuery(s);
        a->q.setForwardOnly(true);
    }
    esegui(*a, "ApriQuery");
    indicizza(*a);
    d->aperte[chiave.toLower()] = std::move(a);
    return chiave;
}

bool Query::NessunaRiga(const QString& chiave) const { return d->trova(chiave, "NessunaRiga").vuota; }

void Query::PrimaRiga(const QString& chiave)
{
    Aperta& a = d->trova(chiave, "PrimaRiga");
    if (!a.suPrima)
        esegui(a, "PrimaRiga"); // a forward cursor goes back to the start by running again
}

void Query::RigaSuccessiva(const QString& chiave)
{
    Aperta& a = d->trova(chiave, "RigaSuccessiva");
    if (a.fine)
        errore(ErrDb::RecordNonCorrente, QStringLiteral("Nessun record corrente."), "RigaSuccessiva");
    a.suPrima = false;
    if (!(a.st ? passo(a) : a.q.next())) {
        a.fine = true;
        if (fallita(a))
            erroreLettura(a, QStringLiteral("Lettura della selezione \"%1\" non riuscita"), "RigaSuccessiva");
    }
}

bool Query::FineQuery(const QString& chiave) const { return d->trova(chiave, "FineQuery").fine; }

QVariant Query::Campo(const QString& chiave, const QString& campo, const QVariant& valoreNull) const
{
    const Aperta& a = d->trova(chiave, "Campo");
    if (a.fine)
        errore(ErrDb::RecordNonCorrente, QStringLiteral("Nessun record corrente (campo %1).").arg(campo), "Campo");
    const QVariant v = grezzo(a, Colonna(chiave, campo));
    return v.isNull() ? valoreNull : normalizza(v, a.dialetto);
}

int Query::Colonna(const QString& chiave, const QString& campo) const
{
    const Aperta& a = d->trova(chiave, "Campo");
    if (const auto c = a.giaCercati.constFind(campo); c != a.giaCercati.cend())
        return *c;
    const QString k = campo.trimmed().toLower();
    int i = a.nomi.value(k, -2);
    if (i == -2)
        i = a.semplici.value(k, -2);
    if (i == -2) {
        // "IndSped.RagSoc" on a "SELECT IndSped.*": the bare column name.
        const qsizetype punto = k.lastIndexOf(u'.');
        if (punto >= 0) {
            const QString solo = k.mid(punto + 1);
            i = a.nomi.value(solo, -2);
            if (i == -2)
                i = a.semplici.value(solo, -2);
        }
    }
    if (i < 0)
        errore(ErrDb::CampoNonTrovato,
            i == -1 ? QStringLiteral("Il nome di campo '%1' è ambiguo nella selezione.").arg(campo)
                    : QStringLiteral("Elemento non trovato in questo insieme: campo '%1'.").arg(campo),
            "Campo");
    a.giaCercati.insert(campo, i);
    return i;
}

QVariant Query::Valore(const QString& chiave, int colonna, const QVariant& valoreNull) const
{
    const Aperta& a = d->trova(chiave, "Valore");
    if (a.fine)
        errore(ErrDb::RecordNonCorrente, QStringLiteral("Nessun record corrente (colonna %1).").arg(colonna), "Valore");
    const QVariant v = grezzo(a, colonna);
    return v.isNull() ? valoreNull : normalizza(v, a.dialetto);
}

void Query::Valori(const QString& chiave, const QList<int>& colonne, QVariantList& valori) const
{
    const Aperta& a = d->trova(chiave, "Valori");
    if (a.fine)
        errore(ErrDb::RecordNonCorrente, QStringLiteral("Nessun record corrente."), "Valori");
    valori.clear();
    valori.reserve(colonne.size());
    const bool sqlite = a.dialetto == DialettoSql::SQLite;
    for (const int c : colonne) {
        QVariant& v = valori.emplaceBack(grezzo(a, c));
        // Only a text shaped as a date can need a new value (see normalizza).
        if (sqlite && v.typeId() == QMetaType::QString) {
            const QString& s = *static_cast<const QString*>(v.constData());
            if (s.size() >= 10 && s[4] == u'-')
                v = normalizza(v, a.dialetto);
        }
    }
}

quint64 Query::Serie(const QString& chiave) const { return d->trova(chiave, "Serie").serie; }

void Query::ChiudiQuery(const QString& chiave)
{
    d->dimentica();
    d->aperte.erase(chiave.toLower());
}
