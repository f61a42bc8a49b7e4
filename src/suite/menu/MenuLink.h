#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// Launch data of the current launch, read by name.
struct DatiLancio {
    QString osParam; // parameter text: H help file, J bank-file variant, F form name
    QString osChiLancia; // key of the launching program, empty when launched from the menu
    QString osKeySecLancia;
    QString osParamLancia;
    QString osTipoForm; // window state for the opened form
};

// One read from the menu, as its single request would ask it: "LeggiValore" {name, default},
// "DatiLancio", "PercorsoIni", "DataLavoro" or "Terminale" {}.
struct LetturaMenu {
    QString op;
    QVariantList args;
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
    virtual QVariant InviaComando(const QString& comando, const QString& destinatario, const QVariant& param = {}) = 0;
    virtual void AggiungiPassaA(const QString& descrizione, const QString& nomeForm, const QString& chiaveSec) = 0;
    virtual QDate DataLavoro() = 0;
    virtual QString PercorsoIni() = 0;
    virtual DatiLancio LeggiDatiLancio() = 0;
    virtual QString Terminale() = 0;
    virtual void AttivaChiave(const QString& chiaveSec) = 0;
    virtual void RilasciaChiave(const QString& chiaveSec) = 0;
    virtual QString LeggiValore(const QString& nome, const QString& predefinito = {}) = 0;
    virtual void ScriviValore(const QString& nome, const QString& valore) = 0;
    // A named value as the menu gives it (an array for the menu-database queries).
    virtual QVariant LeggiDato(const QString& nome, const QVariant& predefinito = {})
    {
        return LeggiValore(nome, predefinito.toString());
    }

    // Asks the menu for all these reads at once, where it offers the one request for them
    // ("Letture"); each of them is then answered from what came back, until FineLetture.
    // false when the menu answers single requests only: every read goes on its own, as before.
    virtual bool PrecaricaLetture(const QList<LetturaMenu>& letture)
    {
        Q_UNUSED(letture);
        return false;
    }
    // Later reads go to the menu again (values may change once the start-up is over).
    virtual void FineLetture() { }

    // Commands from the menu (EseguiComando): idMenu, keySec, command, parameter -> answer.
    using GestoreComando = std::function<QVariant(const QString&, const QString&, const QString&, const QVariant&)>;
    virtual void ImpostaGestoreComando(GestoreComando gestore) { m_gestore = std::move(gestore); }

protected:
    GestoreComando m_gestore;
};

// Sends an error text to the menu's message box ("MsgBox" to every program); false when the menu
// cannot take it (link down), so the caller shows the text itself.
inline std::function<bool(const QString&)> InoltroMsgBox(MenuLink& menu)
{
    return [&menu](const QString& testo) {
        try {
            menu.InviaComando(QStringLiteral("MsgBox"), QStringLiteral("Tutti"), testo);
            return true;
        } catch (...) {
            return false;
        }
    };
}

// One row of the menu (common) database through the menu: "GetParamDbMenu" + "§~" + SQL + "§~" +
// columns. The values of the columns, in order; nothing when no row came back.
inline std::optional<QVariantList> LeggiDbMenu(MenuLink& menu, const QString& sql, const QString& colonne)
{
    const QString sep = QStringLiteral("§~");
    const QVariant r = menu.LeggiDato(QStringLiteral("GetParamDbMenu") + sep + sql + sep + colonne);
    if (r.typeId() != QMetaType::QVariantList && r.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return r.toList();
}
