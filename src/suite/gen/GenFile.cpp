#include "ErroreTelvar.h"
#include "Gen.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace Gen {

ErroreTelvar ErroreScrittura(const QString& file, const QString& erroreSistema, const QString& sorgente)
{
    // The system's text for a full disk is often lost on the way ("Unknown error"): ask the disk.
    constexpr qint64 kSpazioMinimo = 1024 * 1024;
    const QFileInfo fi(file);
    const QString cartella = QDir::toNativeSeparators(fi.absolutePath());
    const QStorageInfo disco(fi.absolutePath());
    if (disco.isValid() && disco.bytesAvailable() >= 0 && disco.bytesAvailable() < kSpazioMinimo)
        return ErroreTelvar(ErrDisco::Pieno,
            QStringLiteral("Disco pieno: nella cartella %1 non c'è più spazio per il file %2")
                .arg(cartella, fi.fileName()),
            sorgente);
    return ErroreTelvar(
        ErrDisco::Scrittura, QStringLiteral("Impossibile scrivere il file %1: %2").arg(file, erroreSistema), sorgente);
}

} // namespace Gen
