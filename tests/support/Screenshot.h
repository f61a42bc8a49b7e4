#pragma once
#include <QString>
class QWidget;

// Saves a PNG of a window for reviewing forms by eye. The folder is TELVAR_SCREENSHOTS
// when set, else "screenshots" under the current directory. Returns the path written.
QString salvaSchermata(QWidget* finestra, const QString& nome);
