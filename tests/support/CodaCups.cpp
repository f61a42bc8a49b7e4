/*
 * Helpers that let a test find the print jobs the private CUPS server captured: they list the
 * job-N files in the capture folder, poll until a new job matching a predicate appears, and parse
 * that job's options file into a map. A test calls lavoriCups before printing and passes that list
 * to attendiLavoroCups, which skips those names, so only jobs created afterwards are considered.
 */
#include "CodaCups.h"

#include <QDir>
#include <QFile>
#include <QTest>

QString cartellaCups() { return qEnvironmentVariable("TELVAR_CUPS_CAPTURE"); }

QString mancaCups()
{
    if (cartellaCups().isEmpty() || qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        return QStringLiteral(
            "server CUPS privato non avviato (scripts/services/cups.sh, eseguito da scripts/test.sh)");
    return {};
}

QByteArray leggiFile(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList lavoriCups()
{
    QStringList r;
    // chopped(5) drops ".data", so "job-3.data" becomes "job-3"; the sort is by name, so job-10
    // comes before job-2.
    for (const QString& f : QDir(cartellaCups()).entryList({ QStringLiteral("job-*.data") }, QDir::Files, QDir::Name))
        r << f.chopped(5);
    return r;
}

QString attendiLavoroCups(
    const QStringList& prima, const std::function<bool(const QByteArray& opts, const QByteArray& dati)>& scelta)
{
    const QString cartella = cartellaCups();
    // 300 rounds of 100 ms give the 30 s limit; each round rereads the folder, so jobs saved
    // meanwhile are seen.
    for (int i = 0; i < 300; ++i) {
        // The data file is saved last: a job with it is complete, options included.
        for (const QString& n : lavoriCups()) {
            if (prima.contains(n))
                continue;
            const QString base = cartella + QLatin1Char('/') + n;
            if (scelta(leggiFile(base + QStringLiteral(".opts")), leggiFile(base + QStringLiteral(".data"))))
                return base;
        }
        QTest::qWait(100);
    }
    return {};
}

QString attendiLavoroCups(const QStringList& prima, const QString& titolo)
{
    const QByteArray riga = "title=" + titolo.toUtf8() + "\n";
    return attendiLavoroCups(prima, [&](const QByteArray& opts, const QByteArray&) { return opts.contains(riga); });
}

QHash<QString, QString> opzioniLavoroCups(const QString& lavoro)
{
    QHash<QString, QString> r;
    for (const QByteArray& riga : leggiFile(lavoro + QStringLiteral(".opts")).split('\n')) {
        const int i = riga.indexOf('=');
        if (i > 0)
            r.insert(QString::fromUtf8(riga.left(i)), QString::fromUtf8(riga.mid(i + 1)));
    }
    // Second pass expands the space-separated "options" line: "media=A4 landscape" adds opt:media
    // with A4 and opt:landscape with an empty value.
    for (const QString& o : r.value(QStringLiteral("options")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int i = o.indexOf(QLatin1Char('='));
        r.insert(QStringLiteral("opt:") + (i > 0 ? o.left(i) : o), i > 0 ? o.mid(i + 1) : QString());
    }
    return r;
}
