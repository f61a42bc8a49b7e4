// The run's private working folder: where it is, its rights, and the clean-up of dead runs.
#include "CartellaLavoro.h"
#include "Gen.h"

#include <QProcess>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

class TstCartellaLavoro : public QObject {
    Q_OBJECT
private slots:
    void privataEPulita()
    {
        const QString c = CartellaLavoro::Percorso();
        QVERIFY(!c.isEmpty());
        QVERIFY(c.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/telvar/lavoro-")));
        struct stat st { };
        QCOMPARE(::stat(QFile::encodeName(c).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        // Working files are named inside it, never in the current folder.
        QVERIFY(Gen::PrefissoLavoro().startsWith(c + QLatin1Char('/')));
        QFile f(Gen::PrefissoLavoro() + QStringLiteral(".001"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        CartellaLavoro::Pulisci();
        QVERIFY(!QFileInfo::exists(c));
    }

    void cartelleDiCorseMorte()
    {
        const QString base = CartellaLavoro::Base();
        QVERIFY(!base.isEmpty());
        // A run that ended without cleaning: its process is gone.
        QProcess q;
        q.start(QStringLiteral("true"));
        QVERIFY(q.waitForStarted());
        const qint64 pidMorto = q.processId();
        QVERIFY(q.waitForFinished());
        const QString morta = base + QStringLiteral("/lavoro-%1").arg(pidMorto);
        const QString viva = base + QStringLiteral("/lavoro-%1").arg(::getppid());
        QVERIFY(QDir().mkpath(morta));
        QVERIFY(QDir().mkpath(viva));
        QFile(morta + QStringLiteral("/tlv1.001")).open(QIODevice::WriteOnly);
        QVERIFY(CartellaLavoro::PulisciAbbandonate() >= 1);
        QVERIFY(!QFileInfo::exists(morta));
        QVERIFY(QFileInfo::exists(viva)); // a run still alive keeps its folder
        QDir(viva).removeRecursively();
    }
};

QTEST_MAIN(TstCartellaLavoro)
#include "tst_cartellalavoro.moc"
