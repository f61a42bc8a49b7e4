#pragma once
#include "UscitaStampa.h"

#include <QPageLayout>
#include <memory>

class QPdfWriter;
class QPainter;
class QSaveFile;

// PDF file output. Written to a temporary file beside the final one and renamed over it
// only when the job is delivered.
class UscitaPdf : public UscitaStampa {
public:
    explicit UscitaPdf(QString percorso);
    ~UscitaPdf() override;
    void Apri(const Stampa& job) override;
    void Pagina(const PaginaStampa& pagina) override;
    void Chiudi(bool consegna) override;
    QString Descrizione() const override;
    bool IntervalloPagine() const override { return true; }
    const QString& Percorso() const { return m_percorso; }

private:
    QString m_percorso;
    QString m_titolo;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pagine = 0;
    QSizeF m_formato;
};
