#pragma once
#include "IniFile.h"

#include <QGroupBox>

struct ContestoStampa;
class GrigliaStampanti;
class OpzSta;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The fixed-width frame of the destination dialog: a print queue that takes the text raw, or a
// file; compressed print, page length, width and blank lines.
class FrameFissa : public QGroupBox {
    Q_OBJECT
public:
    FrameFissa(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* padre = nullptr);

    void Carica(const QStringList& nomi, const QStringList& porte);
    void Mostra();
    // "Stampante predefinita": the program's default queue.
    void UsaPredefinita();

    GrigliaStampanti* GriPorte = nullptr;
    QCheckBox* CheFisUtilComp = nullptr;
    QLineEdit* TxtFisCodIniComp = nullptr;
    QLineEdit* TxtFisCodFinComp = nullptr;
    QLineEdit* TxtFisRighe = nullptr;
    QLineEdit* TxtFisColonne = nullptr;
    QLineEdit* TxtFisMrBas = nullptr;
    QLineEdit* TxtFisMrAlt = nullptr;
    QLabel* LabFileStampaFis = nullptr;
    QPushButton* ComFisFile = nullptr;

signals:
    void cambiato();

public slots:
    void GriPorte_Scelta(int riga);
    void ComFisFile_Click(); // "&Nome File"

private:
    void ScegliPortaFissa(const QString& nome);
    void FissaLasciata(QLineEdit* campo);

    ContestoStampa& m_ctx;
    FileIni m_file;
    OpzSta& m_opz;
    bool m_inCaricamento = false;
};
