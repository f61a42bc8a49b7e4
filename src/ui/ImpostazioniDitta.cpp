/*
 * Builds a function form's common settings either from the company defaults, when they are given,
 * or from the menu link's values and the personal reader. In both cases, when there is a menu
 * link, the Ctrl keys are routed to that menu.
 */
#include "ImpostazioniDitta.h"

#include "DatiDitta.h"
#include "Gen.h"
#include "MenuLink.h"

ImpostazioniForm ImpostazioniComuni(const DatiDitta* ditta, MenuLink* menu, const LettorePersonal& leggiPersonal)
{
    ImpostazioniForm imp;
    // Personal keys are read in group "Tutti". Without a reader every key gets its default, so the
    // form colour converts "0" and the keypad flag stays false.
    auto personal = [&](const QString& chiave, const QString& predefinito) {
        return leggiPersonal ? leggiPersonal(QStringLiteral("Tutti"), chiave, predefinito) : predefinito;
    };
    if (ditta) {
        imp.descrizioneAzienda = ditta->osDescAzie;
        imp.coloreErrore = ditta->olColErrore;
        imp.coloreNormale = ditta->olColNormale;
        imp.coloreFocus = ditta->olColFocus;
        imp.coloreNoFocus = ditta->olColNoFocus;
        imp.coloreForm = ditta->olColForm;
        imp.tastierinoVirgola = ditta->osTastierinoVirgola == QLatin1String("S");
    } else {
        if (menu) {
            imp.descrizioneAzienda = menu->LeggiValore(QStringLiteral("DescAzie"));
            imp.coloreFocus = ColoreDaTesto(menu->LeggiValore(QStringLiteral("ColBackGotFocus")), 0x00FFFF80);
            imp.coloreNoFocus = ColoreDaTesto(menu->LeggiValore(QStringLiteral("ColBacklostFocus")), 0x80000005);
        }
        imp.coloreForm
            = static_cast<qint32>(Gen::ConvertiNumero(personal(QStringLiteral("ColBackForm"), QStringLiteral("0"))));
        imp.tastierinoVirgola = personal(QStringLiteral("TastierinoVirgola"), QString()) == QLatin1String("S");
    }
    // The Ctrl-key handler captures the raw menu pointer, so the menu link must outlive these
    // settings. Without a menu the handler stays empty.
    if (menu)
        imp.tastiCtrl = [menu](int codice) {
            return menu->InviaComando(QStringLiteral("TastiCtrl"), QStringLiteral("Tutti"), codice).toString();
        };
    return imp;
}
