/*
 * Gives the bills-list surroundings their fallbacks. A missing personal-value reader gives the
 * default, a missing menu link gives an empty value, and a missing lire conversion falls back to
 * rate-and-operator arithmetic. JobDistinta::Contesto builds a printing state once when the
 * program supplies none.
 */
#include "AmbienteDistinta.h"

#include "ContestoStampa.h"
#include "DatiDitta.h"
#include "Gen.h"
#include "MenuLink.h"

QString AmbienteDistinta::Personal(const QString& gruppo, const QString& chiave, const QString& predefinito) const
{
    return leggiPersonal ? leggiPersonal(gruppo, chiave, predefinito) : predefinito;
}

QString AmbienteDistinta::Valore(const QString& nome) const { return menu ? menu->LeggiValore(nome) : QString(); }

void AmbienteDistinta::ImpostaDaDitta(const DatiDitta& ditta)
{
    decimaliEuro = ditta.oiDecEuro;
    codiceLira = ditta.osCodLira;
    cambioLiraEuro = Gen::ConvertiReale(ditta.osCambioLiraEuro);
    operatoreCambio = ditta.osOperCambio;
    // The lambda captures a copy of ditta, so the conversion stays usable after the caller's
    // DatiDitta is gone.
    lireInEuro = [ditta](double lire) { return ditta.LireInEuro(lire, false, true); };
}

double AmbienteDistinta::LireInEuro(double lire) const
{
    if (lireInEuro)
        return lireInEuro(lire);
    double v = lire;
    // With "/" the lire are divided by the rate, and a zero rate leaves them unchanged. Any other
    // operator multiplies. Example: 1936270 lire at the default rate 1936.27 give 1000.
    if (operatoreCambio == QLatin1String("/")) {
        if (cambioLiraEuro != 0)
            v = v / cambioLiraEuro;
    } else {
        v = v * cambioLiraEuro;
    }
    return Gen::Arrotonda(v, QStringLiteral("A"), 1, -decimaliEuro);
}

namespace JobDistinta {

ContestoStampa& Contesto(const AmbienteDistinta& amb, std::unique_ptr<ContestoStampa>& proprio)
{
    if (amb.stampa)
        return *amb.stampa;
    // The context is made on the first call and kept in proprio, so later calls for the same job
    // return the same object.
    if (!proprio) {
        proprio = std::make_unique<ContestoStampa>();
        proprio->menu = amb.menu;
        proprio->messaggi = amb.messaggi;
        proprio->LeggiPersonal = amb.leggiPersonal;
        proprio->prefissoLavoro = Gen::PrefissoLavoro();
    }
    return *proprio;
}

} // namespace JobDistinta
