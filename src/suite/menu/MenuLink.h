#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

// Launch data of the current launch, read by name.
struct DatiLancio {
    QString osParam;         // parameter text: H help file, J bank-file variant, F form name
    QString osChiLancia;     // key of the launching program, empty when launched from the menu
    QString osKeySecLancia;
    QString osParamLancia;
    QString osTipoForm;      // window state for the opened form
};

// The menu link: named values, launch data and commands to and from the menu program.
// Every operation throws ErroreTelvar on failure.
class MenuLink {
public:
    virtual ~MenuLink() = default;

    virtual void MostraMenu(const QString& destinatario) = 0;
    virtual void Disconnetti() = 0;
    virtual void Connetti(const QString& idMenu, const QString& chiave, const QString& chiaveSec) = 0;
    virtual void LanciaProgramma(const QString& chiave, const QString& chiaveSec, const QString& param) = 0;
    virtual QVariant InviaComando(const QString& comando, const QString& destinatario,
                                  const QVariant& param = {}) = 0;
    virtual void AggiungiPassaA(const QString& descrizione, const QString& nomeForm, const QString& chiaveSec) = 0;
    virtual QDate DataLavoro() = 0;
    virtual QString PercorsoIni() = 0;
    virtual DatiLancio LeggiDatiLancio() = 0;
    virtual QString Terminale() = 0;
    virtual void AttivaChiave(const QString& chiaveSec) = 0;
    virtual void RilasciaChiave(const QString& chiaveSec) = 0;
    virtual QString LeggiValore(const QString& nome, const QString& predefinito = {}) = 0;
    virtual void ScriviValore(const QString& nome, const QString& valore) = 0;

    // Commands from the menu (EseguiComando): idMenu, keySec, command, parameter -> answer.
    using GestoreComando = std::function<QVariant(const QString&, const QString&, const QString&, const QVariant&)>;
    virtual void ImpostaGestoreComando(GestoreComando gestore) { m_gestore = std::move(gestore); }

protected:
    GestoreComando m_gestore;
};
