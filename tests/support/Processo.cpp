/*
 * Runs external programs for the tests through QProcess and collects their exit status and output.
 * Both the PDF-text reader and the pdftotext check rely on it. On a timeout the program is killed
 * and reported as -1, with a note added before its standard error.
 */
#include "Processo.h"

#include <QProcess>
#include <QStandardPaths>

Esito esegui(const QString& programma, const QStringList& args, const QString& cartella,
    const QProcessEnvironment& ambiente, int attesaMs)
{
    QProcess p;
    if (!cartella.isEmpty())
        p.setWorkingDirectory(cartella);
    if (!ambiente.isEmpty())
        p.setProcessEnvironment(ambiente);
    p.start(programma, args);
    // A program still running at the deadline is killed. The second wait lets its pipes be read,
    // so whatever it had printed is still returned.
    if (!p.waitForFinished(attesaMs)) {
        p.kill();
        p.waitForFinished();
        return { -1, QString::fromUtf8(p.readAllStandardOutput()),
            QStringLiteral("%1 non terminato\n").arg(programma) + QString::fromUtf8(p.readAllStandardError()) };
    }
    // A crash gives -1, because the exit code of a process that did not end normally carries no
    // meaning.
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError()) };
}

QString testoPdf(const QString& pdf, const QStringList& opzioni)
{
    // The output file "-" sends the text to standard output. A failed run therefore yields only an
    // empty string, because its err part is dropped.
    return esegui(QStringLiteral("pdftotext"), opzioni + QStringList { pdf, QStringLiteral("-") }, {}, {}, 30000).out;
}

QString mancaPdftotext()
{
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        ? QStringLiteral("pdftotext (poppler-utils) non installato")
        : QString();
}
