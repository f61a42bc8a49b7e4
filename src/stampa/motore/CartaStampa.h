#pragma once
#include <QPageSize>
#include <QString>

// Paper sizes by the numbers stored in the print options ("TipoCarta"): the classic
// paper codes (1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5...). 0 means no setting (A4).
namespace CartaStampa {
QPageSize::PageSizeId Formato(int numero);
// The name the printer knows the paper by (the "media" job option, PPD PageSize).
QString NomeMedia(int numero);
// The number for a printer's paper name; 0 when not one of ours.
int NumeroDaMedia(const QString& nome);
} // namespace CartaStampa
