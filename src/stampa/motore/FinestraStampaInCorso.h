#pragma once
#include <QString>

class Stampa;

// The print-in-progress window as the component sees it. The window itself is a widget
// of the program; headless jobs run without one.
class FinestraStampaInCorso {
public:
    virtual ~FinestraStampaInCorso() = default;
    // Caption of the window and of its label lblStamp.
    virtual void ImpostaTitolo(const QString& titolo) = 0;
    // Labels LblPrePag and LblPag.
    virtual void MostraEtichettePagina(bool visibili) = 0;
    virtual void ImpostaPagina(const QString& testo) = 0;
    // The job its button "Interrompi la stampa" stops; nullptr releases it.
    virtual void ImpostaStampa(Stampa* job) = 0;
    virtual void Mostra() = 0;
    virtual void Chiudi() = 0;
};
