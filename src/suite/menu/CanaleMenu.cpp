/*
 * Carries length-framed JSON messages both ways between this process and the menu over a Unix
 * socket. Each frame is a 4-byte big-endian length and then a compact JSON object with "t" ("req"
 * or "rep") and a numeric "id". LeggiDati cuts frames out of m_buffer and ElaboraFrame routes
 * them: a reply goes to a callback in m_inAttesa or to m_risposte for a blocking Chiama, and a
 * request is queued in m_richieste and served one per event-loop turn by ServiProssima through
 * m_gestore. Limits on frame size, unsent bytes and queued requests close the link through
 * Interrompi, whose m_rifiutato stops all further reading and writing. Rifiuta logs bad frames
 * with a cap per period.
 */
#include "CanaleMenu.h"

#include "ErroreTelvar.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Each request to the menu with QT_LOGGING_RULES="telvar.menu.debug=true".
Q_LOGGING_CATEGORY(lcMenuLink, "telvar.menu", QtInfoMsg)

CanaleMenu::CanaleMenu(SocketUnix* socket, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
{
    // The channel becomes the socket's parent, so the socket goes when the channel does.
    socket->setParent(this);
    QString dettaglio;
    // Only a peer running as the same user is served; any other is cut off before the signals are
    // connected, so nothing is read from it.
    if (!PeerStessoUtente(socket, &dettaglio)) {
        qCWarning(lcMenuLink) << "Collegamento rifiutato:" << dettaglio;
        m_rifiutato = true;
        socket->Interrompi();
        return;
    }
    connect(socket, &SocketUnix::readyRead, this, &CanaleMenu::LeggiDati);
    connect(socket, &SocketUnix::Disconnesso, this, &CanaleMenu::Disconnesso);
    // Data that was already buffered before the connections is read on the next event-loop turn
    // instead of waiting for more to arrive.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CanaleMenu::LeggiDati, Qt::QueuedConnection);
}

CanaleMenu::~CanaleMenu()
{
    // Any silenced rejections still waiting for their summary are logged before the channel goes.
    RiassumiRifiuti();
    Chiudi();
}

// A rejected or interrupted channel counts as disconnected even while its socket is still open.
bool CanaleMenu::Connesso() const { return !m_rifiutato && m_socket && m_socket->Connesso(); }

void CanaleMenu::Chiudi()
{
    if (m_socket)
        m_socket->Chiudi();
}

void CanaleMenu::Scrivi(const QJsonObject& o)
{
    if (!Connesso())
        throw ErroreTelvar(5, QStringLiteral("Il collegamento con il menu non è attivo"), QStringLiteral("MenuLink"));
    const QByteArray dati = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // The same DimensioneMassima bounds incoming frames in LeggiDati.
    if (dati.size() > DimensioneMassima)
        throw ErroreTelvar(7, QStringLiteral("Messaggio per il menu troppo grande (%1 byte)").arg(dati.size()),
            QStringLiteral("MenuLink"));
    // Length and body in one write: two would wake the peer twice for one frame.
    QByteArray frame(4 + dati.size(), Qt::Uninitialized);
    // A 300-byte body, for example, gets the length bytes 00 00 01 2C in front.
    qToBigEndian<quint32>(quint32(dati.size()), frame.data());
    std::memcpy(frame.data() + 4, dati.constData(), size_t(dati.size()));
    // Flushing first makes bytesToWrite count only what the peer has not yet taken.
    m_socket->flush();
    const qint64 daInviare = m_socket->bytesToWrite();
    // When the new frame would bring unsent data past DaInviareMassimo, the link is closed and the
    // caller gets error 5 rather than a growing send buffer.
    if (daInviare + frame.size() > DaInviareMassimo) {
        // A peer that does not read would make us hold every reply in memory.
        qCWarning(lcMenuLink).noquote() << QStringLiteral(
            "Messaggio non inviato: il processo collegato non legge "
            "(%1 byte ancora da inviare, massimo %2); collegamento chiuso")
                                               .arg(daInviare)
                                               .arg(DaInviareMassimo);
        Interrompi();
        throw ErroreTelvar(5, QStringLiteral("Il collegamento con il menu è stato chiuso: l'altro lato non legge"),
            QStringLiteral("MenuLink"));
    }
    m_socket->write(frame);
    m_socket->flush();
}

void CanaleMenu::Interrompi()
{
    // Partial input and queued requests are dropped, and m_rifiutato makes Connesso false, so
    // later replies are not written.
    m_rifiutato = true;
    m_buffer.clear();
    m_richieste.clear();
    m_byteRichieste = 0;
    if (m_socket)
        m_socket->Interrompi();
}

namespace {
// A burst of rejected frames must not flood the log: this many lines per period, then one summary.
constexpr int kRifiutiPerPeriodo = 5;
constexpr int kPeriodoRifiutiMs = 10000;
} // namespace

void CanaleMenu::Rifiuta(const QString& motivo)
{
    // A period starts at the first rejection, or once kPeriodoRifiutiMs have passed, and the
    // previous period's silenced rejections are summarised first.
    if (!m_periodoRifiuti.isValid() || m_periodoRifiuti.elapsed() >= kPeriodoRifiutiMs) {
        RiassumiRifiuti();
        m_periodoRifiuti.start();
        m_rifiutiNelPeriodo = 0;
    }
    // The first kRifiutiPerPeriodo rejections of a period are logged one by one.
    if (++m_rifiutiNelPeriodo <= kRifiutiPerPeriodo) {
        qCWarning(lcMenuLink).noquote() << "Messaggio rifiutato:" << motivo;
        return;
    }
    // The first silenced rejection arms a summary for the end of the period, and later ones only
    // count and keep the last reason: rejection 6 at 3000 ms arms a 7000 ms timer.
    if (m_rifiutiTaciuti++ == 0)
        QTimer::singleShot(kPeriodoRifiutiMs - m_periodoRifiuti.elapsed(), this, &CanaleMenu::RiassumiRifiuti);
    m_ultimoTaciuto = motivo;
}

void CanaleMenu::RiassumiRifiuti()
{
    if (m_rifiutiTaciuti == 0)
        return;
    qCWarning(lcMenuLink).noquote() << QStringLiteral("Messaggio rifiutato: altri %1 messaggi non validi non "
                                                      "registrati uno per uno (l'ultimo: %2)")
                                           .arg(m_rifiutiTaciuti)
                                           .arg(m_ultimoTaciuto);
    m_rifiutiTaciuti = 0;
    m_ultimoTaciuto.clear();
}

void CanaleMenu::LeggiDati()
{
    // After Interrompi nothing more is read from the peer.
    if (!m_socket || m_rifiutato)
        return;
    m_buffer.append(m_socket->readAll());
    // Every complete frame already in the buffer is handled in one call.
    while (m_buffer.size() >= 4) {
        const quint32 lunghezza = qFromBigEndian<quint32>(m_buffer.constData());
        // A length of zero is refused as well, since every valid frame holds a JSON object.
        if (lunghezza == 0 || lunghezza > quint32(DimensioneMassima)) {
            // The stream cannot be resynchronised after a bad length: drop the peer.
            Rifiuta(QStringLiteral("lunghezza %1 non ammessa (massimo %2 byte); collegamento chiuso")
                        .arg(lunghezza)
                        .arg(DimensioneMassima));
            Interrompi();
            return;
        }
        // An incomplete frame waits for more data, with its length still at the front of the
        // buffer.
        if (m_buffer.size() < qsizetype(4 + lunghezza))
            return;
        const QByteArray frame = m_buffer.mid(4, lunghezza);
        m_buffer.remove(0, 4 + lunghezza);
        ElaboraFrame(frame);
        // A frame may have closed the link, and Interrompi has then cleared the buffer, so the
        // loop stops.
        if (m_rifiutato)
            return;
    }
}

void CanaleMenu::ElaboraFrame(const QByteArray& frame)
{
    QJsonParseError errore;
    const QJsonDocument doc = QJsonDocument::fromJson(frame, &errore);
    if (errore.error != QJsonParseError::NoError || !doc.isObject()) {
        Rifiuta(QStringLiteral("non è un oggetto JSON (%1)").arg(errore.errorString()));
        return;
    }
    const QJsonObject o = doc.object();
    const QString tipo = o.value(QStringLiteral("t")).toString();
    const QJsonValue vId = o.value(QStringLiteral("id"));
    // The id must be a JSON number of at least 1; the cast below drops any fraction.
    if (!vId.isDouble() || vId.toDouble() < 1) {
        Rifiuta(QStringLiteral("identificativo mancante o non valido"));
        return;
    }
    const qint64 id = qint64(vId.toDouble());
    if (tipo == QLatin1String("rep")) {
        // The callback is removed before it runs, so each reply reaches it once; with ok false it
        // gets desc as a string.
        if (auto it = m_inAttesa.find(id); it != m_inAttesa.end()) {
            const Risposta r = it.value();
            m_inAttesa.erase(it);
            const bool ok = o.value(QStringLiteral("ok")).toBool();
            r(ok,
                ok ? ValoreVariant(o.value(QStringLiteral("res")))
                   : QVariant(o.value(QStringLiteral("desc")).toString()));
        } else if (m_attesaSincrona.contains(id)) {
            // The reply is kept only for an id that a blocking Chiama is waiting on.
            m_risposte.insert(id, o);
        } else {
            // A reply to an unknown id is logged and dropped, but the link stays open.
            Rifiuta(QStringLiteral("risposta a una richiesta mai fatta (%1)").arg(id));
        }
        return;
    }
    if (tipo != QLatin1String("req") || !o.value(QStringLiteral("op")).isString()
        || !o.value(QStringLiteral("args")).isArray()) {
        Rifiuta(QStringLiteral("richiesta senza tipo, operazione o argomenti validi"));
        // A malformed request still gets an error reply with its id and num 5; a failure to send
        // it is dropped, since the frame was already logged.
        QJsonObject r { { QStringLiteral("t"), QStringLiteral("rep") }, { QStringLiteral("id"), double(id) },
            { QStringLiteral("ok"), false }, { QStringLiteral("num"), 5 },
            { QStringLiteral("desc"), QStringLiteral("Messaggio non valido") } };
        try {
            Scrivi(r);
        } catch (const ErroreTelvar&) {
        }
        return;
    }
    // Too many queued requests, or too many queued bytes, close the link instead of growing the
    // queue.
    if (m_richieste.size() >= RichiesteMassime || m_byteRichieste + frame.size() > ByteRichiesteMassimi) {
        Rifiuta(QStringLiteral("più di %1 richieste o di %2 byte in attesa di risposta; collegamento chiuso")
                    .arg(RichiesteMassime)
                    .arg(ByteRichiesteMassimi));
        Interrompi();
        return;
    }
    m_richieste.append({ o, frame.size() });
    m_byteRichieste += frame.size();
    // At most one ServiProssima is queued at a time.
    if (!m_servizioPianificato) {
        m_servizioPianificato = true;
        QMetaObject::invokeMethod(this, &CanaleMenu::ServiProssima, Qt::QueuedConnection);
    }
}

void CanaleMenu::ServiProssima()
{
    // The flag is cleared first so that a new request can schedule service again.
    m_servizioPianificato = false;
    if (m_richieste.isEmpty())
        return;
    const Richiesta prima = m_richieste.takeFirst();
    m_byteRichieste -= prima.byte;
    const QJsonObject& richiesta = prima.messaggio;
    // The next request is scheduled before this one runs, so one request is served per event-loop
    // turn and the rest keep moving.
    if (!m_richieste.isEmpty()) {
        m_servizioPianificato = true;
        QMetaObject::invokeMethod(this, &CanaleMenu::ServiProssima, Qt::QueuedConnection);
    }
    const QString op = richiesta.value(QStringLiteral("op")).toString();
    QVariantList args;
    for (const QJsonValue& a : richiesta.value(QStringLiteral("args")).toArray())
        args.append(ValoreVariant(a));
    QJsonObject r { { QStringLiteral("t"), QStringLiteral("rep") },
        { QStringLiteral("id"), richiesta.value(QStringLiteral("id")) } };
    // The handler may destroy the channel; io then becomes null and no member is touched
    // afterwards.
    QPointer<CanaleMenu> io(this);
    // m_idCorrente and m_rinviata let the handler call Rinvia to take over the reply for this id.
    m_idCorrente = qint64(richiesta.value(QStringLiteral("id")).toDouble());
    m_rinviata = false;
    try {
        if (!m_gestore)
            throw ErroreTelvar(438, QStringLiteral("Operazione non disponibile: %1").arg(op));
        const QVariant risultato = m_gestore(op, args);
        // A deferred request gets no reply here; it is answered later by Rispondi or
        // RispondiErrore with the id from Rinvia.
        if (io && m_rinviata)
            return;
        r.insert(QStringLiteral("ok"), true);
        r.insert(QStringLiteral("res"), ValoreJson(risultato));
    } catch (...) {
        // Any exception, not only ErroreTelvar, becomes an error reply whose number and
        // description come from ErroreTelvar::Corrente().
        const ErroreTelvar e = ErroreTelvar::Corrente();
        r.insert(QStringLiteral("ok"), false);
        r.insert(QStringLiteral("num"), double(e.Numero()));
        r.insert(QStringLiteral("desc"), e.Descrizione());
    }
    // A destroyed or closed channel sends nothing.
    if (!io || !Connesso())
        return;
    try {
        Scrivi(r);
    } catch (const ErroreTelvar& e) {
        if (Connesso()) // a dropped connection has been logged already
            qCWarning(lcMenuLink).noquote() << "Risposta non inviata:" << e.Descrizione();
    }
}

qint64 CanaleMenu::Rinvia()
{
    m_rinviata = true;
    return m_idCorrente;
}

// Deferred replies are given from other connections' callbacks: a reply that cannot go is logged,
// never thrown into them.
void CanaleMenu::Rispondi(qint64 id, const QVariant& risultato)
{
    // A closed link is skipped quietly, since the peer is already gone.
    if (!Connesso())
        return;
    try {
        Scrivi({ { QStringLiteral("t"), QStringLiteral("rep") }, { QStringLiteral("id"), double(id) },
            { QStringLiteral("ok"), true }, { QStringLiteral("res"), ValoreJson(risultato) } });
    } catch (const ErroreTelvar& e) {
        if (Connesso())
            qCWarning(lcMenuLink).noquote() << "Risposta non inviata:" << e.Descrizione();
    }
}

void CanaleMenu::RispondiErrore(qint64 id, long numero, const QString& descrizione)
{
    if (!Connesso())
        return;
    try {
        Scrivi({ { QStringLiteral("t"), QStringLiteral("rep") }, { QStringLiteral("id"), double(id) },
            { QStringLiteral("ok"), false }, { QStringLiteral("num"), double(numero) },
            { QStringLiteral("desc"), descrizione } });
    } catch (const ErroreTelvar& e) {
        if (Connesso())
            qCWarning(lcMenuLink).noquote() << "Risposta non inviata:" << e.Descrizione();
    }
}

QVariant CanaleMenu::Chiama(const QString& op, const QVariantList& args, int attesaMs)
{
    // Ids count up per channel and are shared by both calling forms, so each reply matches exactly
    // one request.
    const qint64 id = m_prossimoId++;
    QJsonArray a;
    for (const QVariant& v : args)
        a.append(ValoreJson(v));
    Scrivi({ { QStringLiteral("t"), QStringLiteral("req") }, { QStringLiteral("id"), double(id) },
        { QStringLiteral("op"), op }, { QStringLiteral("args"), a } });
    // Only awaited replies are kept: a late or unasked one is dropped, so nothing piles up.
    m_attesaSincrona.insert(id);
    // The guard removes the id and any stored reply on every exit, throws included.
    const auto fine = qScopeGuard([this, id] {
        m_attesaSincrona.remove(id);
        m_risposte.remove(id);
    });
    QElapsedTimer tempo;
    tempo.start();
    // Frames already buffered are handled first, and the reply may be among them; requests that
    // arrive meanwhile are only queued, because serving them goes through the event loop.
    LeggiDati();
    while (!m_risposte.contains(id)) {
        if (!Connesso())
            throw ErroreTelvar(5, QStringLiteral("Il menu principale non risponde più"), QStringLiteral("MenuLink"));
        // The wait left shrinks with elapsed time, so the total stays within attesaMs: 5000 ms
        // with 1200 elapsed leaves 3800 for the next wait.
        const qint64 resto = attesaMs - tempo.elapsed();
        if (resto <= 0)
            throw ErroreTelvar(
                5, QStringLiteral("Il menu principale non ha risposto a %1").arg(op), QStringLiteral("MenuLink"));
        m_socket->waitForReadyRead(int(resto));
        LeggiDati();
    }
    const QJsonObject r = m_risposte.value(id);
    // An error reply becomes an ErroreTelvar with the peer's number and description.
    if (!r.value(QStringLiteral("ok")).toBool())
        throw ErroreTelvar(long(r.value(QStringLiteral("num")).toDouble()), r.value(QStringLiteral("desc")).toString(),
            QStringLiteral("MenuLink"));
    return ValoreVariant(r.value(QStringLiteral("res")));
}

void CanaleMenu::ChiamaAsincrona(const QString& op, const QVariantList& args, Risposta risposta)
{
    const qint64 id = m_prossimoId++;
    QJsonArray a;
    for (const QVariant& v : args)
        a.append(ValoreJson(v));
    // The callback is registered before the write and removed again if Scrivi throws, so no
    // callback waits on a request that was never sent.
    m_inAttesa.insert(id, std::move(risposta));
    try {
        Scrivi({ { QStringLiteral("t"), QStringLiteral("req") }, { QStringLiteral("id"), double(id) },
            { QStringLiteral("op"), op }, { QStringLiteral("args"), a } });
    } catch (...) {
        m_inAttesa.remove(id);
        throw;
    }
}

QJsonValue CanaleMenu::ValoreJson(const QVariant& v)
{
    // Invalid and null values both go as JSON null.
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Double:
    case QMetaType::Float:
        // Every number goes as a JSON double.
        return v.toDouble();
    case QMetaType::QDate:
        // A date goes as ISO text, and the other side gets it back as a string.
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const QVariant& e : v.toList())
            a.append(ValoreJson(e));
        return a;
    }
    default:
        // Any other type goes as its toString() text.
        return v.toString();
    }
}

