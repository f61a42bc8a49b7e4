/*
 * MenuProva implements MenuLink in memory: values sit in valori with a case-insensitive lookup,
 * operations are appended to chiamate, and value reads go to letti. Setting guasto makes each
 * operation that calls Guasto() throw error 5, while rifiutaConnetti and rifiutaMostraMenu make
 * only those calls throw. The checks run before recording, so a failed call leaves no entry.
 * Comando plays the menu's side, calling m_gestore when it is set.
 */
#pragma once
// The menu program's side for one test, in-process (the real menu is another program and is tested
// through the socket elsewhere): its named and per-user values, the launch data, and every call
// the program made, as "Operation arg1|arg2|arg3" (reads of values are listed in `letti`).
#include "ErroreTelvar.h"
#include "MenuLink.h"

#include <QHash>
#include <QStringList>
#include <functional>

class MenuProva : public MenuLink {
public:
    QHash<QString, QString> valori; // names compared ignoring case
    QStringList chiamate;
    QStringList letti;
    DatiLancio dati;
    QDate dataLavoro = QDate(2024, 6, 3);
    QString terminale = QStringLiteral("T1");
    QString percorsoIni;
    QHash<QString, QVariant> risposteComandi; // InviaComando's answer by command (else "")
    bool guasto = false; // the menu is gone: every operation fails
    bool rifiutaConnetti = false;
    bool rifiutaMostraMenu = false;
    std::function<void()> chiediPwd; // runs when the program asks the menu for the SQL login

    // A linear scan, so an existing key that differs only in case is overwritten in place and
    // keeps its spelling; a new name is inserted as given.
    void Imposta(const QString& nome, const QString& valore)
    {
        for (auto it = valori.begin(); it != valori.end(); ++it)
            if (it.key().compare(nome, Qt::CaseInsensitive) == 0) {
                it.value() = valore;
                return;
            }
        valori.insert(nome, valore);
    }
    std::optional<QString> Valore(const QString& nome) const
    {
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
                return it.value();
        return std::nullopt;
    }

    void MostraMenu(const QString& d) override
    {
        Guasto();
        if (rifiutaMostraMenu)
            throw ErroreTelvar(462, QStringLiteral("menu chiuso"));
        chiamate << QStringLiteral("MostraMenu ") + d;
    }
    // Disconnetti, AttivaChiave and RilasciaChiave skip Guasto, so they are recorded even when
    // guasto is set.
    void Disconnetti() override { chiamate << QStringLiteral("Disconnetti"); }
    void Connetti(const QString& m, const QString& k, const QString& s) override
    {
        Guasto();
        if (rifiutaConnetti)
            throw ErroreTelvar(5, QStringLiteral("nessun menu"));
        chiamate << QStringLiteral("Connetti %1|%2|%3").arg(m, k, s);
    }
    void LanciaProgramma(const QString& k, const QString& s, const QString& p) override
    {
        Guasto();
        chiamate << QStringLiteral("LanciaProgramma %1|%2|%3").arg(k, s, p);
    }
    QVariant InviaComando(const QString& c, const QString& d, const QVariant& p) override
    {
        Guasto();
        chiamate << QStringLiteral("InviaComando %1|%2|%3").arg(c, d, p.toString());
        // Unknown commands answer an empty string, not an invalid QVariant.
        return risposteComandi.value(c, QString());
    }
    void AggiungiPassaA(const QString& d, const QString& f, const QString& s) override
    {
        Guasto();
        chiamate << QStringLiteral("AggiungiPassaA %1|%2|%3").arg(d, f, s);
    }
    QDate DataLavoro() override
    {
        Guasto();
        return dataLavoro;
    }
    QString PercorsoIni() override
    {
        Guasto();
        return percorsoIni;
    }
    DatiLancio LeggiDatiLancio() override
    {
        Guasto();
        return dati;
    }
    QString Terminale() override
    {
        Guasto();
        return terminale;
    }
    void AttivaChiave(const QString& s) override { chiamate << QStringLiteral("AttivaChiave ") + s; }
    void RilasciaChiave(const QString& s) override { chiamate << QStringLiteral("RilasciaChiave ") + s; }
    // After the Guasto check the name goes into letti, and chiediPwd runs for ChiediPwdSql in any
    // case. A stored value wins; otherwise names starting with "Personal." get a fixed string
    // instead of predefinito.
    QString LeggiValore(const QString& nome, const QString& predefinito) override
    {
        Guasto();
        letti << nome;
        if (nome.compare(QLatin1String("ChiediPwdSql"), Qt::CaseInsensitive) == 0 && chiediPwd)
            chiediPwd();
        if (const auto v = Valore(nome))
            return *v;
        return nome.startsWith(QLatin1String("Personal."), Qt::CaseInsensitive) ? QStringLiteral("§ç~$!^")
                                                                                : predefinito;
    }
    void ScriviValore(const QString& n, const QString& v) override
    {
        Guasto();
        chiamate << QStringLiteral("ScriviValore %1|%2").arg(n, v);
        // Writes also update valori, so a later LeggiValore of the same name returns v.
        Imposta(n, v);
    }

    // A command of the menu to the program (EseguiComando).
    QVariant Comando(const QString& keySec, const QString& com, const QVariant& param = {})
    {
        // The sender is fixed as "m1"; without a handler the result is an invalid QVariant.
        return m_gestore ? m_gestore(QStringLiteral("m1"), keySec, com, param) : QVariant();
    }
    // A prefix match on the recorded text: Chiamato("Connetti ") is true after any Connetti.
    bool Chiamato(const QString& prefisso) const
    {
        for (const QString& c : chiamate)
            if (c.startsWith(prefisso))
                return true;
        return false;
    }

private:
    void Guasto() const
    {
        if (guasto)
            throw ErroreTelvar(5, QStringLiteral("menu non raggiungibile"));
    }
};
