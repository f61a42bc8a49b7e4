#pragma once
// The message channels of a test: every message is recorded, questions get the first button.
#include "ErroreTelvar.h"
#include "Messaggi.h"

#include <QStringList>

class MessaggiProva : public Messaggi {
public:
    QStringList testi;

    int msgCom(const QString& psLabel, const QString&, const std::optional<QString>&, const std::optional<QString>&,
        const std::optional<QString>&, int, bool, int, std::optional<double>, int, std::optional<double>, bool) override
    {
        testi << psLabel;
        return 1;
    }
    int MsgErrfrm(const std::optional<QString>& e, std::optional<long>, const QString& pri, const QString& dop,
        const std::optional<QString>&) override
    {
        testi << pri + e.value_or(ErroreTelvar::Corrente().Descrizione()) + dop;
        return 1;
    }
    int MsgErrore(const std::optional<QString>& e, std::optional<long>, const QString& pri, const QString& dop) override
    {
        testi << pri + e.value_or(ErroreTelvar::Corrente().Descrizione()) + dop;
        return 1;
    }
    void MsgErroreMenu(
        const std::optional<QString>& e, std::optional<long>, const QString& pri, const QString& dop) override
    {
        testi << pri + e.value_or(ErroreTelvar::Corrente().Descrizione()) + dop;
    }
    void Segnale() override { }
    int MsgBox(const QString& testo, int, const QString&) override
    {
        testi << testo;
        return 1;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString& predefinito) override
    {
        return predefinito;
    }
};
