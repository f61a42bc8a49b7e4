#pragma once
#include <QtGlobal>

// The program-wide print-running value: 1 while a print job of the program runs.
// Workers read and write it through their oiStaAtt property; the print component
// sets it back to 0 through its owner when a job ends.
qint16 ValoreStampaAttiva();
void ImpostaValoreStampaAttiva(qint16 valore);
