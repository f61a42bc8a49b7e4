#pragma once
// What the print tests share: a message recorder and a menu link holding named values.
#include "ErroreTelvar.h"
#include "MenuLink.h"
#include "Messaggi.h"

#include <QHash>
#include <QStringList>

class MessaggiRegistrati : public Messaggi {
public:
    QStringList testi;
    QStringList titoli;
    int msgCom(const QString& l, const QString&, const std::optional<QString>&, const std::optional<QString>&,
        const std::optional<QString>& titolo, int, bool, int, std::optional<double>, int, std::optional<double>,
        bool) override
    {
        testi << l;
        titoli << titolo.value_or(QString());
        return 1;
    }
    // Errors are kept as prefix + description (+ suffix), the description of the current error when none is given.
    int MsgErrfrm(const std::optional<QString>& e, std::optional<long>, const QString& pri, const QString& dop,
        const std::optional<QString>&) override
    {
        testi << pri + e.value_or(ErroreTelvar::Corrente().Descrizione()) + dop;
        titoli << QString();
        return 1;
    }
    int MsgErrore(const std::optional<QString>& e, std::optional<long>, const QString&, const QString&) override
    {
        testi << e.value_or(QString());
        titoli << QString();
        return 1;
    }
    void MsgErroreMenu(const std::optional<QString>&, std::optional<long>, const QString&, const QString&) override { }
    void Segnale() override { }
    int MsgBox(const QString& t, int, const QString& titolo) override
    {
        testi << t;
        titoli << titolo;
        return 1;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
};

// The menu program as the print utilities see it: named values, terminal and working date.
class MenuValori : public MenuLink {
public:
    QHash<QString, QString> valori;
    QString terminale = QStringLiteral("T1");
    QDate data = QDate(2024, 3, 5);
    void MostraMenu(const QString&) override { }
    void Disconnetti() override { }
    void Connetti(const QString&, const QString&, const QString&) override { }
    void LanciaProgramma(const QString&, const QString&, const QString&) override { }
    QVariant InviaComando(const QString&, const QString&, const QVariant&) override { return {}; }
    void AggiungiPassaA(const QString&, const QString&, const QString&) override { }
    QDate DataLavoro() override { return data; }
    QString PercorsoIni() override { return {}; }
    DatiLancio LeggiDatiLancio() override { return {}; }
    QString Terminale() override { return terminale; }
    void AttivaChiave(const QString&) override { }
    void RilasciaChiave(const QString&) override { }
    QString LeggiValore(const QString& nome, const QString& predefinito = {}) override
    {
        // The menu answers this marker for a per-user value that is not set.
        if (!valori.contains(nome.toLower()) && nome.startsWith(QLatin1String("Personal."), Qt::CaseInsensitive))
            return QStringLiteral("§ç~$!^");
        return valori.value(nome.toLower(), predefinito);
    }
    void ScriviValore(const QString& nome, const QString& valore) override { valori.insert(nome.toLower(), valore); }
};
