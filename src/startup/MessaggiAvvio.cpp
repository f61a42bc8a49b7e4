#include "MessaggiAvvio.h"

#include "MessaggiProvvisori.h"

std::unique_ptr<Messaggi> CreaMessaggiAvvio(std::function<MenuLink*()> menu, bool interattivo)
{
    return std::make_unique<MessaggiProvvisori>(std::move(menu), interattivo);
}
