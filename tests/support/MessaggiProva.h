#pragma once
// The message channels of a test: every message is recorded, questions get the next preset answer
// or the first button (OK / Yes); the input box returns its default.
//   testi    the text shown: a question's label, an error as prefix + description + suffix
//   titoli   the title of each, in the same order
//   registro the kind of each as well ("MsgBox(16): ...", "MsgErrfrm: Errore(53): ...")
#include "ErroreTelvar.h"
#include "Messaggi.h"

#include <QStringList>
#include <deque>

class MessaggiProva : public Messaggi {
public:
    QStringList testi;
    QStringList titoli;
    QStringList registro;
    std::deque<int> risposte; // answers to msgCom and MsgBox, in order

    int msgCom(const QString& l, const QString&, const std::optional<QString>&, const std::optional<QString>&,
        const std::optional<QString>& titolo, int, bool, int, std::optional<double>, int, std::optional<double>,
        bool) override
    {
        Registra(l, titolo.value_or(QString()), QStringLiteral("msgCom: ") + l);
        return Risposta(1);
    }
    int MsgErrfrm(const std::optional<QString>& e, std::optional<long> n, const QString& pri, const QString& dop,
        const std::optional<QString>& titolo) override
    {
        const ErroreTelvar c = ErroreTelvar::Corrente();
        const QString d = e.value_or(c.Descrizione());
        Registra(pri + d + dop, titolo.value_or(QString()),
            QStringLiteral("MsgErrfrm: Errore(%1): %2").arg(n.value_or(c.Numero())).arg(d));
        return 1;
    }
    int MsgErrore(const std::optional<QString>& e, std::optional<long>, const QString& pri, const QString& dop) override
    {
        const QString d = e.value_or(ErroreTelvar::Corrente().Descrizione());
        Registra(pri + d + dop, {}, QStringLiteral("MsgErrore: ") + e.value_or(QString()));
        return 1;
    }
    void MsgErroreMenu(
        const std::optional<QString>& e, std::optional<long>, const QString& pri, const QString& dop) override
    {
        const QString d = e.value_or(ErroreTelvar::Corrente().Descrizione());
        Registra(pri + d + dop, {}, QStringLiteral("MsgErroreMenu: ") + e.value_or(QString()));
    }
    void Segnale() override { }
    int MsgBox(const QString& t, int stile, const QString& titolo) override
    {
        Registra(t, titolo, QStringLiteral("MsgBox(%1): ").arg(stile) + t);
        return Risposta(StileMsg::RispOk);
    }
    std::optional<QString> InputBox(const QString& prompt, const QString& titolo, const QString& d) override
    {
        Registra(prompt, titolo, QStringLiteral("InputBox: ") + prompt);
        return d;
    }

private:
    void Registra(const QString& testo, const QString& titolo, const QString& voce)
    {
        testi << testo;
        titoli << titolo;
        registro << voce;
    }
    int Risposta(int predefinita)
    {
        if (risposte.empty())
            return predefinita;
        const int r = risposte.front();
        risposte.pop_front();
        return r;
    }
};
