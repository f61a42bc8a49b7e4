#pragma once
#include "FormComune.h"

#include <functional>

struct DatiDitta;
class MenuLink;

// The common form settings of a function form, from the company defaults when the start-up
// has them, else from the menu values they are made of ("DescAzie", "ColBackGotFocus",
// "ColBacklostFocus", personal "ColBackForm" and "TastierinoVirgola" of group "Tutti").
// The Ctrl keys go to the menu with "TastiCtrl" when there is a menu link.
//   FormComune* fc = new FormComune(this, ImpostazioniComuni(ditta, menu, leggiPersonal));
using LettorePersonal
    = std::function<QString(const QString& gruppo, const QString& chiave, const QString& predefinito)>;
ImpostazioniForm ImpostazioniComuni(const DatiDitta* ditta, MenuLink* menu, const LettorePersonal& leggiPersonal);
