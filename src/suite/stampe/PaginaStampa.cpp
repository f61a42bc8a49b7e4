/*
 * Paints a page of elements placed in millimetres on the painter's device, scaled by the device's
 * logical DPI. Lines and text are the two kinds of element, and the painter's state is restored at
 * the end.
 */
#include "PaginaStampa.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

void DisegnaPagina(const PaginaStampa& pagina, QPainter& painter)
{
    const QPaintDevice* dev = painter.device();
    // Millimetres to device pixels: at 300 dpi the factor is 300 / 25.4 ≈ 11.81, so an element 10
    // mm from the left lands at about 118 px.
    const double sx = dev->logicalDpiX() / 25.4;
    const double sy = dev->logicalDpiY() / 25.4;
    const double dx = pagina.spostX, dy = pagina.spostY;
    painter.save();
    painter.setPen(Qt::black);
    for (const ElementoPagina& e : pagina.elementi) {
        if (e.tipo == TipoElemento::Linea) {
            QPen pen(Qt::black);
            pen.setWidthF(e.spessore * sx);
            painter.setPen(pen);
            // Lines are horizontal: they run along the box's top edge from left to right, with
            // their width scaled by sx.
            painter.drawLine(QPointF((e.box.left() + dx) * sx, (e.box.top() + dy) * sy),
                QPointF((e.box.right() + dx) * sx, (e.box.top() + dy) * sy));
            painter.setPen(Qt::black);
            continue;
        }
        // Fonts carry point sizes: the device turns them into its own pixels.
        painter.setFont(e.font);
        // drawText places text on its baseline, so the box top is moved down by the font's ascent.
        const double baseline = (e.box.top() + e.ascent + dy) * sy;
        painter.drawText(QPointF((e.box.left() + dx) * sx, baseline), e.testo);
    }
    painter.restore();
}
