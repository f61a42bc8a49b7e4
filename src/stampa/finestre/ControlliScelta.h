#pragma once
#include <QString>

struct ContestoStampa;
class QHBoxLayout;
class QLabel;
class QLineEdit;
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
// The row "Stampa Pagine da: ... a: ...", its fields named as the frame's own (nomeDa, nomeA).
QHBoxLayout* RigaPagine(QLineEdit*& da, QLineEdit*& a, const char* nomeDa, const char* nomeA, QWidget* padre);
// A message with "Ok" through the program's message window.
int Avviso(const ContestoStampa& ctx, const QString& testo);

extern const QString MsgAltraSessione1, MsgAltraSessione2, MsgNonInLista1, MsgNonInLista2;

} // namespace ControlliScelta
