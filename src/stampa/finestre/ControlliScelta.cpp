/*
 * Helpers that the destination dialog's frames share. Buttons, selectable value labels and the
 * page-range row get object names from the caller. Typed numbers are clamped to 16 bits, and
 * warnings go out through the context's message window. The frames join each pair of message
 * halves around a printer name.
 */
#include "ControlliScelta.h"

#include "ContestoStampa.h"
#include "Messaggi.h"
#include "OpzioniStampa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ControlliScelta {

const QString MsgAltraSessione1 = QStringLiteral("La stampante (");
const QString MsgAltraSessione2 = QStringLiteral(
    ") predefinita appartiene ad un'altra sessione\r\nScegliere una stampante o cambiare la stampante predefinita");
const QString MsgNonInLista1
    = QStringLiteral("Nella lista delle stampanti non è disponibile la stampante predefinita ");
const QString MsgNonInLista2
    = QStringLiteral("\r\nUscire dal programma e rientrare per avere impostato la stampante predefinita");

QString SiNo(bool b) { return b ? QStringLiteral("Sì") : QStringLiteral("No"); }

// Whatever ConvertiIntero gives is clamped to the qint16 range, so 40000 is kept as 32767 and
// -40000 as -32768 rather than wrapping.
qint16 Intero16(const QString& testo)
{
    const long n = OpzioniStampa::ConvertiIntero(testo);
    return qint16(qBound(-32768L, n, 32767L));
}

// The row holds a label, the "da" field, the label "a:" and the "a" field, each field at most 70
// wide; the closing stretch keeps them packed to the left.
QHBoxLayout* RigaPagine(QLineEdit*& da, QLineEdit*& a, const char* nomeDa, const char* nomeA, QWidget* padre)
{
    auto* riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Stampa Pagine da:"), padre));
    auto campo = [&](const char* nome) {
        auto* t = new QLineEdit(padre);
        t->setObjectName(QLatin1String(nome));
        t->setMaximumWidth(70);
        riga->addWidget(t);
        return t;
    };
    da = campo(nomeDa);
    riga->addWidget(new QLabel(QStringLiteral("a:"), padre));
    a = campo(nomeA);
    riga->addStretch();
    return riga;
}

QPushButton* Bottone(const QString& testo, const char* nome, QWidget* padre)
{
    auto* b = new QPushButton(testo, padre);
    b->setObjectName(QLatin1String(nome));
    // With autoDefault off, a focused button does not become the dialog's default button that
    // Enter would press.
    b->setAutoDefault(false);
    return b;
}

QLabel* Valore(const char* nome, QWidget* padre)
{
    auto* l = new QLabel(padre);
    l->setObjectName(QLatin1String(nome));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

int Avviso(const ContestoStampa& ctx, const QString& testo)
{
    // With no message window the warning is skipped and 0 is returned.
    return ctx.messaggi ? ctx.messaggi->msgCom(testo, QStringLiteral("&Ok")) : 0;
}

} // namespace ControlliScelta