QVariant CanaleMenu::ValoreVariant(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // A whole number comes back as qint64 and any other as double: 3.0 gives 3, while 2.5
        // stays 2.5.
        if (d == double(qint64(d)))
            return qint64(d);
        return d;
    }
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array: {
        QVariantList l;
        for (const QJsonValue& e : v.toArray())
            l.append(ValoreVariant(e));
        return l;
    }
    default:
        // Null and objects give an invalid QVariant.
        return {};
    }
}

QString PercorsoCanaleMenu(const QString& idMenu)
{
    // The id must start with a letter or digit and hold at most 64 letters, digits, '_', '.' or
    // '-', so it can hold no '/' and cannot start with '.'.
    static const QRegularExpression nomeValido(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]{0,63}$"));
    if (!nomeValido.match(idMenu).hasMatch())
        throw ErroreTelvar(
            5, QStringLiteral("Identificativo del menu non valido: \"%1\"").arg(idMenu), QStringLiteral("MenuLink"));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without XDG_RUNTIME_DIR, a folder under /tmp named with the user's uid is used.
    const QString cartella
        = runtime.isEmpty() ? QStringLiteral("/tmp/telvar-%1").arg(::getuid()) : runtime + QStringLiteral("/telvar");
    const QByteArray c = cartella.toLocal8Bit();
    // An existing folder is accepted here and checked below.
    if (::mkdir(c.constData(), 0700) != 0 && errno != EEXIST)
        throw ErroreTelvar(
            75, QStringLiteral("Cartella del collegamento non creata: %1").arg(cartella), QStringLiteral("MenuLink"));
    struct stat st { };
    // lstat makes a symbolic link fail the directory test; the folder must also belong to this
    // user and give no rights to group or others.
    if (::lstat(c.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        throw ErroreTelvar(75,
            QStringLiteral("La cartella del collegamento %1 non è privata (serve una cartella "
                           "dell'utente con permessi 0700)")
                .arg(cartella),
            QStringLiteral("MenuLink"));
    return cartella + QStringLiteral("/menu-") + idMenu;
}

bool PeerStessoUtente(const SocketUnix* socket, QString* dettaglio)
{
    struct ucred cred { };
    socklen_t len = sizeof(cred);
    const int fd = socket->Descrittore();
    // SO_PEERCRED gives the credentials of the process at the other end of the socket.
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
        if (dettaglio)
            *dettaglio = QStringLiteral("credenziali del processo collegato non leggibili");
        return false;
    }
    // The peer's uid is compared with this process's real uid.
    if (cred.uid != ::getuid()) {
        if (dettaglio)
            *dettaglio = QStringLiteral("processo %1 di un altro utente (uid %2)").arg(cred.pid).arg(cred.uid);
        return false;
    }
    return true;
}
