#pragma once
#include <QRect>

// The screen as the scaling sees it, in pixels: its size and a taskbar that stays visible at
// the bottom edge. On Linux the taskbar is what the screen's available geometry leaves out:
// a panel at the bottom makes the available area end above the screen's bottom edge; a panel
// that hides itself leaves the available area whole.
struct Schermo {
    int larghezza = 800;
    int altezza = 600;
    bool barraInBasso = false; // a taskbar that does not hide itself sits at the bottom edge
    int cimaBarra = 0; // top of that taskbar, pixels from the top of the screen
};

// The screen from its geometry and available geometry (both in the screen's own coordinates).
Schermo SchermoDa(const QRect& geometria, const QRect& disponibile);
// The primary screen of the application.
Schermo SchermoPrimario();

// The one factor for the two ratios width / 800 and height / 600. The smaller of the two, so
// that a window designed for 800 x 600 fits the screen in both directions.
double FattoreDaRapporti(float rapportoLarghezza, float rapportoAltezza);

// The screen factor: the two ratios made into one factor and rounded to two decimals; 1 when
// that gives 0. Gives back the screen's size in pixels.
double FattoreSchermo(const Schermo& schermo);
double FattoreSchermo(int& larghezza, int& altezza);
