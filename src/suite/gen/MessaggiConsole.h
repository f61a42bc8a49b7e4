#pragma once
#include "Messaggi.h"

#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <functional>

// The message channels without windows (command line, workers under test): every text goes to
// standard error (or the given stream). A question takes the next preset answer when there is one,
// otherwise its default: msgCom the initial button, MsgBox the first button (OK / Yes), InputBox
// its default text. Preset answers: a button number or caption for msgCom ("2", "No", "&No");
// "ok", "annulla", "si", "no" or the numbers 1, 2, 6, 7 for MsgBox; the text itself for InputBox;
// an empty answer takes the default. Notices with one button take no answer.
// `alMenu` hands an error text to the menu program ("MsgBox"); it returns false when the menu
// cannot take it, and the text is printed here instead.
class MessaggiConsole : public Messaggi {
public:
    using InoltroMenu = std::function<bool(const QString& testo)>;
    explicit MessaggiConsole(InoltroMenu alMenu = {}, QStringList risposte = {}, FILE* uscita = stderr);
    ~MessaggiConsole() override;

    void ImpostaRisposte(const QStringList& risposte) { m_risposte = risposte; }
    void ImpostaTitolo(const QString& titolo) { m_titolo = titolo; }
    // Everything shown so far, one entry per message.
    const QStringList& Mostrati() const { return m_mostrati; }

    int msgCom(const QString& psLabel, const QString& psCom1, const std::optional<QString>& pvCom2,
        const std::optional<QString>& pvCom3, const std::optional<QString>& pvTitolo, int piLargForm, bool pbSuona,
        int piLatiForm, std::optional<double> pvFontSize, int piComDefault, std::optional<double> pvWidthCom,
        bool pbSempreTxt) override;
    int MsgErrfrm(const std::optional<QString>& pvError, std::optional<long> pverr, const QString& psMsgAggPri,
        const QString& psMsgAggDop, const std::optional<QString>& pvTitolo) override;
    int MsgErrore(const std::optional<QString>& pvError, std::optional<long> pverr, const QString& psMsgAggPri,
        const QString& psMsgAggDop) override;
    void MsgErroreMenu(const std::optional<QString>& pvError, std::optional<long> pverr, const QString& psMsgAggPri,
        const QString& psMsgAggDop) override;
    void Segnale() override { }
    int MsgBox(const QString& testo, int stile, const QString& titolo) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& titolo, const QString& predefinito) override;
    // Progress is one line rewritten in place, at most ten times a second, and only on a
    // terminal: a file or a pipe gets none of it.
    bool AvanzamentoVisibile() const override { return m_terminale; }
    void Avanzamento(const QString& lavoro, qint64 fatti, const QString& unita, int percentuale) override;
    void FineAvanzamento() override;

private:
    std::optional<QString> ProssimaRisposta();
    void Scrivi(const QString& titolo, const QString& testo, const QString& risposta = {});

    InoltroMenu m_alMenu;
    QStringList m_risposte;
    FILE* m_uscita;
    QString m_titolo;
    QStringList m_mostrati;
    bool m_terminale = false;
    bool m_rigaAvanzamento = false; // a progress line is on the terminal
    QElapsedTimer m_ultimoAvanzamento;
};
