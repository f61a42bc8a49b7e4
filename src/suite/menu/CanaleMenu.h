#pragma once
#include "SocketUnix.h"
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcMenuLink)

// One end of the menu link: frames on a local socket, requests and replies in both directions.
// Frame = 4-byte big-endian length + UTF-8 JSON object (see README, "Menu link").
//   request: {"t":"req","id":n,"op":"LeggiValore","args":[...]}
//   reply:   {"t":"rep","id":n,"ok":true,"res":value} or {"t":"rep","id":n,"ok":false,"num":n,"desc":"..."}
// Requests that arrive are handed out one per event-loop turn, so a handler that opens a modal
// window still lets the next request through inside that window's loop.
// A peer that sends faster than it is served, or does not read what it is sent, is dropped once
// one of the bounds below is passed: memory stays bounded whatever it does.
class CanaleMenu : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 DimensioneMassima = 1 << 20;
    // Requests received and not yet served: how many, and their bytes (a caller waiting for its
    // reply keeps reading without serving).
    static constexpr int RichiesteMassime = 256;
    static constexpr qint64 ByteRichiesteMassimi = 4 << 20;
    // Bytes written and not yet taken by the peer (four frames of the largest size).
    static constexpr qint64 DaInviareMassimo = 4 << 20;

    // Takes ownership of the socket (already connected). Checks the peer's user.
    explicit CanaleMenu(SocketUnix* socket, QObject* parent = nullptr);
    ~CanaleMenu() override;

    // A request handler: op, args -> result; throw ErroreTelvar to answer with an error.
    using Gestore = std::function<QVariant(const QString& op, const QVariantList& args)>;
    void ImpostaGestore(Gestore g) { m_gestore = std::move(g); }

    // Sends a request and waits for its reply, leaving every other request queued.
    // Throws ErroreTelvar when the peer answers an error, goes away or does not answer in time.
    QVariant Chiama(const QString& op, const QVariantList& args, int attesaMs = 60000);
    // Sends a request; the callback gets (ok, result or error text) when the reply arrives.
    using Risposta = std::function<void(bool ok, const QVariant& risultato)>;
    void ChiamaAsincrona(const QString& op, const QVariantList& args, Risposta risposta);

    // Inside a handler: the reply will be given later with Rispondi / RispondiErrore.
    // Returns the request's id.
    qint64 Rinvia();
    void Rispondi(qint64 id, const QVariant& risultato);
    void RispondiErrore(qint64 id, long numero, const QString& descrizione);

    bool Connesso() const;
    // Writes what is pending and closes.
    void Chiudi();
    SocketUnix* Socket() const { return m_socket; }

    // Conversions used on both sides; a missing value travels as null.
    static QJsonValue ValoreJson(const QVariant& v);
    static QVariant ValoreVariant(const QJsonValue& v);

signals:
    void Disconnesso();

private:
    void LeggiDati();
    void ElaboraFrame(const QByteArray& frame);
    struct Richiesta {
        QJsonObject messaggio;
        qsizetype byte;
    };
    void ServiProssima();
    void Scrivi(const QJsonObject& o);
    void Rifiuta(const QString& motivo);
    void Interrompi();
    void RiassumiRifiuti();

    QPointer<SocketUnix> m_socket;
    QByteArray m_buffer;
    Gestore m_gestore;
    qint64 m_prossimoId = 1;
    QList<Richiesta> m_richieste; // requests waiting to be served
    qint64 m_byteRichieste = 0;
    QHash<qint64, QJsonObject> m_risposte; // replies waiting for a synchronous caller
    QSet<qint64> m_attesaSincrona; // ids a synchronous caller is still waiting for
    // Rejected frames: a few are logged one by one, a burst is summed up once per period.
    QElapsedTimer m_periodoRifiuti;
    int m_rifiutiNelPeriodo = 0;
    qint64 m_rifiutiTaciuti = 0;
    QString m_ultimoTaciuto;
    QHash<qint64, Risposta> m_inAttesa; // asynchronous callers
    bool m_servizioPianificato = false;
    bool m_rifiutato = false; // peer of another user, or dropped by us: nothing more is read
    qint64 m_idCorrente = 0;
    bool m_rinviata = false;
};

// Where the channel of menu identifier M lives: a private folder (0700) under XDG_RUNTIME_DIR,
// or /tmp/telvar-<uid>. Throws ErroreTelvar when the identifier is not a plain name or the
// folder is not private.
QString PercorsoCanaleMenu(const QString& idMenu);
// The uid of the socket's peer equals ours.
bool PeerStessoUtente(const SocketUnix* socket, QString* dettaglio = nullptr);
