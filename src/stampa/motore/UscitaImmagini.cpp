/*
 * Saves each delivered page as a PNG in a folder, numbered in delivery order, and deletes the
 * files it wrote when the job is discarded. Apri creates the folder and forgets the previous job's
 * list; Pagina renders with the scale factor and records each name; Chiudi reads that list.
 */
#include "UscitaImmagini.h"

#include "ErroreTelvar.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>

UscitaImmagini::UscitaImmagini(QString cartella, double fattore)
    : m_cartella(std::move(cartella))
    , m_fattore(fattore > 0 ? fattore : 1)
{
}

void UscitaImmagini::Apri(const Stampa&)
{
    if (!QDir().mkpath(m_cartella))
        throw ErroreTelvar(75, QStringLiteral("Impossibile creare la cartella delle pagine %1").arg(m_cartella),
            QStringLiteral("Stampa"));
    m_file.clear();
}

void UscitaImmagini::Pagina(const PaginaStampa& pagina)
{
    const QImage img = ImmaginePagina(pagina, m_fattore);
    const QString nome
        = QDir(m_cartella).filePath(QStringLiteral("pagina-%1.png").arg(m_file.size() + 1, 3, 10, QLatin1Char('0')));
    QSaveFile f(nome);
    if (img.isNull() || !f.open(QIODevice::WriteOnly) || !img.save(&f, "PNG") || !f.commit())
        throw ErroreTelvar(75, QStringLiteral("Impossibile scrivere la pagina %1").arg(nome), QStringLiteral("Stampa"));
    m_file << nome;
}

void UscitaImmagini::Chiudi(bool consegna)
{
    if (!consegna)
        for (const QString& f : std::as_const(m_file))
            QFile::remove(f);
}

QString UscitaImmagini::Descrizione() const
{
    return QStringLiteral("pagine PNG in ") + QDir(m_cartella).absolutePath();
}
