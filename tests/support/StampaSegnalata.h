#pragma once
#include <QString>
#include <QStringList>

// Runs a print job of a program (telvar-cbi distinta or listing writing into cartella), sends it
// the signal once its pages are going into the output's temporary file, and checks that it stops
// as the operator's button does: status 2, "stampa interrotta", nothing left in the folder. QtTest
// failures are recorded in the calling test.
void InterrompiConSegnale(const QString& programma, const QStringList& args, const QString& cartella, int segnale);
