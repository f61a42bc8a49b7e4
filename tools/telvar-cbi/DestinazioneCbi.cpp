#include "DestinazioneCbi.h"

#include "AnteprimaPng.h"
#include "ArgomentiUscita.h"
#include "EmailCbi.h"
#include "OpzSta.h"

QString ScegliDestinazione(const AnteprimaPng& png, const ArgomentoEmail& email, const ArgomentiUscita& uscita,
    const QString& pdf, OpzSta& opzSta)
{
    if (png.Attiva()) {
        if (!pdf.isEmpty() || email.Attivo() || uscita.usata)
            return QStringLiteral("--preview-png non va insieme a --pdf, --email o --out");
        opzSta.StaVid = OpzSta::Video;
        opzSta.Fatt = float(png.fattore);
        return {};
    }
    if (uscita.usata) {
        if (!pdf.isEmpty() || email.Attivo())
            return QStringLiteral("--out non va insieme a --pdf o --email: indicare una sola destinazione");
        return uscita.Applica(opzSta);
    }
    if (pdf.trimmed().isEmpty() && !email.Attivo())
        return QStringLiteral(
            "manca il file PDF da scrivere (--pdf FILE), l'indirizzo (--email TO) o il file di uscita (--out FILE)");
    return {};
}
