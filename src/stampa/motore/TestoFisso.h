#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

// Fixed-width text: fields placed on lines of a set number of characters, pages of a set number
// of lines, and the printer control sequences typed by the operator.
namespace TestoFisso {

// The character column where a position of mm (from the left limit) falls on a line of colonne
// characters that spans larghezza mm.
int Colonna(double mm, double larghezza, int colonne);

// A field of a line of characters: its column's room [da, a) and how it is aligned.
struct CampoFisso {
    int da = 0, a = 0;
    QString testo;
    char allineamento = 'S';
    bool numero = false;
};

// Lays the fields of one line after inizio: each aligned in its column's room; a left or centred
// text of several words may use the blanks up to the next field and is cut there, except a label
// before a number or a right-aligned field, which stays whole while the line keeps within colonne
// characters (0: no limit); numbers, right-aligned fields and single words (dates, codes) are
// written whole; a field that would overwrite the one before follows it after one blank.
QString ComponiRiga(QString inizio, std::vector<CampoFisso> campi, int colonne);

// A control sequence as typed: either decimal byte codes separated by commas or spaces
// ("27,15", "27 15") or text with escapes ("\x1B\x0F", "\e" for ESC, "\\" for a backslash,
// "\f", "\r", "\n", "\t", "\0nn" octal). errore gets what is wrong; the result is then empty.
QByteArray Sequenza(const QString& testo, QString* errore);

struct Impostazioni {
    int righe = 66; // lines per page
    int colonne = 80; // characters per line; longer lines are cut
    int mrAlt = 0, mrBas = 0; // blank lines at the top and bottom of each page
    bool compresso = false;
    QByteArray inizioCompresso, fineCompresso;
};

// Composes the stream: the compressed-print sequence first, then each page as mrAlt blank lines,
// at most righe - mrAlt - mrBas lines (a longer page goes on over further pages) and mrBas blank
// lines; pages are separated by a form feed; the closing sequence last. Lines end in CR LF and
// are Windows-1252.
class Composizione {
public:
    explicit Composizione(Impostazioni imp);
    // Checks the settings; an empty text when they can be used.
    static QString Controlla(const Impostazioni& imp);
    QByteArray Inizio() const;
    QByteArray Pagina(const std::vector<QString>& righe);
    // finale: a form feed ends the last page too (a printer then ejects it).
    QByteArray Fine(bool avanzaFoglio) const;
    int Pagine() const { return m_pagine; }

private:
    QByteArray UnaPagina(const std::vector<QString>& righe, size_t da, size_t a);
    Impostazioni m_imp;
    int m_pagine = 0;
};

} // namespace TestoFisso
