#include "StampaSegnalata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// Whether the process holds open a file in the folder (a temporary file may have no name there).
bool scriveIn(qint64 pid, const QString& cartella)
{
    const QString fd = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& n : QDir(fd).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char dove[4096];
        const ssize_t l = ::readlink(QFile::encodeName(fd + QLatin1Char('/') + n).constData(), dove, sizeof dove);
        if (l > 0 && QFile::decodeName(QByteArray(dove, int(l))).startsWith(cartella + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

QString InterrompiConSegnale(const QString& programma, const QStringList& args, const QString& cartella, int segnale,
    const QProcessEnvironment& ambiente)
{
    QString err;
    [&] {
        QProcess p;
        if (!ambiente.isEmpty())
            p.setProcessEnvironment(ambiente);
        p.start(programma, args);
        QVERIFY(p.waitForStarted());
        // Stopped once its pages are going into the output's temporary file (named or not).
        const QDir d(cartella);
        QVERIFY2(QTest::qWaitFor(
                     [&] { return scriveIn(p.processId(), d.path()) || p.state() != QProcess::Running; }, 120000),
            "nessun file provvisorio");
        // The workbook's library names its scratch files for an instant as it sets up: a kill is
        // sent once that is over.
        if (segnale == SIGKILL)
            QTest::qWait(300);
        QVERIFY2(p.state() == QProcess::Running, "la stampa è finita prima del segnale");
        ::kill(pid_t(p.processId()), segnale);
        QVERIFY(p.waitForFinished(120000));
        err = QString::fromUtf8(p.readAllStandardError());
        if (segnale != SIGKILL) {
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 2);
            QVERIFY2(err.contains(QStringLiteral("stampa interrotta"), Qt::CaseInsensitive), qPrintable(err));
            QVERIFY(p.readAllStandardOutput().isEmpty());
        }
        QStringList rimasti;
        for (QDirIterator it(d.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
             it.hasNext();)
            rimasti << it.next();
        QCOMPARE(rimasti, QStringList());
    }();
    return err;
}
