/*
 * Prepares a built window: stores its resolution key, installs the help key, then scales it.
 */
#include "FinestraTelvar.h"

#include "GuidaInLinea.h"

#include <QVariant>
#include <QWidget>

double PreparaFinestra(QWidget* finestra, const QString& chiaveRisVid, const Esclusioni& esclusioni, double fattore)
{
    if (!finestra)
        return 1;
    if (!chiaveRisVid.isEmpty())
        finestra->setProperty("osRisVidKey", chiaveRisVid);
    InstallaTastoGuida(finestra);
    // Scaling errors leave the window as designed.
    try {
        return AdattaForm(finestra, false, fattore, esclusioni);
    } catch (...) {
        return 1;
    }
}
