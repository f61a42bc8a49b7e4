/*
 * Turns recorded pages, laid out in millimetres, into drawings on a painter, screen images or
 * plain text. DisegnaPagina scales millimetres to the painter device's logical resolution.
 * ImmaginePagina makes a white image whose resolution carries the display factor and draws on it
 * through DisegnaPagina. TestoPagina groups items by baseline into lines ordered top to bottom and
 * left to right.
 */
#include "PaginaStampa.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <map>

void DisegnaPagina(const PaginaStampa& pagina, QPainter& painter)
{
    const QPaintDevice* dev = painter.device();
    // Device pixels per millimetre: at 300 dpi, 300 / 25.4 ≈ 11.8. The page shift is added in
    // millimetres before scaling.
    const double sx = dev->logicalDpiX() / 25.4;
    const double sy = dev->logicalDpiY() / 25.4;
    const double dx = pagina.spostX, dy = pagina.spostY;
    painter.save();
    painter.setPen(Qt::black);
    for (const ElementoPagina& e : pagina.elementi) {
        // A rule is horizontal: both ends take the box's top as y, and its thickness is scaled
        // like the x axis.
        if (e.tipo == TipoElemento::Linea) {
            QPen pen(Qt::black);
            pen.setWidthF(e.spessore * sx);
            painter.setPen(pen);
            painter.drawLine(QPointF((e.box.left() + dx) * sx, (e.box.top() + dy) * sy),
                QPointF((e.box.right() + dx) * sx, (e.box.top() + dy) * sy));
            painter.setPen(Qt::black);
            continue;
        }
        // Fonts carry point sizes: the device turns them into its own pixels.
        painter.setFont(e.font);
        // Text is drawn from its baseline, which lies ascent millimetres below the box's top.
        const double baseline = (e.box.top() + e.ascent + dy) * sy;
        painter.drawText(QPointF((e.box.left() + dx) * sx, baseline), e.testo);
    }
    painter.restore();
}

double AltezzaMassimaMm(double fattore, double dpi)
{
    const double f = fattore > 0 ? fattore : 1;
    // At 96 dpi and factor 1, 32767 / (96 / 25.4) ≈ 8670 mm. A factor of 0 or less counts as 1.
    return LatoMassimoImmagine / (dpi * f / 25.4);
}

QImage ImmaginePagina(const PaginaStampa& pagina, double fattore, double dpi, bool* troncata)
{
    const double f = fattore > 0 ? fattore : 1;
    const double puntiMm = dpi * f / 25.4;
    // A4 at 96 dpi and factor 1: 210 × 3.78 ≈ 793.7 → 794 and 297 × 3.78 ≈ 1122.5 → 1123 pixels.
    // Each side is then kept between 1 and LatoMassimoImmagine.
    const double w = std::ceil(pagina.larghezza * puntiMm), h = std::ceil(pagina.altezza * puntiMm);
    const bool taglia = w > LatoMassimoImmagine || h > LatoMassimoImmagine;
    if (troncata)
        *troncata = taglia;
    QImage img(int(std::clamp(w, 1.0, double(LatoMassimoImmagine))),
        int(std::clamp(h, 1.0, double(LatoMassimoImmagine))), QImage::Format_RGB32);
    if (img.isNull())
        return img;
    // The image's resolution gives DisegnaPagina its scale: dpi x factor.
    const int dpm = int(std::lround(dpi * f / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DisegnaPagina(pagina, p);
    return img;
}

QString TestoPagina(const PaginaStampa& pagina)
{
    std::map<long, std::vector<const ElementoPagina*>> righe;
    for (const ElementoPagina& e : pagina.elementi) {
        if (e.tipo == TipoElemento::Testo && e.testo.trimmed().isEmpty())
            continue;
        // Rounded to tenths of a millimetre: baselines at 24.96 and 25.04 mm both give key 250 and
        // share a line. Blank texts were skipped above, and std::map orders the lines top to
        // bottom.
        const long y = std::lround((e.tipo == TipoElemento::Linea ? e.box.top() : e.box.top() + e.ascent) * 10);
        righe[y].push_back(&e);
    }
    QStringList out;
    for (auto& [y, el] : righe) {
        std::sort(el.begin(), el.end(), [](auto* a, auto* b) { return a->box.left() < b->box.left(); });
        QStringList pezzi;
        for (const ElementoPagina* e : el)
            pezzi << (e->tipo == TipoElemento::Linea ? QStringLiteral("----") : e->testo);
        out << pezzi.join(QStringLiteral(" | "));
    }
    return out.join(QLatin1Char('\n'));
}
