/*
 * Keeps a form's extra print options in a hash keyed by lower-cased name, so "NumCassetto" and
 * "numcassetto" are one entry. It builds the destination text shown to the operator from the typed
 * fields and those options. Excluded destinations are kept as the bits of one integer.
 */
#include "OpzSta.h"

QVariant OpzSta::ValoreOpz(const QString& nome, int tipo) const
{
    // A missing name gives an invalid QVariant, or 0 for type 2, so callers can read a tray number
    // without checking first.
    const QVariant v = m_valori.value(nome.toLower());
    if (tipo == 2)
        return QVariant::fromValue<qint16>(v.isValid() ? qint16(v.toInt()) : qint16(0));
    return v;
}

void OpzSta::ImpostaValoreOpz(const QString& nome, int tipo, const QVariant& valore)
{
    m_valori.insert(nome.toLower(), tipo == 2 ? QVariant::fromValue<qint16>(qint16(valore.toInt())) : valore);
}

bool OpzSta::BoolOpz(const QString& nome) const
{
    const QVariant v = ValoreOpz(nome);
    // A string counts as true only for S, TRUE, -1 or 1 after trimming and upper-casing: "s " is
    // true and "yes" is false. Other types follow QVariant::toBool, and a missing option is false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("S") || s == QLatin1String("TRUE") || s == QLatin1String("-1")
            || s == QLatin1String("1");
    }
    return v.toBool();
}

QString OpzSta::DescrDestinazione(const QString& stampanteCorrente) const
{
    switch (StaVid) {
    case Stampante: {
        QString s = NomeStampante.isEmpty() ? stampanteCorrente : NomeStampante;
        if (s.isEmpty())
            s = QStringLiteral("(nessuna stampante)");
        // Example: printer "Ufficio", tray 2 and automatic PDF on give "Ufficio - Cassetto 2 - Pdf
        // automatico".
        const int cassetto = ValoreOpz(QStringLiteral("NumCassetto"), 2).toInt();
        if (cassetto != 0)
            s += QStringLiteral(" - Cassetto %1").arg(cassetto);
        if (BoolOpz(QStringLiteral("PdfAutomAbil")))
            s += QStringLiteral(" - Pdf automatico");
        return s;
    }
    case Video:
        return QStringLiteral("Video");
    case File:
        return QStringLiteral("File: ") + FileName;
    case Fissa:
        // The fixed-width target names its own queue, apart from the report printer.
        return (FisStampante ? QStringLiteral("Fissa su stampante: ") : QStringLiteral("Fissa su file: "))
            + FisFileName;
    }
    return {};
}

void OpzSta::EscludiDestinazione(int indice, bool esclusa)
{
    // Each destination is one bit, 1 << indice (File, 2, is bit value 4). Indices outside 0..3 are
    // ignored.
    if (indice < 0 || indice > 3)
        return;
    if (esclusa)
        m_escluse |= (1 << indice);
    else
        m_escluse &= ~(1 << indice);
}
