#pragma once
#include "Schermo.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Screen scaling of the windows. The windows are designed at their natural size (the suite's
// 800 x 600 screen); each one is enlarged or reduced by a factor read from section
// "Risoluzione Video" of the initialisation files:
//   a positive number = that factor, 0 = the screen factor, -2 = not set (falls back), -1 = none.
//
// A scalable window carries two properties: "osRisVidKey" (the key to read instead of the
// function's own key; "StaVid" for the print windows) and "odRisVidVal" (1 while scaling starts,
// then the factor applied). A function window's own key is the program key, "-", and its
// property "osKeySec".

// The factors kept by the start-up.
struct FattoriVideo {
    double generale = 0;
    double persBase = 0;
    double staVid = -2; // print preview, print-in-progress window, destination dialog (printouts)
    double help = -2; // lookup-help window
    double msgCom = -2; // message window
};

// Reads one key of "Risoluzione Video" as text (the default when the key is missing).
using LeggiChiaveVideo = std::function<QString(const QString& chiave, const QString& predefinito)>;

// The start-up's reading of the factors: "Generale" and "PersBase" (default "0"), then
// "StaVid", "Help" and "MsgCom" (default "-2"): -2 takes the general factor unless that is -2,
// else the personal base; a result of -2 or 0 becomes the screen factor.
FattoriVideo LeggiFattoriVideo(const LeggiChiaveVideo& leggi, double fattoreSchermo);

// What every window's scaling reads: the factors, the program key and the key reader. Set
// once by the start-up (process-wide, as the suite's windows share one screen).
struct ImpostazioniVideo {
    FattoriVideo fattori;
    QString keyPrg;
    LeggiChiaveVideo leggi; // empty: every key reads as its default
};
void ImpostaVideo(ImpostazioniVideo impostazioni);
const ImpostazioniVideo& Video();

// One exclusion: a control's name (ignoring case), its index (-1 = every index) and the flags:
// 1 keeps its position, 2 its size, 4 its font (and the list and line rules).
// A control's index is the number after the last "_" of its object name ("ComEsegui_2").
struct Esclusione {
    QString nome;
    int indice = -1;
    int flag = 0;
};
using Esclusioni = QList<Esclusione>;

// Chooses the window's factor and, unless soloCalcolo, scales the window; returns the factor
// (1 when nothing is scaled). fattore -2 asks for the window's own setting; any other value is
// used as given (the message window passes its factor). The screen is the primary one.
double AdattaForm(QWidget* finestra, bool soloCalcolo, double& fattore, const Esclusioni& esclusioni = {});
double AdattaForm(
    QWidget* finestra, bool soloCalcolo, double& fattore, const Esclusioni& esclusioni, const Schermo& schermo);

// Multiplies the window and its controls by the factor (nothing unless it is > 0 and not 1):
// - fonts of the window and of every control;
// - controls in layouts: their fixed, minimum and maximum sizes, and the layouts' margins,
//   spacings and fixed spacers, so the window grows with its fonts as a whole;
// - controls placed by hand: their position and size;
// - the window: its size when it has one of its own (a window sized by its layout follows it).
// An image that does not stretch (a label with a pixmap, not scaled to its contents) is left
// as it is; a list never becomes shorter than one row.
void ScalaControlli(QWidget* finestra, double fattore, const Esclusioni& esclusioni = {});

// Flags of a control by its name and index (0 when no exclusion names it).
int FlagEsclusione(const QString& nomeOggetto, const Esclusioni& esclusioni);
