/*
 * Reads the PNG-preview options and checks them. If a folder was given, registers a factory for
 * the screen destination that writes page images there at the chosen factor.
 */
#include "AnteprimaPng.h"

#include "OpzSta.h"
#include "Stampa.h"
#include "UscitaImmagini.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

QString AnteprimaPng::Leggi(const QCommandLineParser& p)
{
    cartella = p.value(QStringLiteral("preview-png"));
    const QString fattoreTesto = p.value(QStringLiteral("factor"));
    if (!fattoreTesto.isEmpty()) {
        bool ok = false;
        // A decimal comma is accepted; the factor must lie in 0.2 to 3.
        fattore = QString(fattoreTesto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || fattore < 0.2 || fattore > 3)
            return QStringLiteral("fattore di visualizzazione non valido (da 0.2 a 3): ") + fattoreTesto;
        // --factor is refused on its own; only the folder turns the preview on.
        if (cartella.isEmpty())
            return QStringLiteral("--factor vale solo con --preview-png CARTELLA");
    }
    if (Attiva()) {
        cartella = QFileInfo(cartella).absoluteFilePath();
        // A path that does not exist passes; only an existing non-folder is refused.
        if (QFileInfo(cartella).exists() && !QFileInfo(cartella).isDir())
            return QStringLiteral("non è una cartella: ") + cartella;
    }
    return {};
}

void AnteprimaPng::Registra() const
{
    // Copies are captured so the factory does not refer to this object when it runs later.
    const QString c = cartella;
    const double f = fattore;
    Stampa::RegistraUscita(OpzSta::Video, [c, f](Stampa&) { return std::make_unique<UscitaImmagini>(c, f); });
}
