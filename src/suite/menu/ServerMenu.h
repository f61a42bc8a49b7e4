#pragma once
#include "MenuLink.h"
#include "ValoriMenu.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class AscoltoUnix;
class SocketUnix;
class CanaleMenu;

// The menu program's side of the link: serves the named values, the launch data and the
// requests of the satellites connected on the channel of one menu identifier, and forwards
// commands to them (also on behalf of "telvar-menu send").
class ServerMenu : public QObject {
    Q_OBJECT
public:
    explicit ServerMenu(QObject* parent = nullptr);
    ~ServerMenu() override;

    // Listens on the channel of the identifier; throws ErroreTelvar when another menu holds it.
    void Avvia(const QString& idMenu);
    const QString& IdMenu() const { return m_idMenu; }

    ValoriMenu& Valori() { return m_valori; }
    DatiLancio datiLancio;
    QString percorsoIni;
    QDate dataLavoro = QDate::currentDate();
    QString terminale;
    // Offers "Letture" (many reads in one request); false: answered as an unknown operation, as a
    // menu that serves single requests only does.
    bool offreLetture = true;
    // Answers "GetParamDbMenu§~..." values (the menu database); unset: the default is returned.
    std::function<QVariant(const QString& nome)> queryMenu;

    // Programs linked now (program keys, in order of connection).
    QStringList Collegati() const;
    // Sends a command to a linked program (the last one linked when chiave is empty); the
    // callback gets the answer, or ok=false and the reason.
    void InviaComando(const QString& comando, const QVariant& param, const QString& keySec, const QString& chiave,
        std::function<void(bool ok, const QVariant& risposta)> fatto);
    // The same, waiting in a local event loop (for tests and tools).
    QVariant InviaComandoEAttendi(const QString& comando, const QVariant& param = {}, const QString& keySec = {},
        const QString& chiave = {}, int attesaMs = 20000);

    // Everything the menu was asked to do, one line per request ("LanciaProgramma K S P").
    const QStringList& Registro() const { return m_registro; }
    // Requests served so far ("Letture" counts one), from every program.
    qint64 RichiesteServite() const { return m_servite; }
    QStringList passaA; // "description|form|secondary key" of the pass-to list

signals:
    void Collegato(const QString& chiave, const QString& chiaveSec);
    void Scollegato(const QString& chiave);
    void Messaggio(const QString& testo); // "MsgBox" from a program
    void MenuRichiesto(); // MostraMenu
    void Registrato(const QString& riga);

private:
    struct Satellite {
        QPointer<CanaleMenu> canale;
        QString chiave, chiaveSec;
        bool registrato = false;
    };
    void NuovoCollegamento(SocketUnix* socket);
    QVariant Servi(CanaleMenu* canale, const QString& op, const QVariantList& args);
    Satellite* Trova(CanaleMenu* canale);
    void Registra(const QString& riga);

    AscoltoUnix* m_server = nullptr;
    QString m_idMenu;
    ValoriMenu m_valori;
    QList<Satellite> m_satelliti;
    QStringList m_registro;
    qint64 m_servite = 0;
};
