#pragma once
// The menu program's side, recorded in-process (the real menu is another program), the message
// channels recorded, and a function form whose load and busy state the test chooses.
#include "Avvio.h"
#include "ErroreTelvar.h"
#include "FormFunzione.h"
#include "MenuLink.h"
#include "Messaggi.h"

#include <QHash>
#include <QStringList>

class MenuProva : public MenuLink {
public:
    QStringList chiamate; // "Op arg1|arg2"
    DatiLancio dati;
    QHash<QString, QString> valori;
    bool rifiutaConnetti = false;
    bool rifiutaMostraMenu = false;

    void MostraMenu(const QString& d) override
    {
        if (rifiutaMostraMenu)
            throw ErroreTelvar(462, QStringLiteral("menu chiuso"));
        chiamate << QStringLiteral("MostraMenu ") + d;
    }
    void Disconnetti() override { chiamate << QStringLiteral("Disconnetti"); }
    void Connetti(const QString& m, const QString& k, const QString& s) override
    {
        if (rifiutaConnetti)
            throw ErroreTelvar(5, QStringLiteral("nessun menu"));
        chiamate << QStringLiteral("Connetti %1|%2|%3").arg(m, k, s);
    }
    void LanciaProgramma(const QString& k, const QString& s, const QString& p) override
    {
        chiamate << QStringLiteral("LanciaProgramma %1|%2|%3").arg(k, s, p);
    }
    QVariant InviaComando(const QString& c, const QString&, const QVariant& p) override
    {
        chiamate << QStringLiteral("InviaComando %1|%2").arg(c, p.toString());
        return QString();
    }
    void AggiungiPassaA(const QString& d, const QString& f, const QString& s) override
    {
        chiamate << QStringLiteral("AggiungiPassaA %1|%2|%3").arg(d, f, s);
    }
    QDate DataLavoro() override { return QDate(2026, 12, 12); }
    QString PercorsoIni() override { return {}; }
    DatiLancio LeggiDatiLancio() override { return dati; }
    QString Terminale() override { return QStringLiteral("T1"); }
    void AttivaChiave(const QString& s) override { chiamate << QStringLiteral("AttivaChiave ") + s; }
    void RilasciaChiave(const QString& s) override { chiamate << QStringLiteral("RilasciaChiave ") + s; }
    QString LeggiValore(const QString& n, const QString& d) override { return valori.value(n.toLower(), d); }
    void ScriviValore(const QString& n, const QString& v) override { valori.insert(n.toLower(), v); }

    QVariant Comando(const QString& keySec, const QString& com, const QVariant& param = {})
    {
        return m_gestore ? m_gestore(QStringLiteral("m1"), keySec, com, param) : QVariant();
    }
    bool Chiamato(const QString& prefisso) const
    {
        for (const QString& c : chiamate)
            if (c.startsWith(prefisso))
                return true;
        return false;
    }
};

class MessaggiProva : public Messaggi {
public:
    QStringList testi;
    int msgCom(const QString& l, const QString& = {}, const std::optional<QString>& = {},
        const std::optional<QString>& = {}, const std::optional<QString>& = {}, int = 80, bool = false, int = 600,
        std::optional<double> = {}, int = 1, std::optional<double> = {}, bool = false) override
    {
        testi << l;
        return 1;
    }
    int MsgErrfrm(const std::optional<QString>& e = {}, std::optional<long> = {}, const QString& = {},
        const QString& = {}, const std::optional<QString>& = {}) override
    {
        testi << e.value_or(ErroreTelvar::Corrente().Descrizione());
        return 1;
    }
    int MsgErrore(const std::optional<QString>& e = {}, std::optional<long> = {}, const QString& = {},
        const QString& = {}) override
    {
        testi << e.value_or(ErroreTelvar::Corrente().Descrizione());
        return 1;
    }
    void MsgErroreMenu(const std::optional<QString>& e = {}, std::optional<long> = {}, const QString& = {},
        const QString& = {}) override
    {
        testi << e.value_or(ErroreTelvar::Corrente().Descrizione());
    }
    void Segnale() override { }
    int MsgBox(const QString& t, int = 0, const QString& = {}) override
    {
        testi << t;
        return 1;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString& d = {}) override { return d; }
};

class FormProva : public FormFunzione {
public:
    FormProva(Avvio& a, const QString& nome, const QString& caption, bool fallisce = false)
        : FormFunzione(a, nome)
        , m_fallisce(fallisce)
    {
        setWindowTitle(caption);
    }
    bool occupata = false;
    int riattivazioni = 0;
    bool Occupata() const override { return occupata; }
    void AttivatoDaAltri() override { ++riattivazioni; }

protected:
    void Form_Load() override
    {
        if (m_fallisce)
            throw ErroreTelvar(3021, QStringLiteral("caricamento fallito"));
        oiLoadOk = 1;
    }

private:
    bool m_fallisce;
};
