#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// The four channels through which every question and error reaches the operator.
// The GUI implements them with the message window; the command line prints to
// standard error and answers questions with the default (or a preset) answer.
// Workers only ever see this interface.
class Messaggi {
public:
    virtual ~Messaggi() = default;

    // Question or notice with up to three buttons; returns the button pressed (1..3),
    // 0 when a message is already open.
    virtual int msgCom(const QString& psLabel, const QString& psCom1 = QStringLiteral("&Ok"),
        const std::optional<QString>& pvCom2 = {}, const std::optional<QString>& pvCom3 = {},
        const std::optional<QString>& pvTitolo = {}, int piLargForm = 80, bool pbSuona = false, int piLatiForm = 600,
        std::optional<double> pvFontSize = {}, int piComDefault = 1, std::optional<double> pvWidthCom = {},
        bool pbSempreTxt = false)
        = 0;

    // Error in the message window. Missing description/number come from the current error
    // (call inside the catch block).
    virtual int MsgErrfrm(const std::optional<QString>& pvError = {}, std::optional<long> pverr = {},
        const QString& psMsgAggPri = {}, const QString& psMsgAggDop = {}, const std::optional<QString>& pvTitolo = {})
        = 0;

    // Error in the plain system message box.
    virtual int MsgErrore(const std::optional<QString>& pvError = {}, std::optional<long> pverr = {},
        const QString& psMsgAggPri = {}, const QString& psMsgAggDop = {})
        = 0;

    // Error handed to the menu program ("MsgBox").
    virtual void MsgErroreMenu(const std::optional<QString>& pvError = {}, std::optional<long> pverr = {},
        const QString& psMsgAggPri = {}, const QString& psMsgAggDop = {})
        = 0;

    // The optional sound ("BeepCome").
    virtual void Segnale() = 0;

    // The plain system message box. stile: buttons + icon as the classic message-box constants
    // (0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No; 16 critical, 32 question, 48 exclamation,
    // 64 information). Returns 1 OK, 2 Cancel, 6 Yes, 7 No.
    virtual int MsgBox(const QString& testo, int stile = 0, const QString& titolo = {}) = 0;

    // The input box; nullopt when the operator cancels.
    virtual std::optional<QString> InputBox(
        const QString& prompt, const QString& titolo, const QString& predefinito = {})
        = 0;

    // Progress of long work: `fatti` units done ("effetti", "record") and, when known, the
    // percentage of the whole (-1 = not known), shown where someone can see it. A worker asks
    // AvanzamentoVisibile() before it spends anything on a total, and calls FineAvanzamento()
    // when the work is over. Nothing by default.
    virtual bool AvanzamentoVisibile() const { return false; }
    virtual void Avanzamento(const QString& lavoro, qint64 fatti, const QString& unita, int percentuale = -1)
    {
        Q_UNUSED(lavoro);
        Q_UNUSED(fatti);
        Q_UNUSED(unita);
        Q_UNUSED(percentuale);
    }
    virtual void FineAvanzamento() { }
};

// The percentage of `fatti` out of `totale`, or -1 when the total is not known.
inline int PercentualeAvanzamento(qint64 fatti, qint64 totale)
{
    return totale > 0 ? int(qBound(qint64(0), fatti * 100 / totale, qint64(100))) : -1;
}

// Message-box constants.
namespace StileMsg {
constexpr int Ok = 0, OkAnnulla = 1, SiNoAnnulla = 3, SiNo = 4;
constexpr int Critico = 16, Domanda = 32, Esclamativo = 48, Informazione = 64;
constexpr int RispOk = 1, RispAnnulla = 2, RispSi = 6, RispNo = 7;
}
