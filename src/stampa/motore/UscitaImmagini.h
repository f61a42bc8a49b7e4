#pragma once
#include "UscitaStampa.h"

#include <QStringList>

// The pages the screen preview would show, as PNG files "pagina-001.png"... in a folder
// (command line, scripts). A stopped job removes the files it wrote.
class UscitaImmagini : public UscitaStampa {
public:
    UscitaImmagini(QString cartella, double fattore);
    void Apri(const Stampa& job) override;
    void Pagina(const PaginaStampa& pagina) override;
    void Chiudi(bool consegna) override;
    QString Descrizione() const override;
    const QStringList& File() const { return m_file; }

private:
    QString m_cartella;
    double m_fattore;
    QStringList m_file;
};
