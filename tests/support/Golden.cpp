/*
 * Optionally rewrites the reference file in one step with QSaveFile, then reads it; when it
 * differs from the output, reports the first differing line, or else the two line counts.
 */
#include "Golden.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

QString confrontaGolden(const QString& relativo, const QByteArray& ottenuto)
{
    const QString percorso = qEnvironmentVariable("TELVAR_SOURCE_DIR") + QLatin1Char('/') + relativo;
    // After a rewrite the comparison still runs, reading back what was just written.
    if (qEnvironmentVariableIsSet("TELVAR_RIGENERA")) {
        QSaveFile g(percorso);
        if (!g.open(QIODevice::WriteOnly) || g.write(ottenuto) != ottenuto.size() || !g.commit())
            return QStringLiteral("%1 non scritto: %2").arg(percorso, g.errorString());
    }
    QFile g(percorso);
    if (!g.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 non leggibile: %2 (TELVAR_RIGENERA=1 lo crea)").arg(percorso, g.errorString());
    const QByteArray atteso = g.readAll();
    if (atteso == ottenuto)
        return {};
    const QList<QByteArray> attese = atteso.split('\n');
    const QList<QByteArray> trovate = ottenuto.split('\n');
    // Only lines both files have are compared; when those all match, the counts differ, as when a
    // missing trailing newline leaves one empty line fewer. Space and punctuation stay readable,
    // and other bytes show as %XX.
    for (qsizetype i = 0; i < std::min(attese.size(), trovate.size()); ++i)
        if (attese[i] != trovate[i])
            return QStringLiteral("%1, riga %2:\n   atteso: %3\n  trovato: %4")
                .arg(relativo)
                .arg(i + 1)
                .arg(QString::fromLatin1(attese[i].toPercentEncoding(" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")),
                    QString::fromLatin1(trovate[i].toPercentEncoding(" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")));
    return QStringLiteral("%1: %2 righe attese, %3 trovate").arg(relativo).arg(attese.size()).arg(trovate.size());
}
