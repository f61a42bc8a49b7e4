#include "FileProvvisorio.h"

#include "ErroreTelvar.h"
#include "Gen.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void errore(const QString& testo) { throw ErroreTelvar(75, testo, QStringLiteral("FileProvvisorio")); }

QString errnoTesto() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A rename or a new entry is durable only once its folder is synced.
void sincronizzaCartella(const QString& file)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

FileProvvisorio::FileProvvisorio(QString finale)
    : m_finale(std::move(finale))
{
}

FileProvvisorio::~FileProvvisorio()
{
    if (m_file)
        Annulla();
}

void FileProvvisorio::Apri()
{
    const QFileInfo dato(m_finale);
    if (dato.fileName().isEmpty() || dato.isDir())
        errore(
            QStringLiteral("Impossibile creare il file %1: è il nome di una cartella, non di un file").arg(m_finale));
    // The folder as the system finds it, not as the text reads: "vecchia/../riba" with no
    // "vecchia" is no folder. From here on the file, its temporary file, the note and the
    // recovery all use this one path.
    const QString cartella = QFileInfo(dato.path()).canonicalFilePath();
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir())
        errore(QStringLiteral("Impossibile creare il file %1: la cartella %2 non esiste")
                   .arg(m_finale, QDir::toNativeSeparators(dato.path())));
    m_finale = cartella + QLatin1Char('/') + dato.fileName();
    const QFileInfo fi(m_finale);
    // Hidden, in the same folder (the rename must not cross file systems), recognisable.
    std::unique_ptr<QTemporaryFile> f;
    for (int prova = 0;; ++prova) {
        f = std::make_unique<QTemporaryFile>(
            fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX.tmp"));
        f->setAutoRemove(false);
        if (!f->open())
            errore(QStringLiteral("Impossibile creare il file %1: %2").arg(m_finale, f->errorString()));
        // Held while the run writes: a later run removes a temporary file only when nobody holds it.
        // Locked before it is given its name (asking for the name does that when the file system
        // creates it unnamed); where it is named at creation, another run's clean-up may take it
        // before the lock, and then a new one is made.
        const bool preso = ::flock(f->handle(), LOCK_EX | LOCK_NB) == 0;
        m_temp = f->fileName();
        struct stat st { };
        if (preso && !m_temp.isEmpty() && ::fstat(f->handle(), &st) == 0 && st.st_nlink > 0)
            break;
        if (prova == 5)
            errore(QStringLiteral("Impossibile creare il file %1: la cartella è in uso da un'altra elaborazione")
                       .arg(m_finale));
    }
    // The bank file gets the rights of a new file, not the private ones of a temporary file.
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    ::fchmod(f->handle(), 0666 & ~maschera);
    m_file = std::move(f);
    m_scritti = m_avviati = 0;
}

QIODevice* FileProvvisorio::Dispositivo() const { return m_file.get(); }

void FileProvvisorio::Scrivi(const QByteArray& dati)
{
    if (!m_file)
        errore(QStringLiteral("File %1 non aperto").arg(m_finale));
    if (m_file->write(dati) != dati.size())
        throw Gen::ErroreScrittura(m_finale, m_file->errorString(), QStringLiteral("FileProvvisorio"));
    m_scritti += dati.size();
    // The disk starts writing each megabyte while the run goes on, so the final sync has little
    // left to wait for (a hint only: Sincronizza still syncs everything).
    constexpr qint64 passo = 1024 * 1024;
    if (m_scritti - m_avviati >= passo && m_file->flush()) {
        ::sync_file_range(m_file->handle(), m_avviati, m_scritti - m_avviati, SYNC_FILE_RANGE_WRITE);
        m_avviati = m_scritti;
    }
}

void FileProvvisorio::Sincronizza()
{
    if (!m_file)
        errore(QStringLiteral("File %1 non aperto").arg(m_finale));
    if (!m_file->flush())
        throw Gen::ErroreScrittura(m_finale, m_file->errorString(), QStringLiteral("FileProvvisorio"));
    if (::fsync(m_file->handle()) != 0)
        throw Gen::ErroreScrittura(m_finale, errnoTesto(), QStringLiteral("FileProvvisorio"));
}

void FileProvvisorio::Pubblica()
{
    if (!m_file)
        errore(QStringLiteral("File %1 non aperto").arg(m_finale));
    // Renamed while still open and locked: once closed, another run's clean-up could take it.
    Rinomina(m_temp, m_finale);
    m_file->close();
    m_file.reset();
}

void FileProvvisorio::Annulla()
{
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (!m_temp.isEmpty())
        QFile::remove(m_temp);
}

void FileProvvisorio::Trattieni()
{
    if (m_file)
        m_file->close();
    m_file.reset();
    m_temp.clear();
}

void FileProvvisorio::Rinomina(const QString& da, const QString& a)
{
    if (::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) != 0)
        errore(QStringLiteral("Impossibile dare il nome %1 al file scritto: %2").arg(a, errnoTesto()));
    sincronizzaCartella(a);
}
