/*
 * Reads the primary screen's size and bottom taskbar, and derives the screen factor against the
 * 800 × 600 design size.
 */
#include "Schermo.h"

#include "Gen.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

Schermo SchermoDa(const QRect& geometria, const QRect& disponibile)
{
    Schermo s;
    s.larghezza = geometria.width();
    s.altezza = geometria.height();
    // A panel at the bottom: the available area starts at the top and stops short of the bottom.
    if (disponibile.isValid() && disponibile.bottom() < geometria.bottom() && disponibile.top() <= geometria.top()) {
        s.barraInBasso = true;
        s.cimaBarra = disponibile.bottom() + 1 - geometria.top();
    }
    return s;
}

Schermo SchermoPrimario()
{
    const QScreen* schermo = QGuiApplication::primaryScreen();
    // Without a screen, Schermo's defaults apply: 800 × 600 with no taskbar, which gives factor 1.
    if (!schermo)
        return {};
    return SchermoDa(schermo->geometry(), schermo->availableGeometry());
}

double FattoreDaRapporti(float rapportoLarghezza, float rapportoAltezza)
{
    return static_cast<double>(std::min(rapportoLarghezza, rapportoAltezza));
}

double FattoreSchermo(const Schermo& schermo)
{
    const float rx = static_cast<float>(schermo.larghezza) / 800.0f;
    const float ry = static_cast<float>(schermo.altezza) / 600.0f;
    // Example: 1920 × 1080 gives ratios 2.4 and 1.8; the smaller, 1.8, is the factor.
    const double f = Gen::Arrotonda(FattoreDaRapporti(rx, ry), QStringLiteral("A"), 1, -2);
    return f == 0 ? 1.0 : f;
}

double FattoreSchermo(int& larghezza, int& altezza)
{
    const Schermo s = SchermoPrimario();
    larghezza = s.larghezza;
    altezza = s.altezza;
    return FattoreSchermo(s);
}
