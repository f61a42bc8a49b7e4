#pragma once
#include <QString>
#include <QStringList>

class QCommandLineParser;

// "--preview-png DIR [--factor F]": the pages the screen preview would show, as PNG files,
// instead of a PDF (listing and distinta).
struct AnteprimaPng {
    QString cartella;
    double fattore = 1;

    bool Attiva() const { return !cartella.isEmpty(); }
    // Takes the two options from the parsed line; returns what is wrong with them, or "".
    QString Leggi(const QCommandLineParser& p);
    // The screen destination of this run writes the pictures.
    void Registra() const;
};
