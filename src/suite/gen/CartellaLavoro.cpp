/*
 * Gives each run a private working folder named "lavoro-" plus its process id, under a base folder
 * that Base picks and checks. Percorso makes the folder on first call, first clearing away folders
 * of dead runs through PulisciAbbandonate, and keeps the path in g_percorso. Pulisci deletes it
 * and runs again as a Qt post routine once an application object exists. CartellaPrivata is the
 * single check for both the base folder and the run folder.
 */
#include "CartellaLavoro.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace CartellaLavoro {

namespace {
    QString g_percorso;
    bool g_registrata = false;
    const QLatin1String kPrefisso("lavoro-");

    // A folder of ours, no symlink, no rights for group and others; created 0700 when missing.
    bool CartellaPrivata(const QString& p)
    {
        const QByteArray b = QFile::encodeName(p);
        // EEXIST is accepted so that an existing folder is reused, but only after it passes the
        // ownership and mode checks below.
        if (::mkdir(b.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st { };
        // lstat does not follow a symlink, so a link in this place fails S_ISDIR even when it
        // points to a directory.
        if (::lstat(b.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            return false;
        // Any read, write or search bit for group or others rejects the folder; the owner's bits
        // are not checked.
        return (st.st_mode & 077) == 0;
    }

    bool ProcessoVivo(qint64 pid)
    {
        // Zero and negative ids would address process groups in kill, so they are never treated as
        // living.
        if (pid <= 0)
            return false;
        // Signal 0 only tests whether the process exists; EPERM means it exists but belongs to
        // another user, so its folder is kept.
        return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
    }
} // namespace

QString Base()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty()) {
        const QString b = QFile::decodeName(xdg) + QStringLiteral("/telvar");
        if (CartellaPrivata(b))
            return b;
    }
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString b = cache + QStringLiteral("/telvar");
    return CartellaPrivata(b) ? b : QString();
}

int PulisciAbbandonate()
{
    const QString base = Base();
    if (base.isEmpty())
        return 0;
    int n = 0;
    const QStringList nomi = QDir(base).entryList({ kPrefisso + QLatin1Char('*') }, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& nome : nomi) {
        bool ok = false;
        // "lavoro-abc" fails toLongLong and is skipped, so folders not named by a number are never
        // removed.
        const qint64 pid = nome.mid(kPrefisso.size()).toLongLong(&ok);
        if (!ok || pid == QCoreApplication::applicationPid() || ProcessoVivo(pid))
            continue;
        if (QDir(base + QLatin1Char('/') + nome).removeRecursively())
            ++n;
    }
    return n;
}

QString Percorso()
{
    // The cached path is reused only while the folder still exists; if something removed it, a new
    // one is made.
    if (!g_percorso.isEmpty() && QFileInfo::exists(g_percorso))
        return g_percorso;
    const QString base = Base();
    if (base.isEmpty())
        return {};
    PulisciAbbandonate();
    const QString p = base + QLatin1Char('/') + kPrefisso + QString::number(QCoreApplication::applicationPid());
    if (!CartellaPrivata(p))
        return {};
    g_percorso = p;
    // Without an application object there is nothing to attach the post routine to, so
    // registration waits for a later call.
    if (!g_registrata && QCoreApplication::instance()) {
        g_registrata = true;
        qAddPostRoutine(&Pulisci);
    }
    return g_percorso;
}

void Pulisci()
{
    if (!g_percorso.isEmpty())
        QDir(g_percorso).removeRecursively();
    // Clearing the path makes the next Percorso call create the folder again.
    g_percorso.clear();
}

} // namespace CartellaLavoro
