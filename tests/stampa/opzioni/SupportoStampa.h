#pragma once
// What the print tests share: the menu and message fakes of tests/support.
#include "MenuProva.h"
#include "MessaggiProva.h"
