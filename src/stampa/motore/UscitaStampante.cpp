#include "UscitaStampante.h"

#include "ErroreTelvar.h"
#include "OpzSta.h"
#include "Stampa.h"

#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
// Qt's CUPS engine takes extra job options as a flat name/value list under this key.
const auto kOpzioniCups = QPrintEngine::PrintEnginePropertyKey(0xfe00);
}

UscitaStampante::UscitaStampante(QString stampante)
    : m_stampante(std::move(stampante))
{
}

UscitaStampante::~UscitaStampante()
{
    if (m_printer)
        Chiudi(false);
}

QMarginsF UscitaStampante::BordoNonStampabile(QSizeF cartaMm) const
{
    // Printers place a page's origin at the corner of what they can print, as the suite's
    // layouts expect: margins of a millimetre measured from the paper's edge would be cut.
    const QPrinterInfo info
        = m_stampante.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(m_stampante);
    if (info.isNull())
        return {};
    const bool orizzontale = cartaMm.width() > cartaMm.height();
    const QSizeF verticale = orizzontale ? cartaMm.transposed() : cartaMm;
    QPrinter p(info, QPrinter::HighResolution);
    // Orientation first: the printer gives the margins of the paper as it is turned then.
    p.setPageOrientation(orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!p.setPageSize(QPageSize(verticale, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch)))
        return {};
    QPageLayout l = p.pageLayout();
    l.setMode(QPageLayout::StandardMode);
    if (!l.setMargins(l.minimumMargins()))
        return {};
    const QRectF carta = l.fullRect(QPageLayout::Millimeter), area = l.paintRect(QPageLayout::Millimeter);
    const QMarginsF bordo(area.left() - carta.left(), area.top() - carta.top(), carta.right() - area.right(),
        carta.bottom() - area.bottom());
    // A band wider than a quarter of the paper is no printer's: ignore it rather than squeeze the page.
    if (bordo.left() + bordo.right() > carta.width() / 4 || bordo.top() + bordo.bottom() > carta.height() / 4)
        return {};
    return bordo;
}

QStringList UscitaStampante::Disponibili() { return QPrinterInfo::availablePrinterNames(); }

QString UscitaStampante::Predefinita() { return QPrinterInfo::defaultPrinterName(); }

void UscitaStampante::Apri(const Stampa& job)
{
    const QPrinterInfo info
        = m_stampante.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(m_stampante);
    if (info.isNull())
        throw ErroreTelvar(482,
            m_stampante.isEmpty() ? QStringLiteral("Nessuna stampante predefinita disponibile")
                                  : QStringLiteral("Stampante non disponibile: %1").arg(m_stampante),
            QStringLiteral("Stampa"));
    m_stampante = info.printerName();
    m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    m_printer->setOutputFormat(QPrinter::NativeFormat);
    m_printer->setFullPage(true);
    m_printer->setDocName(job.LeggiParametro(QStringLiteral("TitoloLavoro")).toString());
    m_printer->setCopyCount(job.Copie());
    QStringList opzioni;
    for (const auto& [nome, valore] : job.OpzioniStampante())
        opzioni << nome << valore;
    if (!opzioni.isEmpty())
        m_printer->printEngine()->setProperty(kOpzioniCups, opzioni);
    m_pagine = 0;
}

void UscitaStampante::Pagina(const PaginaStampa& pagina)
{
    const bool orizzontale = pagina.larghezza > pagina.altezza;
    const QSizeF verticale
        = orizzontale ? QSizeF(pagina.altezza, pagina.larghezza) : QSizeF(pagina.larghezza, pagina.altezza);
    // Size and orientation one by one: a whole layout with zero margins would be refused by a
    // printer whose printable area has margins, and the job would silently keep its old paper.
    const QPageSize formato(verticale, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (m_pagine > 0 && !m_printer->newPage())
        throw ErroreTelvar(482, QStringLiteral("Errore di stampa su %1").arg(m_stampante), QStringLiteral("Stampa"));
    if (m_pagine == 0) {
        if (!m_printer->setPageSize(formato))
            throw ErroreTelvar(482,
                QStringLiteral("La stampante %1 non accetta il formato di carta %2").arg(m_stampante, formato.name()),
                QStringLiteral("Stampa"));
        m_printer->setPageOrientation(orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer.get()))
            throw ErroreTelvar(
                482, QStringLiteral("Impossibile avviare la stampa su %1").arg(m_stampante), QStringLiteral("Stampa"));
    }
    DisegnaPagina(pagina, *m_painter);
    ++m_pagine;
}

void UscitaStampante::Chiudi(bool consegna)
{
    if (!m_printer)
        return;
    if (m_painter) {
        if (!consegna)
            m_printer->abort();
        m_painter->end();
        m_painter.reset();
    }
    m_printer.reset();
}

QString UscitaStampante::Descrizione() const { return QStringLiteral("stampante ") + m_stampante; }

void RegistraStampante()
{
    Stampa::RegistraUscita(OpzSta::Stampante, [](Stampa& job) -> std::unique_ptr<UscitaStampa> {
        if (UscitaStampante::Disponibili().isEmpty())
            return nullptr;
        return std::make_unique<UscitaStampante>(job.Stampante());
    });
}
