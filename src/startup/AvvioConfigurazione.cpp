#include "AvvioConfigurazione.h"

#include "Avvio.h"

void CollegaConfigurazione(Avvio& avvio)
{
    avvio.apriDatabase = [](Avvio&) {
        // Database open and company defaults: wired when the connection code is in.
        return 0;
    };
    avvio.leggiImpostazioni = [](Avvio& a) {
        StatoAvvio& s = a.Stato();
        s.osHlpSpost = a.LeggiPersonal(QStringLiteral("Help"), QStringLiteral("HlpSpost"), {});
        s.osDataMinima = a.LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("DataMinima"), QStringLiteral("01/01/1900"));
    };
}
