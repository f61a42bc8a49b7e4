/*
 * Declares a Messaggi implementation built on plain Qt dialogs. It holds only the menu getter, the
 * interactive switch and a flag marking an open msgCom box.
 */
#pragma once
#include "Messaggi.h"

#include <functional>

class MenuLink;

// Plain message boxes for the start-up until the common message window is in; with
// interattivo false every message goes to standard error and questions take the default.
class MessaggiProvvisori : public Messaggi {
public:
    MessaggiProvvisori(std::function<MenuLink*()> menu, bool interattivo);

    // Returns the 1-based number of the button pressed, or 0 while another box from this object is
    // open.
    int msgCom(const QString& psLabel, const QString& psCom1 = QStringLiteral("&Ok"),
               const std::optional<QString>& pvCom2 = {}, const std::optional<QString>& pvCom3 = {},
               const std::optional<QString>& pvTitolo = {}, int piLargForm = 80, bool pbSuona = false,
               int piLatiForm = 600, std::optional<double> pvFontSize = {}, int piComDefault = 1,
               std::optional<double> pvWidthCom = {}, bool pbSempreTxt = false) override;
    int MsgErrfrm(const std::optional<QString>& pvError = {}, std::optional<long> pverr = {},
                  const QString& psMsgAggPri = {}, const QString& psMsgAggDop = {},
                  const std::optional<QString>& pvTitolo = {}) override;
    int MsgErrore(const std::optional<QString>& pvError = {}, std::optional<long> pverr = {},
                  const QString& psMsgAggPri = {}, const QString& psMsgAggDop = {}) override;
    void MsgErroreMenu(const std::optional<QString>& pvError = {}, std::optional<long> pverr = {},
                       const QString& psMsgAggPri = {}, const QString& psMsgAggDop = {}) override;
    void Segnale() override;
    // stile packs a button set in its low three bits and an icon in the bits under mask 0x70; the
    // result is a StileMsg response code.
    int MsgBox(const QString& testo, int stile = 0, const QString& titolo = {}) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& titolo,
                                    const QString& predefinito = {}) override;

private:
    // Called on every use, so a link made after construction is still found; it may return null.
    std::function<MenuLink*()> m_menu;
    bool m_interattivo;
    // True only while the modal box of msgCom is running.
    bool m_aperto = false;
};
