// The destination dialog on a 1920 x 1080 screen: with the screen factor (1.8) and with "Generale"
// set to 1 (as designed). The printer grids follow the dialog's fonts: columns as wide as their
// runs of "M", rows taller than a line of text. Printers are the private CUPS server's queues.
#include "CollegaIni.h"
#include "ContestoStampa.h"
#include "FrameFissa.h"
#include "FrameStampante.h"
#include "FrmSceltaStam.h"
#include "GrigliaStampanti.h"
#include "IniFile.h"
#include "MenuProva.h"
#include "MessaggiProva.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "RisoluzioneVideo.h"
#include "Screenshot.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

class TstSceltaStamScala : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ImpostaVideo({}); }
    void griglie_data();
    void griglie();
};

void TstSceltaStamScala::griglie_data()
{
    QTest::addColumn<QString>("generale");
    QTest::addColumn<double>("fattore");
    QTest::newRow("fattore dello schermo") << QString() << 1.8;
    QTest::newRow("come disegnata") << QStringLiteral("1") << 1.0;
}

void TstSceltaStamScala::griglie()
{
    QFETCH(QString, generale);
    QFETCH(double, fattore);
    // "Risoluzione Video" as the start-up reads it: nothing set, or "Generale".
    const LeggiChiaveVideo chiavi = [generale](const QString& chiave, const QString& predefinito) {
        return chiave == QLatin1String("Generale") && !generale.isEmpty() ? generale : predefinito;
    };
    int l = 0, a = 0;
    ImpostaVideo({ LeggiFattoriVideo(chiavi, FattoreSchermo(l, a)), QStringLiteral("EFF"), chiavi });
    QCOMPARE(l, 1920);

    TempDir dir;
    FileIni file;
    file.terminale = dir.scrivi(QStringLiteral("telvar.ini"), "[EFFRB]\nStaVid=0\n");
    MenuProva menu;
    MessaggiProva msg;
    ContestoStampa ctx;
    ctx.chiaveProgramma = QStringLiteral("EFF");
    CollegaIni(ctx, file, &menu);
    ctx.messaggi = &msg;
    OpzSta opz;
    OpzioniStampa::IniOpzSta(ctx, opz, QStringLiteral("RB"));

    FrmSceltaStam dlg(ctx, file, opz);
    QVERIFY(dlg.VisDecodOk());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(std::abs(dlg.property("odRisVidVal").toDouble() - fattore) < 1e-9);
    const QString nome = fattore == 1 ? QStringLiteral("sceltastam-griglia") : QStringLiteral("sceltastam-griglia-1.8");
    salvaSchermata(&dlg, nome);
    dlg.OptStampaSu(3)->click();
    QTest::qWait(20);
    salvaSchermata(&dlg, nome + QStringLiteral("-fissa"));

    for (QTableWidget* g : { dlg.Stampante->GriPri, dlg.Fissa->GriPorte }) {
        const QFontMetrics fm(g->font());
        // The grid's font is the dialog's, scaled with it.
        QVERIFY2(std::abs(g->font().pointSizeF() - QApplication::font().pointSizeF() * fattore) < 0.01,
            qPrintable(QString::number(g->font().pointSizeF())));
        QVERIFY(g->columnWidth(0) > fm.horizontalAdvance(QStringLiteral("9999")));
        QVERIFY(g->columnWidth(1) > fm.horizontalAdvance(QStringLiteral("MMMMMMMMMM")));
        QVERIFY(g->horizontalHeader()->height() > fm.height());
        if (qEnvironmentVariable("TELVAR_CUPS_CAPTURE").isEmpty())
            continue; // no printers: no rows
        QVERIFY(g->rowCount() >= 3);
        for (int r = 0; r < g->rowCount(); ++r)
            QVERIFY2(g->rowHeight(r) >= fm.height() + fm.height() / 3,
                qPrintable(QStringLiteral("%1 %2 < %3").arg(g->objectName()).arg(g->rowHeight(r)).arg(fm.height())));
    }
    dlg.OptStampaSu(0)->click();
    dlg.reject();
}

int main(int argc, char** argv)
{
    // A 1920 x 1080 screen: the screen factor is 1.8.
    const QString config
        = QDir::temp().filePath(QStringLiteral("tst_sceltastam_scala-%1.json").arg(QCoreApplication::applicationPid()));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(
            R"({"screens":[{"name":"S1","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    QFile::remove(config);
    TstSceltaStamScala t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sceltastam_scala.moc"
