#pragma once
#include <QString>

class FinestraGuida;
class QWidget;

// Online help: F1 shows the topic of the field or window in use, Ctrl+F1 the table of
// contents, Alt+F1 the index, from the application's compiled help file (".chm").
// A window or control's topic is its property "HelpContextID" (0 or less: none of its own).

// The application's help file (letter H of the launch data), set once at start-up.
void ImpostaFileGuida(const QString& file);
QString FileGuidaApplicazione();

// The help file to use: the application's, with any other four-character extension (".hlp")
// replaced by ".chm"; empty when it is blank or the file is not there.
QString FileGuida();

// The topic of the control in use: its own, else its containers' up to the window, else the
// window's; the window's when no control of it has the focus.
int ContestoAttivo(QWidget* finestra);

// The help key: F1 (key code 112) with shift state 2 (Ctrl) the contents, 4 (Alt) the index,
// anything else (Shift+F1 too) the contents and the topic of ContestoAttivo. True when served
// (the key code becomes 0); false for other keys and without a help file.
bool TastoGuida(int& codiceTasto, int shift, QWidget* finestra);

// The help window's three commands.
enum ComandoGuida { HH_DISPLAY_TOC = 1, HH_DISPLAY_INDEX = 2, HH_HELP_CONTEXT = 15 };
bool HtmlHelp(QWidget* finestra, const QString& file, int comando, quint32 dati);
// The help window, when one is open.
FinestraGuida* GuidaAperta();

// Makes the window answer the help key before its own key handling (F1 that reaches the
// window from any of its controls).
void InstallaTastoGuida(QWidget* finestra);
