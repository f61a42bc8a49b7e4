/*
 * Grabs a window as a PNG into the screenshots folder, creating the folder first.
 */
#include "Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

QString salvaSchermata(QWidget* finestra, const QString& nome)
{
    QString cartella = qEnvironmentVariable("TELVAR_SCREENSHOTS");
    if (cartella.isEmpty())
        cartella = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(cartella);
    const QString percorso = QDir(cartella).filePath(nome + QStringLiteral(".png"));
    // A null window or a failed save returns an empty path, although the folder has already been
    // made.
    if (!finestra || !finestra->grab().save(percorso))
        return {};
    return percorso;
}
