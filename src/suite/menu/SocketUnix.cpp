/*
 * Implements a nonblocking Unix domain stream socket as a QIODevice, and a listener that turns
 * each accepted connection into one. Incoming bytes go from the descriptor into m_lettura, either
 * from the read notifier on the event loop or from waitForReadyRead, and leave through readData.
 * Outgoing bytes queue in m_scrittura and are pushed out by Svuota; the write notifier is enabled
 * only while something is queued. Loss of the peer reaches Interrompi through Perso, which closes
 * the descriptor, drops the write queue and emits Disconnesso. Data already received stays
 * readable after that.
 */
#include "SocketUnix.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Fills a sockaddr_un for the path. The path must be shorter than sun_path, so that the zeroed
// last byte stays as the terminating NUL; an empty path is refused too.
bool Indirizzo(const QString& percorso, sockaddr_un& a, QString* errore)
{
    const QByteArray nome = QFile::encodeName(percorso);
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    if (nome.isEmpty() || size_t(nome.size()) >= sizeof a.sun_path) {
        if (errore)
            *errore = QStringLiteral("percorso del canale troppo lungo: %1").arg(percorso);
        return false;
    }
    std::memcpy(a.sun_path, nome.constData(), size_t(nome.size()));
    return true;
}

QString TestoErrno(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Waits for the descriptor to be ready for events, retrying on signals; the events that came
// (everything asked for on an error, so that the read or write reports it), 0 on time out.
short Attendi(int fd, short eventi, const QDeadlineTimer& scadenza)
{
    for (;;) {
        pollfd p { fd, eventi, 0 };
        const qint64 resto = scadenza.remainingTime();
        // A deadline with no end gives a negative remaining time, which poll takes as waiting
        // forever. Finite times are capped at 2^30 ms to fit poll's int argument.
        const int r = ::poll(&p, 1, resto < 0 ? -1 : int(std::min<qint64>(resto, 1 << 30)));
        if (r > 0)
            return (p.revents & (POLLERR | POLLHUP)) ? eventi : p.revents;
        if (r == 0)
            return 0;
        // A poll failure other than a signal is returned as all the asked events, so the caller's
        // read or write runs and meets the error itself.
        if (errno != EINTR)
            return eventi;
    }
}
} // namespace

SocketUnix* SocketUnix::Connetti(const QString& percorso, QString* errore, QObject* parent)
{
    sockaddr_un a;
    if (!Indirizzo(percorso, a, errore))
        return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (errore)
            *errore = TestoErrno(errno);
        return nullptr;
    }
    int r;
    // connect runs on a descriptor that is still blocking; the socket becomes nonblocking only in
    // the constructor.
    do
        r = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        if (errore)
            *errore = TestoErrno(errno);
        ::close(fd);
        return nullptr;
    }
    return new SocketUnix(fd, parent);
}

SocketUnix::SocketUnix(int fd, QObject* parent)
    : QIODevice(parent)
    , m_fd(fd)
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    // Unbuffered: QIODevice keeps no buffer of its own, so m_lettura is the one place where
    // received bytes wait.
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    m_notificaLettura = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notificaLettura, &QSocketNotifier::activated, this, [this] {
        // readyRead is emitted only when bytes came, and before Perso, so a reader gets the last
        // data before Disconnesso.
        const qint64 prima = m_lettura.size();
        const bool vivo = Ricevi();
        if (m_lettura.size() > prima)
            emit readyRead();
        if (!vivo)
            Perso();
    });
    m_notificaScrittura = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Write, this);
    // Kept off until Svuota leaves bytes queued. A connected socket is nearly always writable, so
    // an enabled notifier would keep waking the loop.
    m_notificaScrittura->setEnabled(false);
    connect(m_notificaScrittura, &QSocketNotifier::activated, this, [this] { Svuota(); });
}

SocketUnix::~SocketUnix()
{
    if (m_fd >= 0)
        ChiudiDescrittore();
}

