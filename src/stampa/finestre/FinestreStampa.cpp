#include "FinestreStampa.h"

#include "CollegaIni.h"
#include "OpzSta.h"
#include "Stampa.h"
#include "UscitaAnteprima.h"
#include "frmStampaInCorso.h"

void RegistraFinestreStampa()
{
    Stampa::RegistraUscita(OpzSta::Video, [](Stampa& job) { return std::make_unique<UscitaAnteprima>(job); });
    RegistraFinestraInCorso([]() -> std::shared_ptr<FinestraStampaInCorso> {
        // Deleted when the job lets it go, not left among the application's windows.
        return std::shared_ptr<frmStampaInCorso>(new frmStampaInCorso, [](frmStampaInCorso* f) { f->deleteLater(); });
    });
}
