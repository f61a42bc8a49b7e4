// "Cambia" and "&Nome File": the real file dialog, driven as the operator drives it.
#include "OpzSta.h"
#include "SceltaFile.h"
#include "Screenshot.h"
#include "TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace {

// Waits for the file dialog, checks what it offers, then types a name and picks a filter
// (an empty name cancels).
void rispondi(const QString& nome, const QString& filtro, QStringList* filtriVisti = nullptr,
    QString* cartella = nullptr, const QString& schermata = {})
{
    // The lambda waits in the queue and runs at the next turn of the event loop. The tests expect
    // that turn to be the file dialog's own modal loop, so each test calls rispondi just before
    // the call that opens the dialog.
    QTimer::singleShot(0, [=] {
        // Any other modal window, or none, leaves d null. QVERIFY then fails the test and leaves
        // the lambda, and the dialog is left open.
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Nome del file di stampa"));
        if (filtriVisti)
            *filtriVisti = d->nameFilters();
        if (cartella)
            *cartella = d->directory().absolutePath();
        if (!schermata.isEmpty())
            salvaSchermata(d, schermata);
        // An empty name means Cancel. annullaTieneIValori relies on this.
        if (nome.isEmpty()) {
            d->reject();
            return;
        }
        // With an empty filter the dialog keeps the filter it opened with, as nomeFileFisso does.
        if (!filtro.isEmpty())
            d->selectNameFilter(filtro);
        // The lookup by object name finds the name field only in Qt's own widget-based dialog.
        auto* campo = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(campo);
        campo->setText(nome);
        // Calling the accept slot through the meta-object lets the dialog check the typed name and
        // filter, as the Save button does, instead of closing it from outside.
        QMetaObject::invokeMethod(d, "accept"); // as the "Save" button does
    });
}

} // namespace

class TstSceltaFile : public QObject {
    Q_OBJECT
private slots:
    void filtriEForma();
    void cambia_data();
    void cambia();
    void annullaTieneIValori();
    void nomeFileFisso();
};

void TstSceltaFile::filtriEForma()
{
    const QStringList f = SceltaFile::FiltriFile();
    // Each of the three filter indices goes to a format and comes back to the same index.
    QCOMPARE(f.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(SceltaFile::FiltroDaForma(SceltaFile::FormaDaFiltro(i)), i);
}

void TstSceltaFile::cambia_data()
{
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("forma");
    QTest::addColumn<QString>("file");
    // Each row gives the filter picked, the name typed, the expected format index and the file
    // made. With no extension the name takes the first pattern of its filter: "d" under the
    // csv/txt filter becomes d.csv.
    QTest::newRow("xlsx senza estensione") << "Formato Excel (*.xlsx)"
                                           << "distinta" << 2 << "distinta.xlsx";
    QTest::newRow("compatibile csv") << "Compatibile Excel (*.csv *.txt)"
                                     << "distinta.csv" << 0 << "distinta.csv";
    QTest::newRow("compatibile senza estensione") << "Compatibile Excel (*.csv *.txt)"
                                                  << "d" << 0 << "d.csv";
    QTest::newRow("testo") << "Testo (*.txt)"
                           << "elenco.txt" << 1 << "elenco.txt";
}

void TstSceltaFile::cambia()
{
    QFETCH(QString, filtro);
    QFETCH(QString, nome);
    QFETCH(int, forma);
    QFETCH(QString, file);
    TempDir dir;
    OpzSta opz;
    opz.PathDefault = dir.path();
    opz.VideoDiretto = true;
    opz.FileForm = OpzSta::FormatoExcel;
    QStringList filtri;
    QString cartella;
    // Only the "testo" row saves a screenshot.
    rispondi(nome, filtro, &filtri, &cartella,
        QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("testo") ? QStringLiteral("sceltafile")
                                                                               : QString());
    QVERIFY(SceltaFile::ScegliFileStampa(nullptr, opz));
    QCOMPARE(filtri, SceltaFile::FiltriFile());
    QCOMPARE(cartella, QDir(dir.path()).absolutePath());
    QCOMPARE(opz.FileForm, OpzSta::FormatoFile(forma));
    QCOMPARE(opz.FileName, dir.path(file));
    QVERIFY(!opz.VideoDiretto);
}

void TstSceltaFile::annullaTieneIValori()
{
    OpzSta opz;
    opz.FileName = QStringLiteral("/tmp/prima.csv");
    opz.FileForm = OpzSta::CompatibileExcel;
    opz.VideoDiretto = true;
    rispondi({}, {});
    QVERIFY(!SceltaFile::ScegliFileStampa(nullptr, opz));
    QCOMPARE(opz.FileName, QStringLiteral("/tmp/prima.csv"));
    QCOMPARE(opz.FileForm, OpzSta::CompatibileExcel);
    QVERIFY(!opz.VideoDiretto);
}

void TstSceltaFile::nomeFileFisso()
{
    TempDir dir;
    OpzSta opz;
    opz.PathDefault = dir.path();
    opz.FisStampante = true;
    opz.FisFileName = QStringLiteral("cattura");
    QStringList filtri;
    rispondi(QStringLiteral("fissa"), {}, &filtri);
    QVERIFY(SceltaFile::ScegliFileFisso(nullptr, opz));
    // The fixed file offers only the text filter, and the typed name gets .txt in the PathDefault
    // folder.
    QCOMPARE(filtri, QStringList { QStringLiteral("Testo (*.txt)") });
    QCOMPARE(opz.FisFileName, dir.path(QStringLiteral("fissa.txt")));
    QVERIFY(!opz.FisStampante);
}

QTEST_MAIN(TstSceltaFile)
#include "tst_sceltafile.moc"
