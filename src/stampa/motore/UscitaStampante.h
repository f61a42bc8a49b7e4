#pragma once
#include "UscitaStampa.h"

#include <memory>

class QPainter;
class QPrinter;
class QTemporaryFile;

// Printer output through Qt's print support (CUPS on Linux). The job's copies and its
// printer options (tray "InputSlot", paper "media"...) travel as CUPS job options.
// The pages go into a spool file in the run's private folder, and the whole job is handed to
// CUPS only when it is delivered: a job stopped or failed half-way reaches no printer.
class UscitaStampante : public UscitaStampa {
public:
    explicit UscitaStampante(QString stampante);
    ~UscitaStampante() override;
    void Apri(const Stampa& job) override;
    void Pagina(const PaginaStampa& pagina) override;
    void Chiudi(bool consegna) override;
    QString Descrizione() const override;
    bool IntervalloPagine() const override { return true; }
    QMarginsF BordoNonStampabile(QSizeF cartaMm) const override;
    bool VersoStampante() const override { return true; }

    // Installed printers as Qt sees them; empty without a print server.
    static QStringList Disponibili();
    static QString Predefinita();

private:
    void Consegna(const QString& file);

    QString m_stampante;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QTemporaryFile> m_spool;
    int m_pagine = 0;
};

// Printer output for the jobs of this program, while a print server has a queue (else the job
// becomes the stand-in PDF). Kept apart from the engine because Qt's print support brings in the
// widget library: the programs that print call it, the workers and their tests link none of it.
void RegistraStampante();
