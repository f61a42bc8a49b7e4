#pragma once
#include "OpzSta.h"

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// The file choices of the destination dialog: "Cambia" of the file frame and "&Nome File" of the
// fixed-width frame. We write xlsx ourselves, so "Formato Excel" is always offered.
namespace SceltaFile {

// "Formato Excel (*.xlsx)", "Compatibile Excel (*.csv *.txt)", "Testo (*.txt)".
QStringList FiltriFile();
// FileForm for the filter chosen (its position from 0): "Formato Excel" for the first, then
// "Compatibile Excel" and "Testo".
OpzSta::FormatoFile FormaDaFiltro(int indice);
// The filter that shows a stored FileForm.
int FiltroDaForma(OpzSta::FormatoFile forma);

// "Cambia": asks the output file. On a choice sets FileName (with the filter's extension when
// the name has none) and FileForm, and returns true; a cancelled dialog changes nothing but
// VideoDiretto, which is cleared as soon as the button is pressed.
bool ScegliFileStampa(QWidget* parent, OpzSta& opz);
// "&Nome File": asks the fixed-width file; sets FisFileName and FisStampante false.
bool ScegliFileFisso(QWidget* parent, OpzSta& opz);

} // namespace SceltaFile
