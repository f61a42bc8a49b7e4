#pragma once
#include "FrmVStampa.h"
#include "UscitaStampa.h"

#include <QPointer>

class Stampa;

// The screen destination: each page goes to the preview window, which holds the job in
// Continua until the operator asks for the next page.
class UscitaAnteprima : public UscitaStampa {
public:
    explicit UscitaAnteprima(Stampa& job);
    ~UscitaAnteprima() override;
    void Apri(const Stampa& job) override;
    void Pagina(const PaginaStampa& pagina) override;
    void Chiudi(bool consegna) override;
    QString Descrizione() const override;
    FrmVStampa* Finestra() const { return m_finestra.data(); }

private:
    Stampa& m_job;
    QPointer<FrmVStampa> m_finestra;
};
