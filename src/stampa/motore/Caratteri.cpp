#include "Caratteri.h"

#include "ErroreTelvar.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

namespace {

// Measuring device: 1200 dpi, like the PDF output, so hinting does not bend the widths.
constexpr double kDpiMisura = 1200.0;

const QImage& dispositivoMisura()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dpm = qRound(kDpiMisura / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

double pxInMm(double px) { return px / kDpiMisura * 25.4; }

// Height and ascent of a font on the measuring device: asked for every text and line of a job,
// and a QFontMetricsF goes through the font database each time it is made.
struct Misure {
    double altezza = 0, ascent = 0;
};

const Misure& misure(const QFont& font)
{
    thread_local QHash<QFont, Misure> cache;
    auto it = cache.constFind(font);
    if (it == cache.cend()) {
        const QFontMetricsF fm(font, &dispositivoMisura());
        it = cache.insert(font, Misure { pxInMm(fm.height()), pxInMm(fm.ascent()) });
    }
    return *it;
}

} // namespace

namespace Caratteri {

QString FamigliaInstallata(const QString& nome)
{
    const QString n = nome.trimmed().toLower();
    if (n == QLatin1String("arial") || n == QLatin1String("helvetica"))
        return QStringLiteral("Liberation Sans");
    if (n == QLatin1String("courier new") || n == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    if (n == QLatin1String("times new roman") || n == QLatin1String("times"))
        return QStringLiteral("Liberation Serif");
    return nome.trimmed();
}

bool Installato(const QString& nome)
{
    const QString famiglia = FamigliaInstallata(nome);
    static QHash<QString, bool> verificate;
    auto it = verificate.find(famiglia);
    if (it == verificate.end()) {
        const QFontInfo info(QFont(famiglia, 10));
        it = verificate.insert(famiglia, info.family().compare(famiglia, Qt::CaseInsensitive) == 0);
    }
    return *it;
}

QFont FontDa(const FontStampa& f)
{
    const QString famiglia = FamigliaInstallata(f.Name);
    QFont font(famiglia);
    font.setPointSizeF(f.Size > 0 ? f.Size : 10);
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setStrikeOut(f.Strikethrough);
    font.setUnderline(f.Underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);

    // The report's own fonts come with the program (fonts-liberation): without them the columns would
    // be measured with another font and the pages laid out otherwise, so the job stops and says why.
    // A font of the settings that is missing never gets here: the style keeps its own.
    if (!Installato(f.Name))
        throw ErroreTelvar(1001,
            QStringLiteral("Carattere di stampa non disponibile: \"%1\" richiede il font \"%2\" "
                           "(pacchetto fonts-liberation)")
                .arg(f.Name, famiglia),
            QStringLiteral("Stampa"));
    return font;
}

double LarghezzaMm(const QFont& font, const QString& testo)
{
    return pxInMm(QFontMetricsF(font, &dispositivoMisura()).horizontalAdvance(testo));
}

double AltezzaRigaMm(const QFont& font) { return misure(font).altezza; }

double AscentMm(const QFont& font) { return misure(font).ascent; }

} // namespace Caratteri
