/*
 * Gives a print context its readers for the run's initialisation file and, when a menu is passed,
 * for the menu's per-user values, as lambdas stored in the context.
 */
#include "CollegaIni.h"

#include "ContestoStampa.h"
#include "IniFile.h"
#include "MenuLink.h"

void CollegaIni(ContestoStampa& ctx, const FileIni& file, MenuLink* menu)
{
    // The file is captured by value, so the lambda does not depend on the caller's FileIni object;
    // the result of LeggiIni is converted with toInt.
    ctx.LeggiIni = [file](const QString& sezione, const QString& chiave, const QString& predefinito, QString& valore) {
        return LeggiIni(file, sezione, chiave, predefinito, valore).toInt();
    };
    // Without a menu, the context's menu and LeggiPersonal stay as they were.
    if (menu) {
        ctx.menu = menu;
        ctx.LeggiPersonal = [menu](const QString& gruppo, const QString& chiave, const QString& predefinito) {
            return LeggiPersonal(*menu, gruppo, chiave, predefinito);
        };
    }
}
