/*
 * Chooses the message channels for start-up: the windowed MessaggiQt when interactive, otherwise a
 * console variant that still sends menu errors through the link. The menu getter is passed on
 * unchanged, so a link created after this call is still found.
 */
#include "MessaggiAvvio.h"

#include "Gen.h"
#include "MenuLink.h"
#include "MessaggiConsole.h"
#include "messaggi/MessaggiQt.h"

namespace {
// Standard error, with "MsgBox" errors still sent to the menu while the link is up.
class MessaggiNonInterattivi : public MessaggiConsole {
public:
    explicit MessaggiNonInterattivi(std::function<MenuLink*()> menu)
        : m_menu(std::move(menu))
    {
    }
    void MsgErroreMenu(const std::optional<QString>& pvError, std::optional<long> pverr, const QString& psMsgAggPri,
        const QString& psMsgAggDop) override
    {
        // The text is built once, before trying the menu, so the fallback shows exactly what the
        // menu would have received.
        const QString testo = Gen::TestoErroreCorrente(pvError, pverr, psMsgAggPri, psMsgAggDop, true);
        try {
            if (MenuLink* menu = m_menu ? m_menu() : nullptr) {
                menu->InviaComando(QStringLiteral("MsgBox"), QStringLiteral("Tutti"), testo);
                return;
            }
        } catch (...) {
        }
        MessaggiConsole::MsgBox(testo, StileMsg::Ok, {});
    }

private:
    std::function<MenuLink*()> m_menu;
};
} // namespace

std::unique_ptr<Messaggi> CreaMessaggiAvvio(std::function<MenuLink*()> menu, bool interattivo)
{
    if (interattivo)
        return std::make_unique<MessaggiQt>(std::move(menu));
    return std::make_unique<MessaggiNonInterattivi>(std::move(menu));
}
