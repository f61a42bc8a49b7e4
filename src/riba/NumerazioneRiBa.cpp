/*
 * Numbers the receivables of a bank batch inside one database transaction, and keeps the written
 * files and the database in agreement even when a run is killed. Inizia opens the transaction,
 * locks the PagTipi rows of the batch's payment types and reads their counters. Numera queues each
 * receivable's number, and Scarica stores the queue once it reaches Serie: one multi-row UPDATE on
 * PostgreSQL, one prepared UPDATE per receivable on the other dialects. Conferma stores the rest
 * and the counters, then writes and syncs a note naming each temporary and final file. Only after
 * that does it commit, publish the files and delete the note; Annulla rolls back instead. Riprendi
 * scans a folder for notes of interrupted runs: it finishes their renames when the database shows
 * the batch committed, and otherwise discards their temporary files.
 */
#include "NumerazioneRiBa.h"

#include "Database.h"
#include "ErroreTelvar.h"
#include "FileProvvisorio.h"
#include "Gen.h"
#include "Istruzione.h"
#include "Query.h"
#include "Transazione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Sorgente = QStringLiteral("NumerazioneRiBa");
// First line of every note; leggiNota rejects any text that does not start with it.
const QByteArray Firma = "numerazione-telvar 1";

QString notaDi(const QString& file)
{
    const QFileInfo fi(file);
    // For example, /banca/riba.txt gives /banca/.riba.txt.numerazione: hidden, in the same folder,
    // and matched by the ".*.numerazione" filter in Riprendi.
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".numerazione");
}

