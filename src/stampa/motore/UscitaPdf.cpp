/*
 * Draws delivered pages into a PDF through QPdfWriter on a QSaveFile, so the target is replaced
 * only when Chiudi delivers at least one page. Apri opens the temporary file and the writer; the
 * first Pagina sets the paper and starts the painter, later ones add a page and change the paper
 * only when its size differs; Chiudi ends painting, then commits or discards.
 */
#include "UscitaPdf.h"

#include "ErroreTelvar.h"
#include "Stampa.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

UscitaPdf::UscitaPdf(QString percorso)
    : m_percorso(std::move(percorso))
{
}

UscitaPdf::~UscitaPdf()
{
    if (m_file)
        Chiudi(false);
}

void UscitaPdf::Apri(const Stampa& job)
{
    m_file = std::make_unique<QSaveFile>(m_percorso);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString err = m_file->errorString();
        m_file.reset();
        throw ErroreTelvar(75, QStringLiteral("Impossibile scrivere il file PDF %1: %2").arg(m_percorso, err),
            QStringLiteral("Stampa"));
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(1200);
    m_writer->setCreator(QStringLiteral("Telvar Effetti"));
    m_writer->setTitle(job.LeggiParametro(QStringLiteral("TitoloLavoro")).toString());
    m_pagine = 0;
}

void UscitaPdf::Pagina(const PaginaStampa& pagina)
{
    const QSizeF formato(pagina.larghezza, pagina.altezza);
    // The layout is set before the new page is added, so that page takes the new size.
    if (m_pagine == 0 || formato != m_formato) {
        m_writer->setPageLayout(
            QPageLayout(QPageSize(formato, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
        m_formato = formato;
    }
    // The painter starts only on the first page, so an empty job never begins the document.
    if (m_pagine == 0) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get()))
            throw ErroreTelvar(
                75, QStringLiteral("Impossibile iniziare il file PDF %1").arg(m_percorso), QStringLiteral("Stampa"));
    } else if (!m_writer->newPage()) {
        throw ErroreTelvar(75, QStringLiteral("Impossibile aggiungere una pagina al file PDF %1").arg(m_percorso),
            QStringLiteral("Stampa"));
    }
    DisegnaPagina(pagina, *m_painter);
    ++m_pagine;
}

void UscitaPdf::Chiudi(bool consegna)
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    m_writer.reset();
    if (!m_file)
        return;
    // Delivering without pages counts as discarding: no empty PDF replaces the target.
    if (consegna && m_pagine > 0) {
        if (!m_file->commit()) {
            const QString err = m_file->errorString();
            // The file object is dropped before throwing, so the destructor does not close again.
            m_file.reset();
            throw ErroreTelvar(75, QStringLiteral("Impossibile salvare il file PDF %1: %2").arg(m_percorso, err),
                QStringLiteral("Stampa"));
        }
    } else {
        m_file->cancelWriting();
        m_file->commit();
    }
    m_file.reset();
}

QString UscitaPdf::Descrizione() const
{
    return QStringLiteral("file PDF ") + QFileInfo(m_percorso).absoluteFilePath();
}
