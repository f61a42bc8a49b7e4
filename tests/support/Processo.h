#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program run to its end, as a script runs it: its exit status (-1 when it crashed or did not
// end within two minutes) and what it wrote on standard output and standard error.
struct Esito {
    int codice = -1;
    QString out, err;
};

// cartella: the working folder (empty: the test's own); ambiente: empty for the test's own.
Esito esegui(const QString& programma, const QStringList& args, const QString& cartella = {},
    const QProcessEnvironment& ambiente = {}, int attesaMs = 120000);

// The text of a PDF through pdftotext (poppler-utils), pages separated by form feeds; opzioni
// go before the file ("-layout" keeps the columns, "-bbox" gives the words with their boxes).
QString testoPdf(const QString& pdf, const QStringList& opzioni = { QStringLiteral("-layout") });
// Empty when pdftotext is there; else why the PDF's text cannot be read.
QString mancaPdftotext();
