#pragma once
#include "RisoluzioneVideo.h"

#include <QString>

class QWidget;

// The one call a window of the program makes when it has built its controls: its screen
// scaling (AdattaForm) and the help key (F1, Shift+F1, Ctrl+F1, Alt+F1). Returns the factor
// applied (1 when the window stays as designed).
//   PreparaFinestra(this, "StaVid");                          // preview, destination dialog
//   PreparaFinestra(this, "StaVid", { { "imgLogo", -1, 2 } }); // print-in-progress window
//   PreparaFinestra(this, {}, {}, Video().fattori.msgCom);    // message window
// chiaveRisVid: the key of "Risoluzione Video" read instead of the function's own key
// (property "osRisVidKey"); fattore: -2 for the window's setting, or the factor to use.
// The window's topic is its property "HelpContextID".
double PreparaFinestra(
    QWidget* finestra, const QString& chiaveRisVid = {}, const Esclusioni& esclusioni = {}, double fattore = -2);