bool SocketUnix::Ricevi()
{
    if (m_fd < 0)
        return false;
    // A bounded slice per call: a peer that keeps writing must not be read into memory all at once
    // before the reader has had a look. The rest stays in the socket and wakes the loop again.
    constexpr qsizetype kMassimoPerVolta = 256 * 1024;
    char blocco[16384];
    // Example: with 16 KiB per read, the loop stops after 16 full reads (256 KiB) and returns
    // true. The notifier fires again for what is left.
    for (qsizetype letti = 0; letti < kMassimoPerVolta;) {
        const ssize_t n = ::read(m_fd, blocco, sizeof blocco);
        if (n > 0) {
            m_lettura.append(blocco, qsizetype(n));
            letti += qsizetype(n);
            continue;
        }
        // A read of zero bytes means the peer closed its end. Any error other than EAGAIN or
        // EWOULDBLOCK also counts as a lost peer.
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

void SocketUnix::Svuota()
{
    while (m_fd >= 0 && !m_scrittura.isEmpty()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE,
        // which by default ends the process.
        const ssize_t n = ::send(m_fd, m_scrittura.constData(), size_t(m_scrittura.size()), MSG_NOSIGNAL);
        if (n > 0) {
            // A partial send removes only the bytes the socket took; the loop retries the rest
            // until the socket would block.
            m_scrittura.remove(0, qsizetype(n));
            emit bytesWritten(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The peer went: what is left cannot be delivered.
        m_scrittura.clear();
        Perso();
        return;
    }
    if (m_notificaScrittura)
        m_notificaScrittura->setEnabled(m_fd >= 0 && !m_scrittura.isEmpty());
}

void SocketUnix::Perso() { Interrompi(); }

void SocketUnix::ChiudiDescrittore()
{
    // Possibly from inside a notifier's own signal: they go once control is back in the loop.
    for (QSocketNotifier* n : { m_notificaLettura, m_notificaScrittura })
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    m_notificaLettura = nullptr;
    m_notificaScrittura = nullptr;
    ::close(m_fd);
    // Every other method tests m_fd >= 0 to see whether the socket is open. The pending writes are
    // dropped together with the descriptor.
    m_fd = -1;
    m_scrittura.clear();
}

qint64 SocketUnix::readData(char* dati, qint64 massimo)
{
    const qint64 n = std::min<qint64>(massimo, m_lettura.size());
    std::memcpy(dati, m_lettura.constData(), size_t(n));
    m_lettura.remove(0, qsizetype(n));
    // Bytes received before the close are still handed out. The end of data (-1) is reported only
    // once the buffer is empty and the descriptor is gone.
    if (n == 0 && m_fd < 0)
        return -1;
    return n;
}

qint64 SocketUnix::writeData(const char* dati, qint64 n)
{
    if (m_fd < 0)
        return -1;
    // Reports all n bytes as written. What the socket does not take now stays queued for the write
    // notifier or waitForBytesWritten.
    m_scrittura.append(dati, qsizetype(n));
    Svuota();
    return n;
}

bool SocketUnix::flush()
{
    Svuota();
    return m_scrittura.isEmpty();
}

bool SocketUnix::waitForReadyRead(int msecs)
{
    const QDeadlineTimer scadenza(msecs);
    while (m_fd >= 0) {
        // The rest of a request the socket did not take at once goes out meanwhile: its reply
        // cannot come before it.
        const short pronti = Attendi(m_fd, m_scrittura.isEmpty() ? POLLIN : POLLIN | POLLOUT, scadenza);
        if (pronti == 0)
            return false;
        if (pronti & POLLOUT)
            Svuota();
        if (!(pronti & POLLIN))
            continue;
        const qint64 prima = m_lettura.size();
        const bool vivo = Ricevi();
        const bool nuovi = m_lettura.size() > prima;
        if (nuovi)
            emit readyRead();
        if (!vivo) {
            Perso();
            // When the peer has closed, the result is true only if this last read brought bytes,
            // so the caller still handles them.
            return nuovi;
        }
        if (nuovi)
            return true;
    }
    return false;
}

bool SocketUnix::waitForBytesWritten(int msecs)
{
    const QDeadlineTimer scadenza(msecs);
    Svuota();
    while (m_fd >= 0 && !m_scrittura.isEmpty()) {
        if (Attendi(m_fd, POLLOUT, scadenza) == 0)
            return false;
        Svuota();
    }
    return m_scrittura.isEmpty();
}

void SocketUnix::Chiudi()
{
    if (m_fd < 0)
        return;
    // Waits at most 2000 ms for the queued bytes; whatever is still queued after that is dropped
    // by Perso.
    waitForBytesWritten(2000);
    Perso();
}

void SocketUnix::Interrompi()
{
    if (m_fd < 0)
        return;
    ChiudiDescrittore();
    emit Disconnesso();
}

AscoltoUnix::AscoltoUnix(QObject* parent)
    : QObject(parent)
{
}

AscoltoUnix::~AscoltoUnix()
{
    if (m_fd < 0)
        return;
    // Removes the socket file as well, because bind on a path fails while a file exists there.
    delete m_notifica;
    ::close(m_fd);
    ::unlink(QFile::encodeName(m_percorso).constData());
}

bool AscoltoUnix::Ascolta(const QString& percorso, QString* errore)
{
    sockaddr_un a;
    // A second Ascolta on the same object is refused while its descriptor is open.
    if (m_fd >= 0 || !Indirizzo(percorso, a, errore))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (errore)
            *errore = TestoErrno(errno);
        return false;
    }
    // Created with no access for others from the start, not opened up and then closed.
    const mode_t prima = ::umask(0177);
    const int r = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    // errno is saved right after bind, so the message reports bind's failure and not a later
    // call's.
    const int e = errno;
    ::umask(prima);
    if (r != 0 || ::listen(fd, 50) != 0) {
        if (errore)
            *errore = TestoErrno(r != 0 ? e : errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_percorso = percorso;
    m_notifica = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifica, &QSocketNotifier::activated, this, &AscoltoUnix::Accetta);
    return true;
}

void AscoltoUnix::Accetta()
{
    for (;;) {
        // The listening socket is nonblocking, so the loop accepts every waiting connection and
        // stops at EAGAIN.
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // ECONNABORTED means a client went away before it was accepted; the loop moves on to
            // the next one.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: none left; anything else: the next notification retries
        }
        emit NuovoCollegamento(new SocketUnix(fd));
    }
}
