#pragma once
#include "Messaggi.h"

#include <functional>
#include <memory>

class MenuLink;

// The message channels of the program: the message window, or standard error when not
// interactive. menu gives the link "MsgBox" errors are sent through (may give null).
std::unique_ptr<Messaggi> CreaMessaggiAvvio(std::function<MenuLink*()> menu, bool interattivo);
