/*
 * Maps the numeric paper codes of the print options to Qt page sizes and to printer media names,
 * and maps printer names back to codes. All three lookups search one fixed table linearly.
 */
#include "CartaStampa.h"

namespace {
struct Carta {
    int numero;
    QPageSize::PageSizeId id;
    const char* media;
};
constexpr Carta kCarte[] = {
    { 1, QPageSize::Letter, "Letter" },
    { 5, QPageSize::Legal, "Legal" },
    { 7, QPageSize::Executive, "Executive" },
    { 8, QPageSize::A3, "A3" },
    { 9, QPageSize::A4, "A4" },
    { 11, QPageSize::A5, "A5" },
    { 13, QPageSize::B5, "B5" },
    { 20, QPageSize::Envelope10, "Env10" },
    { 27, QPageSize::EnvelopeDL, "EnvDL" },
};
} // namespace

namespace CartaStampa {

QPageSize::PageSizeId Formato(int numero)
{
    for (const Carta& c : kCarte)
        if (c.numero == numero)
            return c.id;
    // An unknown code, 0 included, falls back to A4 instead of failing.
    return QPageSize::A4;
}

QString NomeMedia(int numero)
{
    for (const Carta& c : kCarte)
        if (c.numero == numero)
            return QString::fromLatin1(c.media);
    // An unknown code gives an empty media name.
    return {};
}

int NumeroDaMedia(const QString& nome)
{
    const QString n = nome.trimmed();
    for (const Carta& c : kCarte)
        if (n.compare(QLatin1String(c.media), Qt::CaseInsensitive) == 0)
            return c.numero;
    // IPP names: iso_a4_210x297mm, na_letter_8.5x11in...
    if (n.startsWith(QLatin1String("iso_a4"), Qt::CaseInsensitive))
        return 9;
    if (n.startsWith(QLatin1String("iso_a3"), Qt::CaseInsensitive))
        return 8;
    if (n.startsWith(QLatin1String("iso_a5"), Qt::CaseInsensitive))
        return 11;
    if (n.startsWith(QLatin1String("na_letter"), Qt::CaseInsensitive))
        return 1;
    if (n.startsWith(QLatin1String("na_legal"), Qt::CaseInsensitive))
        return 5;
    return 0;
}

} // namespace CartaStampa
