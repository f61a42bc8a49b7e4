/*
 * Turns the output command-line options into print settings. Leggi copies the raw text of each
 * option that was given and records whether any was. Applica checks them together and writes
 * OpzSta, stopping at the first error it returns; fields already written stay set. FermaConSegnali
 * and SegnalaFermata make SIGINT and SIGTERM stop a print job and report that stop.
 */
#include "ArgomentiUscita.h"

#include "MessaggiConsole.h"
#include "OpzSta.h"
#include "Stampa.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <csignal>

void ArgomentiUscita::Leggi(const QCommandLineParser& p)
{
    // The table links each option name to its field, so a single loop reads them all.
    const std::pair<const char*, QString*> valori[] = { { "out", &out }, { "format", &formato }, { "sep", &sep },
        { "qualifier", &qualificatore }, { "queue", &coda }, { "lines", &righe }, { "columns", &colonne },
        { "top", &alto }, { "bottom", &basso }, { "compress-on", &inizioComp }, { "compress-off", &fineComp } };
    numeriSemplici = p.isSet(QStringLiteral("plain-numbers"));
    usata = numeriSemplici;
    for (const auto& [nome, dest] : valori)
        if (p.isSet(QLatin1String(nome))) {
            *dest = p.value(QLatin1String(nome));
            usata = true;
        }
}

QString ArgomentiUscita::Applica(OpzSta& opz) const
{
    // Format ignores case and surrounding spaces. An empty or unknown format is the first error
    // reported.
    const QString f = formato.trimmed().toLower();
    if (f == QLatin1String("csv") || f == QLatin1String("txt") || f == QLatin1String("xlsx")) {
        opz.StaVid = OpzSta::File;
        opz.FileForm = f == QLatin1String("csv") ? OpzSta::CompatibileExcel
            : f == QLatin1String("txt")          ? OpzSta::Testo
                                                 : OpzSta::FormatoExcel;
    } else if (f == QLatin1String("fixed")) {
        opz.StaVid = OpzSta::Fissa;
    } else {
        return QStringLiteral("formato non valido (--format csv|txt|xlsx|fixed): ") + formato;
    }
    // A queue applies only to fixed width and excludes --out. Every other case needs a file,
    // stored as an absolute path.
    if (opz.StaVid == OpzSta::Fissa && !coda.isEmpty()) {
        if (!out.isEmpty())
            return QStringLiteral("--out e --queue insieme: indicare il file oppure la coda");
        opz.FisStampante = true;
        opz.FisFileName = coda;
    } else {
        if (!coda.isEmpty())
            return QStringLiteral("--queue vale solo con --format fixed");
        if (out.trimmed().isEmpty())
            return QStringLiteral("manca il file da scrivere (--out FILE)");
        const QString percorso = QFileInfo(out).absoluteFilePath();
        if (opz.StaVid == OpzSta::Fissa)
            opz.FisFileName = percorso;
        else
            opz.FileName = percorso;
    }
    if (!sep.isEmpty()) {
        const QString s = sep.toLower();
        // Tab and space may be given by name or as the character itself.
        if (s == QLatin1String("tab") || s == QLatin1String("\t"))
            opz.SepCampi = QStringLiteral("\t");
        else if (s == QLatin1String("space") || s == QLatin1String(" "))
            opz.SepCampi = QStringLiteral(" ");
        else if (s == QLatin1String(";") || s == QLatin1String(","))
            opz.SepCampi = s;
        else
            return QStringLiteral("separatore non valido (--sep tab|;|,|space): ") + sep;
    }
    if (!qualificatore.isEmpty()) {
        // "none", in any case, clears the qualifier; only ' or " may be set.
        if (qualificatore.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            opz.DelimStr.clear();
        else if (qualificatore == QLatin1String("'") || qualificatore == QLatin1String("\""))
            opz.DelimStr = qualificatore;
        else
            return QStringLiteral("qualificatore non valido (--qualifier none|'|\"): ") + qualificatore;
    }
    opz.NumNoForm = numeriSemplici;
    // Each value must be 0 to 9999, which fits the qint16 fields. An empty text leaves the field
    // as it was.
    const std::pair<const QString*, qint16*> numeri[] = { { &righe, &opz.FisRighe }, { &colonne, &opz.FisColonne },
        { &alto, &opz.FisMrAlt }, { &basso, &opz.FisMrBas } };
    for (const auto& [testo, dest] : numeri) {
        if (testo->isEmpty())
            continue;
        bool ok = false;
        const int v = testo->toInt(&ok);
        if (!ok || v < 0 || v > 9999)
            return QStringLiteral("numero non valido per la larghezza fissa: ") + *testo;
        *dest = qint16(v);
    }
    // Either sequence alone turns compression on, and the other is then stored as empty.
    if (!inizioComp.isEmpty() || !fineComp.isEmpty()) {
        opz.FisUtilComp = true;
        opz.FisCodIniComp = inizioComp;
        opz.FisCodFinComp = fineComp;
    }
    return {};
}

QString ArgomentiUscita::Destinazione() const
{
    // The queue name is shown when a queue was used; otherwise the absolute file path.
    return coda.isEmpty() ? QFileInfo(out).absoluteFilePath() : QStringLiteral("coda ") + coda;
}

namespace {
// The handler is extern "C" because it is installed with sigaction.
extern "C" void fermaStampa(int) { Stampa::ChiediFermata(); }
} // namespace

void FermaConSegnali()
{
    struct sigaction sa { };
    sa.sa_handler = fermaStampa;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND restores the default action after the first signal, so a second one ends the
    // program. SA_RESTART restarts system calls interrupted by the signal.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void SegnalaFermata(const MessaggiConsole& msg, const QString& titolo)
{
    // If the job already showed a message beginning "Stampa interrotta:", nothing more is written.
    for (const QString& t : msg.Mostrati())
        if (t.startsWith(QLatin1String("Stampa interrotta:")))
            return;
    QTextStream(stderr) << titolo << ": stampa interrotta, nulla è stato consegnato\n";
}
