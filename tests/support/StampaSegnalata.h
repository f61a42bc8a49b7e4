#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a print job of a program (telvar-cbi distinta or listing writing into cartella, or spooling
// there when cartella is its runtime folder), sends it the signal once its pages are going into the
// output's temporary file, and checks that it stops as the operator's button does: status 2,
// "stampa interrotta", no file left in the folder or below it. Returns what it wrote on standard
// error. QtTest failures are recorded in the calling test; ambiente: empty for the test's own.
QString InterrompiConSegnale(const QString& programma, const QStringList& args, const QString& cartella, int segnale,
    const QProcessEnvironment& ambiente = {});
