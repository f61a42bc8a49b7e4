#include "AnteprimaPng.h"

#include "OpzSta.h"
#include "Stampa.h"
#include "UscitaImmagini.h"

#include <QDir>
#include <QFileInfo>

QString AnteprimaPng::Leggi(QStringList& args)
{
    QString fattoreTesto;
    for (int i = 0; i < args.size();) {
        const QString a = args[i];
        if (a == QLatin1String("--preview-png") || a == QLatin1String("--factor")) {
            if (i + 1 >= args.size())
                return QStringLiteral("manca il valore dopo ") + a;
            (a == QLatin1String("--factor") ? fattoreTesto : cartella) = args[i + 1];
            args.remove(i, 2);
            continue;
        }
        ++i;
    }
    if (!fattoreTesto.isEmpty()) {
        bool ok = false;
        fattore = QString(fattoreTesto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || fattore < 0.2 || fattore > 3)
            return QStringLiteral("fattore di visualizzazione non valido (da 0.2 a 3): ") + fattoreTesto;
        if (cartella.isEmpty())
            return QStringLiteral("--factor vale solo con --preview-png CARTELLA");
    }
    if (Attiva()) {
        cartella = QFileInfo(cartella).absoluteFilePath();
        if (QFileInfo(cartella).exists() && !QFileInfo(cartella).isDir())
            return QStringLiteral("non è una cartella: ") + cartella;
    }
    return {};
}

void AnteprimaPng::Registra() const
{
    const QString c = cartella;
    const double f = fattore;
    Stampa::RegistraUscita(OpzSta::Video, [c, f](Stampa&) { return std::make_unique<UscitaImmagini>(c, f); });
}
