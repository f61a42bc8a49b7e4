#pragma once
#include "Messaggi.h"

#include <functional>

class QWidget;

class MenuLink;

// The message channels with windows: msgCom and MsgErrfrm in the message window frmMsgCom,
// MsgErrore and MsgBox in the system message box, InputBox in the input dialog, MsgErroreMenu
// through the menu link (shown here when the menu cannot be reached).
class MessaggiQt : public Messaggi {
public:
    // menu: the menu link once it exists (may return null).
    explicit MessaggiQt(std::function<MenuLink*()> menu = {});

    // The beep setting "BeepCome", read at start-up.
    void ImpostaBeepCome(const QString& beepCome) { m_beepCome = beepCome; }
    // Run on every new message window before it is laid out: the screen factor of the message
    // window and the help key are set up there.
    void ImpostaPreparaFinestra(std::function<void(QWidget*)> prepara) { m_prepara = std::move(prepara); }
    // Unloads the connection window; called by MsgErroreMenu, errors ignored.
    void ImpostaScaricaConnessione(std::function<void()> scarica) { m_scaricaConnessione = std::move(scarica); }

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
    void Segnale() override;
    int MsgBox(const QString& testo, int stile, const QString& titolo) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& titolo, const QString& predefinito) override;

private:
    std::function<MenuLink*()> m_menu;
    std::function<void()> m_scaricaConnessione;
    std::function<void(QWidget*)> m_prepara;
    QString m_beepCome;
};
