/*
 * Keeps the print-running value in one file-local variable, read and set here.
 */
#include "StampaAttiva.h"

namespace {
qint16 g_stampaAttiva = 0;
}

qint16 ValoreStampaAttiva() { return g_stampaAttiva; }
void ImpostaValoreStampaAttiva(qint16 valore) { g_stampaAttiva = valore; }