void sincronizzaCartella(const QString& cartella)
{
    // Syncing the directory makes a creation, rename or removal in it durable; if the folder
    // cannot be opened, the sync is silently skipped.
    const int fd = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The note of a pending run, held open and locked by its run until the run is over.
struct Nota {
    QString percorso;
    int fd = -1;
    // Closing the descriptor also drops the flock that the run holds on the note.
    ~Nota()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct ContenutoNota {
    long distinta = 0;
    int anno = 0;
    QDate data;
    long effetti = 0;
    qlonglong somma = 0;
    QList<QPair<QString, QString>> file; // temporary, final
};

QByteArray scriviNota(const ContenutoNota& c)
{
    // One key=value per line; each file line carries the temporary and the final path, separated
    // by a tab.
    QByteArray t = Firma + '\n';
    t += "distinta=" + QByteArray::number(qlonglong(c.distinta)) + '\n';
    t += "anno=" + QByteArray::number(c.anno) + '\n';
    t += "data=" + c.data.toString(Qt::ISODate).toLatin1() + '\n';
    t += "effetti=" + QByteArray::number(qlonglong(c.effetti)) + '\n';
    t += "somma=" + QByteArray::number(c.somma) + '\n';
    for (const auto& f : c.file)
        t += "file=" + f.first.toUtf8() + '\t' + f.second.toUtf8() + '\n';
    return t;
}

bool leggiNota(const QByteArray& t, ContenutoNota& c)
{
    // Lines without '=' and unknown keys are ignored; a repeated key overwrites the earlier value,
    // while file lines accumulate.
    const QList<QByteArray> righe = t.split('\n');
    if (righe.isEmpty() || righe[0] != Firma)
        return false;
    for (const QByteArray& r : righe.mid(1)) {
        const qsizetype u = r.indexOf('=');
        if (u < 0)
            continue;
        const QByteArray k = r.left(u), v = r.mid(u + 1);
        if (k == "distinta")
            c.distinta = v.toLong();
        else if (k == "anno")
            c.anno = v.toInt();
        else if (k == "data")
            c.data = QDate::fromString(QString::fromLatin1(v), Qt::ISODate);
        else if (k == "effetti")
            c.effetti = v.toLong();
        else if (k == "somma")
            c.somma = v.toLongLong();
        else if (k == "file") {
            const QList<QByteArray> p = v.split('\t');
            if (p.size() == 2)
                c.file << qMakePair(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
        }
    }
    // A note counts as read only with a nonzero batch, a valid date and at least one file; effetti
    // is checked later by notaDellaCartella.
    return c.distinta != 0 && c.data.isValid() && !c.file.isEmpty();
}

// A note may name only the files of its own run: the final file it is named after, in its folder,
// and temporary files made from a final name there. A note that names anything else (copied from
// another installation, or written by hand) is not ours to act on.
bool notaDellaCartella(const ContenutoNota& c, const QString& percorsoNota)
{
    const QString cartella = QDir::cleanPath(QFileInfo(percorsoNota).absolutePath());
    const auto pulito = [](const QString& x) { return QDir::cleanPath(QFileInfo(x).absoluteFilePath()); };
    // The first pair's final name must lead back to this very note, and at least one receivable
    // must have been numbered.
    if (c.effetti <= 0 || c.file.isEmpty() || pulito(notaDi(c.file.first().second)) != pulito(percorsoNota))
        return false;
    for (const auto& [temp, finale] : c.file) {
        const QFileInfo t(temp), f(finale);
        // Both paths must be absolute and sit in the note's folder, and the temporary must not be
        // a symbolic link.
        if (!t.isAbsolute() || !f.isAbsolute() || QDir::cleanPath(t.absolutePath()) != cartella
            || QDir::cleanPath(f.absolutePath()) != cartella || t.isSymLink())
            return false;
        const QString inizio = u'.' + f.fileName() + u'.';
        const QString nome = t.fileName();
        // The temporary must be "." + final name + "." + six characters + ".tmp", i.e. ten
        // characters longer than inizio. For example, final riba.txt gives inizio ".riba.txt."
        // (10) and ".riba.txt.a1B2c3.tmp" (20).
        if (f.fileName().isEmpty() || nome.size() != inizio.size() + 10 || !nome.startsWith(inizio)
            || !nome.endsWith(QLatin1String(".tmp")))
            return false;
        // The six middle characters must be ASCII letters or digits, the same class the leftover
        // pattern in Riprendi accepts.
        for (qsizetype i = inizio.size(); i < inizio.size() + 6; ++i) {
            const char16_t u = nome[i].unicode();
            if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')))
                return false;
        }
    }
    return true;
}

// Locks a file of ours left in the folder; false when a live run holds it or it has just gone.
int prendiSeLibero(const QString& percorso)
{
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat a {
    }, b {};
    // A non-blocking exclusive lock fails while another process holds it. Comparing the inode of
    // the open descriptor with the one now at the path catches a file replaced or removed between
    // open and lock. On success the descriptor is returned still locked, and the caller closes it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &a) != 0
        || ::stat(QFile::encodeName(percorso).constData(), &b) != 0 || a.st_ino != b.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// attesaBlocco is the wait passed both to the transaction and to the row lock.
NumerazioneRiBa::NumerazioneRiBa(Database& db, QString connessione, int attesaBlocco)
    : m_db(db)
    , m_conn(std::move(connessione))
    , m_attesa(attesaBlocco)
{
}

NumerazioneRiBa::~NumerazioneRiBa() = default;

QString NumerazioneRiBa::Condizione() const
{
    const DialettoSql d = m_db.Dialetto(m_conn);
    // Selects the payment types used by any receivable of batch m_numDist in year m_anno that has
    // BanPresEffetti set; valid only after Inizia has set both fields.
    return QStringLiteral("PagTipo IN (SELECT PagTipo FROM Scadenze WHERE NumDist = ")
        + Gen::ValoreSql(qlonglong(m_numDist), TipoValore::Lungo, d) + QStringLiteral(" AND year(DataDist) = ")
        + Gen::ValoreSql(m_anno, TipoValore::Intero, d) + QStringLiteral(" AND BanPresEffetti is not null)");
}

void NumerazioneRiBa::Inizia(long numDist, int annoDist, const QDate& dataEffetto)
{
    m_numDist = numDist;
    m_anno = annoDist;
    m_data = dataEffetto;
    // Every per-run field is reset, so one object can number several batches in turn.
    m_contatori.clear();
    m_iniziali.clear();
    m_pendenti.clear();
    m_numerate = 0;
    m_sommaNumeri = 0;
    m_detentore.clear();
    m_confermata = false;
    try {
        // The transaction is opened first and the PagTipi rows are locked inside it; on an
        // ErroreTelvar the transaction is dropped before the error is rethrown.
        m_trans = std::make_unique<Transazione>(m_db, m_conn, m_attesa);
        m_db.BloccaRighe(m_conn, QStringLiteral("PagTipi"), Condizione(), m_attesa);
    } catch (const ErroreTelvar& e) {
        m_trans.reset();
        // Only a lock failure on PostgreSQL triggers a lookup of the holding session, to fill
        // m_detentore; any error in that lookup is swallowed, so the original one is what gets
        // rethrown.
        if (e.Numero() == ErrDb::Bloccato && m_db.Dialetto(m_conn) == DialettoSql::PostgreSQL) {
            // The holder's session, as the server shows it: its FOR UPDATE holds a row-share lock.
            try {
                Query q;
                const QString k = q.ApriQuery(m_db, m_conn, {},
                    QStringLiteral("SELECT a.usename AS utente, host(a.client_addr) AS indirizzo, a.client_port AS "
                                   "porta, a.application_name AS programma, a.xact_start AS inizio FROM pg_locks l "
                                   "JOIN pg_stat_activity a ON a.pid = l.pid WHERE l.relation = 'pagtipi'::regclass "
                                   "AND l.mode = 'RowShareLock' AND l.granted AND l.pid <> pg_backend_pid()"));
                // When several sessions hold the lock, only the first row returned is described.
                if (!q.NessunaRiga(k)) {
                    q.PrimaRiga(k);
                    // The server hides address, port and start of another user's session (all null);
                    // a session on the server's own socket has port -1 and no address.
                    const QVariant porta = q.Campo(k, QStringLiteral("porta"));
                    QString dove = q.Campo(k, QStringLiteral("indirizzo")).toString();
                    if (dove.isEmpty() && !Gen::Vuoto(porta) && porta.toInt() == -1)
                        dove = QStringLiteral("locale");
                    const QString prog = q.Campo(k, QStringLiteral("programma")).toString();
                    const QDateTime inizio = q.Campo(k, QStringLiteral("inizio")).toDateTime();
                    // Builds a text such as "utente X da locale (P), dalle 09:14:02", leaving out
                    // each part the server did not give.
                    m_detentore = QStringLiteral("utente ") + q.Campo(k, QStringLiteral("utente")).toString();
                    if (!dove.isEmpty())
                        m_detentore += QStringLiteral(" da ") + dove;
                    if (!prog.isEmpty())
                        m_detentore += QStringLiteral(" (") + prog + u')';
                    if (inizio.isValid())
                        m_detentore += QStringLiteral(", dalle ") + inizio.toString(QStringLiteral("HH:mm:ss"));
                }
                q.ChiudiQuery(k);
            } catch (...) {
            }
        }
        throw;
    }
    // The counters of the batch's types as they stand under the lock.
    {
        Query q;
        const QString k = q.ApriQuery(
            m_db, m_conn, {}, QStringLiteral("SELECT PagTipo, ProgrEffetti FROM PagTipi WHERE ") + Condizione());
        // There is no NessunaRiga check here; the loop relies on FineQuery being true at once on
        // an empty result.
        for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k))
            m_iniziali.insert(q.Campo(k, QStringLiteral("PagTipo")).toString(),
                static_cast<qlonglong>(Gen::ConvertiNumero(q.Campo(k, QStringLiteral("ProgrEffetti")))));
        q.ChiudiQuery(k);
    }
    const DialettoSql d = m_db.Dialetto(m_conn);
    // The server stores a thousand numbers with one statement (a round trip each); SQLite, in the
    // same process, runs one prepared statement per receivable on its own handle.
    m_insieme = d == DialettoSql::PostgreSQL;
    // The date is rendered once as an SQL literal for the multi-row statement.
    m_dataSql = Gen::ValoreSql(m_data, TipoValore::Data, d);
    m_pendenti.reserve(Serie);
    if (m_insieme)
        return;
    // SQLite keeps dates as ISO text; the ODBC drivers take a date.
    m_dataLegata = d == DialettoSql::SQLite ? QVariant(m_data.toString(Qt::ISODate)) : QVariant(m_data);
    // Prepared once and reused by every ScaricaUnoAUno call; Conferma and Annulla release it.
    m_aggiorna = std::make_unique<Istruzione>(m_db, m_conn,
        QStringLiteral("UPDATE Scadenze SET NumEffetto = ?, DataEffetto = ? WHERE Anno = ? AND NumProg = ?"));
}

long NumerazioneRiBa::Partenza(const QString& pagTipo)
{
    // Returns the highest counter among all the locked types, not only pagTipo's own; for example,
    // counters {A: 40, B: 55} give 55 for A, and also for a type not read.
    qlonglong v = m_iniziali.value(pagTipo, 0);
    for (const qlonglong c : std::as_const(m_iniziali))
        v = std::max(v, c);
    return static_cast<long>(v);
}

void NumerazioneRiBa::Numera(
    const QString& anno, const QString& numProg, qlonglong numero, const QString& pagTipo, qlonglong contatore)
{
    // Calls before Inizia, or after Conferma or Annulla, are refused.
    if (!m_trans)
        throw ErroreTelvar(ErrDb::OggettoNonValido, QStringLiteral("Numerazione non iniziata"), Sorgente);
    m_pendenti.append({ anno.toLongLong(), numProg.toLongLong(), numero });
    // The queue is stored as soon as it holds Serie receivables, before this receivable's counter
    // and totals are recorded.
    if (m_pendenti.size() >= Serie)
        Scarica();
    auto c = m_contatori.find(pagTipo);
    // A type's counter starts from its value under the lock and only grows: starting at 40,
    // contatore 42 and then 41 leave 42.
    if (c == m_contatori.end())
        c = m_contatori.insert(pagTipo, m_iniziali.value(pagTipo, 0));
    *c = std::max(*c, contatore);
    // The count and the sum of the numbers go into the note; Riprendi compares them with the
    // database to tell whether the commit happened.
    ++m_numerate;
    m_sommaNumeri += numero;
}

void NumerazioneRiBa::Fallito(const QString& cosa, const QSqlError& e) const
{
    // Always throws: Bloccato when the error text and native code look like a lock,
    // IstruzioneFallita otherwise.
    throw ErroreTelvar(
        ErrDb::EBloccato(e.text() + u' ' + e.nativeErrorCode()) ? ErrDb::Bloccato : ErrDb::IstruzioneFallita,
        cosa + QStringLiteral(": ") + e.text(), Sorgente);
}

void NumerazioneRiBa::Scarica()
{
    if (m_pendenti.isEmpty())
        return;
    if (!m_insieme) {
        ScaricaUnoAUno();
        return;
    }
    // The numbers in the text: whole numbers of our own reading only, so nothing typed by anybody
    // reaches it.
    QString sql;
    sql.reserve(128 + m_pendenti.size() * 24);
    // Produces UPDATE … FROM (VALUES (anno,numProg,numero),…) AS v; column1..column3 are
    // PostgreSQL's default names for the VALUES columns.
    sql += QStringLiteral("UPDATE Scadenze SET NumEffetto = v.column3, DataEffetto = ") + m_dataSql
        + QStringLiteral(" FROM (VALUES ");
    for (qsizetype i = 0; i < m_pendenti.size(); ++i) {
        const Numero& n = m_pendenti[i];
        if (i)
            sql += u',';
        sql += u'(' + QString::number(n.anno) + u',' + QString::number(n.numProg) + u',' + QString::number(n.numero)
            + u')';
    }
    sql += QStringLiteral(") AS v WHERE Scadenze.Anno = v.column1 AND Scadenze.NumProg = v.column2");
    QSqlQuery u(m_db.Connessione(m_conn));
    if (!u.exec(sql))
        Fallito(QStringLiteral("Aggiornamento di %1 scadenze non riuscito").arg(m_pendenti.size()), u.lastError());
    // On a mismatch, each queued receivable is checked so the error can name the missing one. If
    // all exist, the error reports the two counts instead.
    if (u.numRowsAffected() != m_pendenti.size()) {
        // A receivable in the file must carry its number: a vanished row is a failure, not a success.
        for (const Numero& n : std::as_const(m_pendenti)) {
            Query q;
            const QString k = q.ApriQuery(m_db, m_conn, {},
                QStringLiteral("SELECT count(*) AS n FROM Scadenze WHERE Anno = %1 AND NumProg = %2")
                    .arg(n.anno)
                    .arg(n.numProg));
            const bool trovata = Gen::ConvertiNumero(q.Campo(k, QStringLiteral("n"))) > 0;
            q.ChiudiQuery(k);
            if (!trovata)
                throw ErroreTelvar(ErrDb::RecordNonCorrente,
                    QStringLiteral("Scadenza %1/%2 non trovata: numero effetto non registrato")
                        .arg(n.anno)
                        .arg(n.numProg),
                    Sorgente);
        }
        throw ErroreTelvar(ErrDb::RecordNonCorrente,
            QStringLiteral("Numero effetto registrato su %1 scadenze invece di %2")
                .arg(u.numRowsAffected())
                .arg(m_pendenti.size()),
            Sorgente);
    }
    // The queue is cleared only after success; a throw leaves it as it was.
    m_pendenti.clear();
}

void NumerazioneRiBa::ScaricaUnoAUno()
{
    for (const Numero& n : std::as_const(m_pendenti)) {
        m_aggiorna->Lega(0, n.numero);
        m_aggiorna->Lega(1, m_dataLegata);
        m_aggiorna->Lega(2, n.anno);
        m_aggiorna->Lega(3, n.numProg);
        // A receivable in the file must carry its number: a vanished row is a failure, not a success.
        if (m_aggiorna->Esegui() == 0)
            throw ErroreTelvar(ErrDb::RecordNonCorrente,
                QStringLiteral("Scadenza %1/%2 non trovata: numero effetto non registrato").arg(n.anno).arg(n.numProg),
                Sorgente);
    }
    m_pendenti.clear();
}

void NumerazioneRiBa::Conferma(const QList<FileProvvisorio*>& file)
{
    if (!m_trans)
        throw ErroreTelvar(ErrDb::OggettoNonValido, QStringLiteral("Numerazione non iniziata"), Sorgente);
    // Stores any numbers still queued before the counters are written.
    Scarica();
    const DialettoSql d = m_db.Dialetto(m_conn);
    // Only counters that differ from their value under the lock are written; the default -1 makes
    // a type not among the initial counters always written.
    for (auto it = m_contatori.cbegin(); it != m_contatori.cend(); ++it)
        if (it.value() != m_iniziali.value(it.key(), -1))
            m_db.Esegui(m_conn,
                QStringLiteral("Update PagTipi set ProgrEffetti = ") + Gen::ValoreSql(it.value(), TipoValore::Lungo, d)
                    + QStringLiteral(" where PagTipo = ") + Gen::ValoreSql(it.key(), TipoValore::Testo, d));
    m_aggiorna.reset();

    // The note goes to the disk before the commit, so that a kill after the commit and before the
    // renames leaves what the next run needs to finish them.
    Nota nota;
    // A note is written only when there are files to rename.
    if (!file.isEmpty()) {
        ContenutoNota c { m_numDist, m_anno, m_data, m_numerate, m_sommaNumeri, {} };
        for (const FileProvvisorio* f : file)
            c.file << qMakePair(f->Temporaneo(), QFileInfo(f->Finale()).absoluteFilePath());
        nota.percorso = notaDi(file.first()->Finale());
        // A new file of a name nobody could have laid in the folder beforehand (the bank folder is
        // often shared: a link put at a fixed name would have the note written through it).
        QByteArray modello = QFile::encodeName(nota.percorso) + ".XXXXXX.tmp";
        // mkostemps fills in the six X's, keeping the four-character ".tmp" suffix, and creates
        // the file only if the name is new. A draft left by a killed run matches the leftover
        // pattern in Riprendi.
        nota.fd = ::mkostemps(modello.data(), 4, O_CLOEXEC);
        const QString provv = QFile::decodeName(modello);
        // The draft is locked before it is written. The lock travels with the descriptor through
        // the rename, so Riprendi's prendiSeLibero skips the note while this run lives.
        if (nota.fd < 0 || ::flock(nota.fd, LOCK_EX) != 0) {
            if (nota.fd >= 0)
                QFile::remove(provv);
            throw ErroreTelvar(75, QStringLiteral("Impossibile scrivere la nota %1").arg(provv), Sorgente);
        }
        const QByteArray t = scriviNota(c);
        // A short write, a failed fsync or a failed rename all remove the draft and abort before
        // the commit.
        if (::write(nota.fd, t.constData(), size_t(t.size())) != t.size() || ::fsync(nota.fd) != 0
            || ::rename(QFile::encodeName(provv).constData(), QFile::encodeName(nota.percorso).constData()) != 0) {
            QFile::remove(provv);
            throw ErroreTelvar(75, QStringLiteral("Impossibile scrivere la nota %1").arg(nota.percorso), Sorgente);
        }
        // Syncs the folder so that the renamed note is on disk before the commit.
        sincronizzaCartella(QFileInfo(nota.percorso).absolutePath());
    }
    try {
        // If the commit fails, the note is removed so that no later run renames files that were
        // never numbered; without files the path is empty.
        m_trans->Conferma();
    } catch (...) {
        QFile::remove(nota.percorso);
        throw;
    }
    m_trans.reset();
    m_confermata = true;
    // Committed: from here the files must take their names (or the note stays for the next run).
    for (FileProvvisorio* f : file)
        f->Pubblica();
    if (!nota.percorso.isEmpty()) {
        // The note goes only after every file has been published, and the folder is synced again.
        QFile::remove(nota.percorso);
        sincronizzaCartella(QFileInfo(nota.percorso).absolutePath());
    }
}

void NumerazioneRiBa::Annulla()
{
    // The statement is released before the rollback; the call is harmless when no transaction is
    // open.
    m_aggiorna.reset();
    m_pendenti.clear();
    if (m_trans)
        m_trans->Annulla();
    m_trans.reset();
}

QStringList NumerazioneRiBa::Riprendi(Database& db, const QString& connessione, const QString& cartella)
{
    QStringList avvisi;
    QStringList trattenuti; // named by a note left in place: not a killed run's leftover
    const QDir dir(cartella);
    const DialettoSql d = db.Dialetto(connessione);
    const QStringList note = dir.entryList({ QStringLiteral(".*.numerazione") }, QDir::Files | QDir::Hidden);
    for (const QString& n : note) {
        const QString percorso = dir.filePath(n);
        // A note locked by a live run is skipped.
        const int fd = prendiSeLibero(percorso);
        if (fd < 0)
            continue; // a live run holds it
        QFile f;
        ContenutoNota c;
        // DontCloseHandle keeps the descriptor, and with it the lock, open after f.close(), until
        // the explicit ::close.
        const bool letta = f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) && leggiNota(f.readAll(), c);
        f.close();
        // An unreadable note stays in place; its files are not added to trattenuti, so the sweep
        // below may remove its temporaries.
        if (!letta) {
            ::close(fd);
            avvisi << QStringLiteral("Nota di uno scarico interrotto non leggibile: %1").arg(percorso);
            continue;
        }
        // A note naming foreign files stays in place, and its temporary paths are kept out of the
        // sweep below.
        if (!notaDellaCartella(c, percorso)) {
            ::close(fd);
            for (const auto& f : std::as_const(c.file))
                trattenuti << QDir::cleanPath(QFileInfo(f.first).absoluteFilePath());
            avvisi << QStringLiteral("Nota di uno scarico interrotto non valida (nomina file estranei allo "
                                     "scarico), lasciata com'è: %1")
                          .arg(percorso);
            continue;
        }
        Query q;
        // For example, a note with effetti=3 and somma=306 (numbers 101, 102, 103) counts as
        // committed only if the batch's receivables with that DataEffetto are exactly three and
        // sum to 306.
        const QString k = q.ApriQuery(db, connessione, {},
            QStringLiteral("SELECT count(*) AS n, sum(NumEffetto) AS s FROM Scadenze WHERE NumDist = ")
                + Gen::ValoreSql(qlonglong(c.distinta), TipoValore::Lungo, d) + QStringLiteral(" AND year(DataDist) = ")
                + Gen::ValoreSql(c.anno, TipoValore::Intero, d)
                + QStringLiteral(" AND BanPresEffetti is not null AND DataEffetto = ")
                + Gen::ValoreSql(c.data, TipoValore::Data, d));
        q.PrimaRiga(k);
        const bool confermata = Gen::ConvertiNumero(q.Campo(k, QStringLiteral("n"))) == c.effetti
            && qlonglong(Gen::ConvertiNumero(q.Campo(k, QStringLiteral("s")))) == c.somma;
        q.ChiudiQuery(k);
        bool sospesa = false;
        for (const auto& [temp, finale] : c.file) {
            // A temporary that no longer exists is taken as already renamed.
            if (!QFile::exists(temp))
                continue; // already renamed
            if (confermata) {
                try {
                    // If this rename fails, the note is kept and the temporary is held back from
                    // the sweep below.
                    FileProvvisorio::Rinomina(temp, finale);
                } catch (const ErroreTelvar& e) {
                    // The note stays for a later run; this folder's other exports go on meanwhile.
                    sospesa = true;
                    trattenuti << QDir::cleanPath(QFileInfo(temp).absoluteFilePath());
                    avvisi << QStringLiteral("Scarico interrotto della distinta %1 del %2 non completato: %3. Le "
                                             "scadenze sono numerate e il file completo è %4: liberare il nome "
                                             "%5 e rieseguire, oppure rinominarlo a mano ed eliminare la nota %6")
                                  .arg(c.distinta)
                                  .arg(c.data.toString(QStringLiteral("dd/MM/yyyy")), e.Descrizione(), temp, finale,
                                      percorso);
                    continue;
                }
                avvisi << QStringLiteral("Completato lo scarico interrotto della distinta %1 del %2: le scadenze "
                                         "erano già numerate, il file %3 ha ora il suo nome")
                              .arg(c.distinta)
                              .arg(c.data.toString(QStringLiteral("dd/MM/yyyy")), finale);
            } else {
                // Not committed: the temporary is deleted, as it was never delivered.
                QFile::remove(temp);
                avvisi << QStringLiteral("Scartato lo scarico interrotto della distinta %1 del %2: nessuna "
                                         "scadenza numerata, il file %3 non era stato consegnato")
                              .arg(c.distinta)
                              .arg(c.data.toString(QStringLiteral("dd/MM/yyyy")), finale);
            }
        }
        // The note is deleted unless one of its renames failed; the lock goes with the close
        // either way.
        if (!sospesa)
            QFile::remove(percorso);
        ::close(fd);
    }
    // Temporary files (and note drafts) of runs killed before their note was in place: incomplete,
    // never numbered.
    static const QRegularExpression provvisorio(QStringLiteral(R"(^\..+\.[A-Za-z0-9]{6}\.tmp$)"));
    for (const QString& n : dir.entryList({ QStringLiteral(".*.tmp") }, QDir::Files | QDir::Hidden)) {
        // Files held back by a note left in place are spared.
        if (!provvisorio.match(n).hasMatch() || trattenuti.contains(QDir::cleanPath(dir.absoluteFilePath(n))))
            continue;
        // A leftover still locked by a live run, such as a note draft being written, is left
        // alone.
        const int fd = prendiSeLibero(dir.filePath(n));
        if (fd < 0)
            continue;
        QFile::remove(dir.filePath(n));
        ::close(fd);
    }
    // The folder is synced only when there were notes; removals made by the sweep alone are not
    // synced here.
    if (!note.isEmpty())
        sincronizzaCartella(cartella);
    return avvisi;
}
