// A local (Unix domain) stream socket and its listener on the event loop: the menu link needs no
// more, and Qt's network module would load its TLS, proxy and Kerberos libraries at every start.
#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>

class QSocketNotifier;

class SocketUnix : public QIODevice {
    Q_OBJECT
public:
    // Connects to the socket file; nullptr with the reason in errore when nobody listens there.
    static SocketUnix* Connetti(const QString& percorso, QString* errore = nullptr, QObject* parent = nullptr);
    // Takes an accepted, connected descriptor.
    explicit SocketUnix(int fd, QObject* parent = nullptr);
    ~SocketUnix() override;

    bool Connesso() const { return m_fd >= 0; }
    int Descrittore() const { return m_fd; }

    // Blocks until data arrives (true), the peer goes or the time runs out (false).
    bool waitForReadyRead(int msecs) override;
    // Blocks until everything written has left, up to msecs.
    bool waitForBytesWritten(int msecs) override;
    qint64 bytesAvailable() const override { return m_lettura.size() + QIODevice::bytesAvailable(); }
    qint64 bytesToWrite() const override { return m_scrittura.size(); }
    bool isSequential() const override { return true; }
    // Sends what the socket takes now without waiting.
    bool flush();
    // Writes what is pending (up to two seconds) and closes; Disconnesso follows.
    void Chiudi();
    // Closes at once, dropping what is pending; Disconnesso follows.
    void Interrompi();

signals:
    void Disconnesso();

protected:
    qint64 readData(char* dati, qint64 massimo) override;
    qint64 writeData(const char* dati, qint64 n) override;

private:
    bool Ricevi(); // reads what is there, a bounded slice at a time; false when the peer went
    void Svuota(); // writes what the socket takes
    void Perso();
    void ChiudiDescrittore();

    int m_fd = -1;
    QByteArray m_lettura, m_scrittura;
    QSocketNotifier* m_notificaLettura = nullptr;
    QSocketNotifier* m_notificaScrittura = nullptr;
};

class AscoltoUnix : public QObject {
    Q_OBJECT
public:
    explicit AscoltoUnix(QObject* parent = nullptr);
    ~AscoltoUnix() override;
    // Listens on the socket file (readable and writable by this user only); false with the reason.
    bool Ascolta(const QString& percorso, QString* errore = nullptr);

signals:
    // A new connection, owned by the receiver.
    void NuovoCollegamento(SocketUnix* socket);

private:
    void Accetta();

    int m_fd = -1;
    QString m_percorso;
    QSocketNotifier* m_notifica = nullptr;
};
