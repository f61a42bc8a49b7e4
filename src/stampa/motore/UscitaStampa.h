#pragma once
#include "PaginaStampa.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>

class Stampa;

// Where the recorded pages go. The component opens the output on the first page it
// delivers, so an empty job leaves nothing behind. Failures throw ErroreTelvar.
class UscitaStampa {
public:
    virtual ~UscitaStampa() = default;
    virtual void Apri(const Stampa& job) = 0;
    virtual void Pagina(const PaginaStampa& pagina) = 0;
    // consegna true: the job is delivered (file renamed in place, job sent);
    // false: everything produced is discarded.
    virtual void Chiudi(bool consegna) = 0;
    // Where the job went, for messages ("stampante X", "file Y").
    virtual QString Descrizione() const = 0;
    // false: the output reads only the rows of fields, so the job need not lay out the texts.
    virtual bool UsaPagine() const { return true; }
    // true: only the pages of the options' range ("PaginaDa", "PaginaA") are handed over.
    virtual bool IntervalloPagine() const { return false; }
    // The band along the paper's edges the output cannot print on, in mm, for a paper of that
    // size as the page is laid (width > height: landscape). The job lays its page inside it.
    virtual QMarginsF BordoNonStampabile(QSizeF /*cartaMm*/) const { return {}; }
    // true: the job goes to a print queue (told apart in the notice of a stopped job).
    virtual bool VersoStampante() const { return false; }
};
