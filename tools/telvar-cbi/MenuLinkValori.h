#pragma once
#include "MenuLink.h"
#include "ValoriMenu.h"

#include <QDate>

// The menu link of the command line: named values from the stand-in menu's values file,
// the working date from the command line. No menu program is behind it: commands and
// launches are refused, written values stay in memory for the run.
class MenuLinkValori : public MenuLink {
public:
    MenuLinkValori(const QString& fileValori, QDate dataLavoro, QString fileIni = {});

    void MostraMenu(const QString&) override { }
    void Disconnetti() override { }
    void Connetti(const QString&, const QString&, const QString&) override { }
    void LanciaProgramma(const QString& chiave, const QString& chiaveSec, const QString& param) override;
    QVariant InviaComando(const QString& comando, const QString& destinatario, const QVariant& param) override;
    void AggiungiPassaA(const QString&, const QString&, const QString&) override { }
    QDate DataLavoro() override { return m_data; }
    QString PercorsoIni() override { return m_ini; }
    DatiLancio LeggiDatiLancio() override { return {}; }
    QString Terminale() override { return QStringLiteral("telvar-cbi"); }
    void AttivaChiave(const QString&) override { }
    void RilasciaChiave(const QString&) override { }
    QString LeggiValore(const QString& nome, const QString& predefinito) override;
    // "GetParamDbMenu" values are answered from the menu database, as the menu does.
    QVariant LeggiDato(const QString& nome, const QVariant& predefinito) override;
    void ScriviValore(const QString& nome, const QString& valore) override;
    // The menu (common) database file; none: every query finds nothing.
    void ImpostaDbMenu(const QString& file) { m_dbMenu = file; }

private:
    ValoriMenu m_valori;
    QString m_dbMenu;
    QDate m_data;
    QString m_ini;
};
