#include "UscitaStampante.h"

#include "CartellaLavoro.h"
#include "ErroreTelvar.h"
#include "LibCups.h"
#include "OpzSta.h"
#include "Stampa.h"

#include <QDir>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <vector>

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
    // The job is written into a file of the run's private folder, not into CUPS's spool: under a
    // name without ".pdf" Qt keeps its CUPS engine (the queue's paper names, colour model and job
    // settings), which then writes the document there and submits nothing itself.
    const QString cartella = CartellaLavoro::Percorso();
    m_spool = std::make_unique<QTemporaryFile>(
        (cartella.isEmpty() ? QDir::tempPath() : cartella) + QStringLiteral("/stampante-XXXXXX.lavoro"));
    if (!m_spool->open()) {
        const QString err = m_spool->errorString();
        m_spool.reset();
        m_printer.reset();
        throw ErroreTelvar(482,
            QStringLiteral("Impossibile preparare la stampa su %1: file di lavoro non creato (%2)")
                .arg(m_stampante, err),
            QStringLiteral("Stampa"));
    }
    m_spool->close();
    m_printer->setOutputFileName(m_spool->fileName());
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
    // The spool file goes with this call, whatever happens; the queue gets the job only when whole.
    const std::unique_ptr<QTemporaryFile> spool = std::move(m_spool);
    bool scritto = false;
    if (m_painter) {
        scritto = m_painter->end();
        m_painter.reset();
    }
    if (consegna && m_pagine > 0) {
        if (!scritto || !spool) {
            m_printer.reset();
            throw ErroreTelvar(482,
                QStringLiteral("Errore di stampa su %1: il lavoro non è stato scritto per intero").arg(m_stampante),
                QStringLiteral("Stampa"));
        }
        try {
            Consegna(spool->fileName());
        } catch (...) {
            m_printer.reset();
            throw;
        }
    }
    m_printer.reset();
}

void UscitaStampante::Consegna(const QString& file)
{
    // The options, in their order, that Qt's CUPS engine gives a job it submits itself.
    const QPageLayout layout = m_printer->pageLayout();
    std::vector<std::pair<QByteArray, QByteArray>> valori;
    valori.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    const int copie = m_printer->copyCount();
    if (copie > 1)
        valori.emplace_back("copies", QByteArray::number(copie));
    if (copie > 1 && m_printer->collateCopies())
        valori.emplace_back("Collate", "True");
    const bool verticale = layout.orientation() == QPageLayout::Portrait;
    switch (m_printer->duplex()) {
    case QPrinter::DuplexNone:
        valori.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        valori.emplace_back("sides", verticale ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        valori.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        valori.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (!verticale)
        valori.emplace_back("landscape", "");
    const QStringList proprie = m_printer->printEngine()->property(kOpzioniCups).toStringList();
    for (qsizetype i = 0; i + 1 < proprie.size(); i += 2)
        valori.emplace_back(proprie[i].toLocal8Bit(), proprie[i + 1].toLocal8Bit());
    std::vector<cups_option_t> opzioni;
    opzioni.reserve(valori.size());
    for (auto& [nome, valore] : valori)
        opzioni.push_back(cups_option_t { nome.data(), valore.data() });
    // A queue's instance ("coda/istanza") is a setting of the client: the server knows the queue.
    const QByteArray coda = m_printer->printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray titolo = m_printer->docName().toLocal8Bit();
    const int id = LibCups::Api().PrintFile(coda.constData(), QFile::encodeName(file).constData(), titolo.constData(),
        int(opzioni.size()), opzioni.empty() ? nullptr : opzioni.data());
    if (id == 0)
        throw ErroreTelvar(482,
            QStringLiteral("Stampa non consegnata alla stampante %1: %2")
                .arg(m_stampante, QString::fromUtf8(LibCups::Api().LastErrorString())),
            QStringLiteral("Stampa"));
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
