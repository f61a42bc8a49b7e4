/*
 * Test doubles for the connection and company-defaults tests. The menu link answers reads from a
 * hash and logs every name read. The message channel records each text shown and replays queued
 * answers. The connection window records its events. Tests fill valori through Imposta or
 * ScriviValore and queue risposte before running the code under test, then check letti, testi and
 * eventi.
 */
#pragma once
// The menu program's values and the message channels, recorded in-process (the menu is another
// program), for the connection and company-defaults tests.
#include "ConnessioneDb.h"
#include "ErroreTelvar.h"
#include "MenuLink.h"
#include "Messaggi.h"

#include <QHash>
#include <QStringList>
#include <deque>

class MenuValori : public MenuLink {
public:
    // Stored and looked up in lower case, so names match regardless of case.
    QHash<QString, QString> valori; // lower-case names
    // Every name read, in order and as spelled by the caller, duplicates included.
    QStringList letti;
    std::function<void()> chiediPwd; // what the operator types when asked for the SQL login

    // Menu actions do nothing, and commands return an empty QVariant, so a Ctrl-key handler built
    // on InviaComando gets empty text.
    void MostraMenu(const QString&) override { }
    void Disconnetti() override { }
    void Connetti(const QString&, const QString&, const QString&) override { }
    void LanciaProgramma(const QString&, const QString&, const QString&) override { }
    QVariant InviaComando(const QString&, const QString&, const QVariant&) override { return {}; }
    void AggiungiPassaA(const QString&, const QString&, const QString&) override { }
    QDate DataLavoro() override { return QDate(2025, 3, 31); }
    QString PercorsoIni() override { return {}; }
    DatiLancio LeggiDatiLancio() override { return {}; }
    QString Terminale() override { return QStringLiteral("T2"); }
    void AttivaChiave(const QString&) override { }
    void RilasciaChiave(const QString&) override { }
    QString LeggiValore(const QString& n, const QString& d) override
    {
        letti << n;
        // The password hook runs before the lookup, so a hook that stores values sees them
        // returned by this same read.
        if (n.compare(QLatin1String("ChiediPwdSql"), Qt::CaseInsensitive) == 0 && chiediPwd)
            chiediPwd();
        const auto it = valori.constFind(n.toLower());
        if (it != valori.cend())
            return *it;
        // A missing name starting with "Personal." returns the fixed text below instead of the
        // caller's default; any other missing name returns the default.
        return n.startsWith(QLatin1String("Personal."), Qt::CaseInsensitive) ? QStringLiteral("§ç~$!^") : d;
    }
    void ScriviValore(const QString& n, const QString& v) override { valori.insert(n.toLower(), v); }
    void Imposta(const QString& n, const QString& v) { valori.insert(n.toLower(), v); }
};

class MessaggiRegistrati : public Messaggi {
public:
    QStringList testi; // every text shown, in order
    std::deque<int> risposte; // answers to questions, in order (default: the first button / OK)

    // Pops the next queued answer, or returns the given default once the queue is empty.
    int risposta(int predefinita)
    {
        if (risposte.empty())
            return predefinita;
        const int r = risposte.front();
        risposte.pop_front();
        return r;
    }
    int msgCom(const QString& l, const QString& = {}, const std::optional<QString>& = {},
        const std::optional<QString>& = {}, const std::optional<QString>& = {}, int = 80, bool = false, int = 600,
        std::optional<double> = {}, int = 1, std::optional<double> = {}, bool = false) override
    {
        testi << QStringLiteral("msgCom: ") + l;
        // msgCom falls back to 1 and MsgBox to StileMsg::RispOk; both consume the same queue.
        return risposta(1);
    }
    int MsgErrfrm(const std::optional<QString>& e = {}, std::optional<long> n = {}, const QString& = {},
        const QString& = {}, const std::optional<QString>& = {}) override
    {
        // A missing number or text falls back to the current ErroreTelvar, so the recorded line
        // shows the error in effect.
        const ErroreTelvar c = ErroreTelvar::Corrente();
        testi
            << QStringLiteral("MsgErrfrm: Errore(%1): %2").arg(n.value_or(c.Numero())).arg(e.value_or(c.Descrizione()));
        return 1;
    }
    int MsgErrore(const std::optional<QString>& e = {}, std::optional<long> = {}, const QString& = {},
        const QString& = {}) override
    {
        testi << QStringLiteral("MsgErrore: ") + e.value_or(QString());
        return 1;
    }
    void MsgErroreMenu(const std::optional<QString>& e = {}, std::optional<long> = {}, const QString& = {},
        const QString& = {}) override
    {
        testi << QStringLiteral("MsgErroreMenu: ") + e.value_or(QString());
    }
    void Segnale() override { }
    int MsgBox(const QString& testo, int stile = 0, const QString& = {}) override
    {
        testi << QStringLiteral("MsgBox(%1): ").arg(stile) + testo;
        return risposta(StileMsg::RispOk);
    }
    std::optional<QString> InputBox(const QString& prompt, const QString&, const QString& predefinito = {}) override
    {
        testi << QStringLiteral("InputBox: ") + prompt;
        // No queued answer is used here: the input returns its default text.
        return predefinito;
    }
};

class FinestraRegistrata : public FinestraConnessione {
public:
    QStringList eventi;
    void Mostra(const QString& d) override { eventi << QStringLiteral("Mostra ") + d; }
    void Scarica() override { eventi << QStringLiteral("Scarica"); }
};
