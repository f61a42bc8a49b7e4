/*
 * Asks the operator for an output file name through one shared Qt file dialog and stores the
 * choice in the print options. Chiedi runs the dialog in save mode, starting from the folder
 * picked by CartellaIniziale. ScegliFileStampa converts between the three filters and the stored
 * file form in both directions, and adds the form's extension to a name that has none.
 * ScegliFileFisso offers text files only and switches the fixed-width output from the printer to a
 * file.
 */
#include "SceltaFile.h"

#include "OpzSta.h"

#include <QFileDialog>
#include <QFileInfo>

namespace SceltaFile {

namespace {

    const QString kTitolo = QStringLiteral("Nome del file di stampa");

    QString CartellaIniziale(const OpzSta& opz, const QString& attuale)
    {
        // The options' default path is used when it is an existing folder; otherwise the current
        // file's folder if that exists; otherwise the home folder.
        if (!opz.PathDefault.trimmed().isEmpty() && QFileInfo(opz.PathDefault).isDir())
            return opz.PathDefault;
        if (!attuale.trimmed().isEmpty() && QFileInfo(QFileInfo(attuale).absolutePath()).isDir())
            return QFileInfo(attuale).absolutePath();
        return QDir::homePath();
    }

    // The dialog of both buttons: Qt's own, so it looks the same on every desktop.
    QString Chiedi(QWidget* parent, const QString& cartella, const QString& attuale, const QStringList& filtri,
        int filtro, int& scelto)
    {
        QFileDialog d(parent, kTitolo, cartella);
        d.setObjectName(QStringLiteral("SceltaFileStampa"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setNameFilters(filtri);
        // filtri.value gives an empty name, instead of failing, for an index outside the list.
        d.selectNameFilter(filtri.value(filtro));
        if (!attuale.trimmed().isEmpty())
            d.selectFile(QFileInfo(attuale).fileName());
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return {};
        // scelto is written only when the dialog is accepted. indexOf returns -1 for an unknown
        // filter, and FormaDaFiltro reads -1 as Formato Excel.
        scelto = int(filtri.indexOf(d.selectedNameFilter()));
        return d.selectedFiles().constFirst();
    }

} // namespace

QStringList FiltriFile()
{
    return { QStringLiteral("Formato Excel (*.xlsx)"), QStringLiteral("Compatibile Excel (*.csv *.txt)"),
        QStringLiteral("Testo (*.txt)") };
}

OpzSta::FormatoFile FormaDaFiltro(int indice)
{
    // 0 and any negative index give Formato Excel, 1 gives Compatibile Excel, and 2 or more give
    // Testo.
    return indice <= 0 ? OpzSta::FormatoExcel : indice == 1 ? OpzSta::CompatibileExcel : OpzSta::Testo;
}

int FiltroDaForma(OpzSta::FormatoFile forma)
{
    // Any form other than FormatoExcel and Testo is shown under Compatibile Excel.
    return forma == OpzSta::FormatoExcel ? 0 : forma == OpzSta::Testo ? 2 : 1;
}

bool ScegliFileStampa(QWidget* parent, OpzSta& opz)
{
    opz.VideoDiretto = false;
    int scelto = FiltroDaForma(opz.FileForm);
    // scelto is passed in as the filter to preselect and comes back as the filter chosen.
    QString file = Chiedi(parent, CartellaIniziale(opz, opz.FileName), opz.FileName, FiltriFile(), scelto, scelto);
    if (file.isEmpty())
        return false;
    const OpzSta::FormatoFile forma = FormaDaFiltro(scelto);
    // The extension is added only when the name has none: "conti" under Compatibile Excel becomes
    // "conti.csv", while "conti.txt" stays as typed even under Formato Excel.
    if (QFileInfo(file).suffix().isEmpty())
        file += forma == OpzSta::FormatoExcel   ? QStringLiteral(".xlsx")
            : forma == OpzSta::CompatibileExcel ? QStringLiteral(".csv")
                                                : QStringLiteral(".txt");
    opz.FileName = file;
    opz.FileForm = forma;
    return true;
}

bool ScegliFileFisso(QWidget* parent, OpzSta& opz)
{
    int scelto = 0;
    // While the fixed output goes to the printer, the stored file name is not offered as the
    // starting name.
    const QString attuale = opz.FisStampante ? QString() : opz.FisFileName;
    QString file
        = Chiedi(parent, CartellaIniziale(opz, attuale), attuale, { QStringLiteral("Testo (*.txt)") }, 0, scelto);
    if (file.isEmpty())
        return false;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    opz.FisFileName = file;
    opz.FisStampante = false;
    return true;
}

} // namespace SceltaFile
