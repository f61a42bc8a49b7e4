#pragma once
#include <QString>
#include <QStringList>

// "--preview-png DIR [--factor F]": the pages the screen preview would show, as PNG files,
// instead of a PDF (listing and distinta).
struct AnteprimaPng {
    QString cartella;
    double fattore = 1;

    bool Attiva() const { return !cartella.isEmpty(); }
    // Takes the two options out of args; returns what is wrong with them, or "".
    QString Leggi(QStringList& args);
    // The screen destination of this run writes the pictures.
    void Registra() const;
};
