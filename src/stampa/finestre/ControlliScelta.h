#pragma once
#include <QString>

struct ContestoStampa;
class QLabel;
class QPushButton;
class QWidget;

// Small pieces the frames of the destination dialog share.
namespace ControlliScelta {

QString SiNo(bool b);
// A number typed in a field, kept within a 16-bit integer.
qint16 Intero16(const QString& testo);
QPushButton* Bottone(const QString& testo, const char* nome, QWidget* padre);
// A value shown, selectable with the mouse.
QLabel* Valore(const char* nome, QWidget* padre);
// A message with "Ok" through the program's message window.
int Avviso(const ContestoStampa& ctx, const QString& testo);

extern const QString MsgAltraSessione1, MsgAltraSessione2, MsgNonInLista1, MsgNonInLista2;

} // namespace ControlliScelta
