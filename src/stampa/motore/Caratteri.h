#pragma once
#include "FontStampa.h"

#include <QFont>
#include <QString>

// Fonts of the reports. The reports name Windows fonts ("arial", "Courier New"); they are
// drawn with metric-compatible families so that columns measure the same. A family that
// is not installed is an error: a silent substitute would change every column.
namespace Caratteri {

// The installed family used for a font name of the reports ("arial" -> "Liberation Sans").
QString FamigliaInstallata(const QString& nome);

// Whether the family a font name of the reports is drawn with is installed here.
bool Installato(const QString& nome);

// The QFont for a holder; throws ErroreTelvar when its family is not installed.
QFont FontDa(const FontStampa& f);

// Millimetres of text measured at a fixed high resolution (independent of the output).
double LarghezzaMm(const QFont& font, const QString& testo);
double AltezzaRigaMm(const QFont& font);
double AscentMm(const QFont& font);

} // namespace Caratteri
