#pragma once
#include <QString>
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
                       const std::optional<QString>& pvTitolo = {}, int piLargForm = 80, bool pbSuona = false,
                       int piLatiForm = 600, std::optional<double> pvFontSize = {}, int piComDefault = 1,
                       std::optional<double> pvWidthCom = {}, bool pbSempreTxt = false) = 0;

    // Error in the message window. Missing description/number come from the current error
    // (call inside the catch block).
    virtual int MsgErrfrm(const std::optional<QString>& pvError = {}, std::optional<long> pverr = {},
                          const QString& psMsgAggPri = {}, const QString& psMsgAggDop = {},
                          const std::optional<QString>& pvTitolo = {}) = 0;

    // Error in the plain system message box.
    virtual int MsgErrore(const std::optional<QString>& pvError = {}, std::optional<long> pverr = {},
                          const QString& psMsgAggPri = {}, const QString& psMsgAggDop = {}) = 0;

    // Error handed to the menu program ("MsgBox").
    virtual void MsgErroreMenu(const std::optional<QString>& pvError = {}, std::optional<long> pverr = {},
                               const QString& psMsgAggPri = {}, const QString& psMsgAggDop = {}) = 0;

    // The optional sound ("BeepCome").
    virtual void Segnale() = 0;
};
