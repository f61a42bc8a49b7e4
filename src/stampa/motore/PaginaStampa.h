#pragma once
#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

class QImage;
class QPainter;

// What the component records of a job: pages of positioned items, in millimetres from the
// top-left corner of the paper, and rows of fields for the file outputs.

enum class TipoElemento { Testo, Linea };

struct ElementoPagina {
    TipoElemento tipo = TipoElemento::Testo;
    QRectF box; // mm; for a text the box the text fills (left = where it starts), for a rule its ends
    QFont font; // text only
    QString stile; // name of the style the text was printed with
    QString testo;
    char allineamento = 'S'; // 'S' left, 'C' centre, 'D' right, 'F' fixed width (no clipping)
    double ascent = 0; // mm from the top of the box to the baseline
    double spessore = 0.2; // rule thickness, mm
};

struct PaginaStampa {
    int numero = 0;
    double larghezza = 210; // mm
    double altezza = 297;
    double spostX = 0, spostY = 0; // printer shifts applied when painting
    std::vector<ElementoPagina> elementi;
};

// One printed line as fields: the column (0 for free text) and the text of each, with where
// and how it was printed, so the file outputs can place, type and embolden it.
struct CampoRiga {
    int colonna = 0;
    QString testo;
    bool numero = false;
    double x = 0, larghezza = 0; // mm: the column's (or the free text's) span
    char allineamento = 'S';
    QString stile;
    bool grassetto = false;
};
struct RigaCampi {
    int pagina = 0;
    std::vector<CampoRiga> campi;
    bool caratteri = false; // one line of character mode, already laid out in columns of text
};

// Draws a recorded page on any painter (printer, PDF, preview image). The painter's
// device resolution decides the scale; positions stay in millimetres.
void DisegnaPagina(const PaginaStampa& pagina, QPainter& painter);
// The same page as lines of text, top to bottom: items whose baselines meet make one line, in
// order of position, separated by " | "; a rule is "----". Lines are joined with '\n'.
QString TestoPagina(const PaginaStampa& pagina);

// The screen image of a page: the paper at the display factor for a screen of dpi dots per
// inch, white, with the page drawn on it. Pictures taller or wider than LatoMassimoImmagine
// pixels are cut there (troncata true); a paper that cannot be shown at all gives a null image.
constexpr int LatoMassimoImmagine = 32767;
QImage ImmaginePagina(const PaginaStampa& pagina, double fattore, double dpi = 96, bool* troncata = nullptr);
// The tallest paper, in mm, whose picture fits at that factor and resolution.
double AltezzaMassimaMm(double fattore, double dpi = 96);
