#pragma once
#include "MenuLink.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class CanaleMenu;

// The satellite's end of the menu link over the local socket named by the menu identifier.
// Connetti opens the channel; commands from the menu ("EseguiComando") reach the handler
// on the window thread, one per event-loop turn.
class MenuLinkSocket : public QObject, public MenuLink {
    Q_OBJECT
public:
    explicit MenuLinkSocket(QObject* parent = nullptr);
    ~MenuLinkSocket() override;

    void MostraMenu(const QString& destinatario) override;
    void Disconnetti() override;
    void Connetti(const QString& idMenu, const QString& chiave, const QString& chiaveSec) override;
    void LanciaProgramma(const QString& chiave, const QString& chiaveSec, const QString& param) override;
    QVariant InviaComando(const QString& comando, const QString& destinatario, const QVariant& param = {}) override;
    void AggiungiPassaA(const QString& descrizione, const QString& nomeForm, const QString& chiaveSec) override;
    QDate DataLavoro() override;
    QString PercorsoIni() override;
    DatiLancio LeggiDatiLancio() override;
    QString Terminale() override;
    void AttivaChiave(const QString& chiaveSec) override;
    void RilasciaChiave(const QString& chiaveSec) override;
    QString LeggiValore(const QString& nome, const QString& predefinito = {}) override;
    QVariant LeggiDato(const QString& nome, const QVariant& predefinito = {}) override;
    void ScriviValore(const QString& nome, const QString& valore) override;
    bool PrecaricaLetture(const QList<LetturaMenu>& letture) override;
    void FineLetture() override;

    bool Collegato() const;

signals:
    // The menu program went away.
    void MenuPerso();

private:
    QVariant Chiama(const QString& op, const QVariantList& args = {});

    static QString ChiaveLettura(const QString& op, const QVariantList& args);

    QPointer<CanaleMenu> m_canale;
    QString m_idMenu;
    // The answers of the reads asked at once, by op and arguments: {true, result} or
    // {false, error number, text}, as the single request would have answered.
    QHash<QString, QVariantList> m_letture;
    bool m_senzaLetture = false; // the menu does not know the request
};
