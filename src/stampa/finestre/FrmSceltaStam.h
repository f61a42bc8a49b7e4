#pragma once
#include "IniFile.h"
#include "Stampanti.h"

#include <QDialog>
#include <QHash>
#include <QList>

struct ContestoStampa;
class OpzSta;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

// "Scelta della modalità di stampa": where and how a report form's printouts go. It edits the
// form's print options record in place (closing is the only OK) and can save a chosen part of
// the options into the terminal's or the common initialisation file, or remove it from there.
//
//   FrmSceltaStam::Apri(ctx, file, *opzSta, this);   // from "Seleziona Destinazione Stampa"
class FrmSceltaStam : public QDialog {
    Q_OBJECT
public:
    FrmSceltaStam(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* parent = nullptr);
    ~FrmSceltaStam() override;

    // Loads the dialog on the record and shows it modally; false when a print is running.
    static bool Apri(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* padre);

    OpzSta* ogOpzSta = nullptr;
    qint16 oiRichDatiEmail = 0;

    // Prepares the controls from the record; false (after its message) while a print runs.
    bool VisDecodOk();

    // The 25 parameters of the save panel: description and key.
    static constexpr int NumParametri = 25;
    static QString DescrParametro(int indice);
    static QString ChiaveParametro(int indice);
    // The value shown beside a parameter in the save panel.
    QString ValoreParametro(int indice) const;

    // Controls, by the names and indexes of the form.
    QRadioButton* OptStampaSu(int i) const { return m_optStampaSu.value(i); }
    QGroupBox* FraOpz(int i) const { return m_fraOpz.value(i); }
    QLineEdit* Txt(int i) const { return m_txt.value(i); } // 10, 20 printer; 30, 40 screen
    QRadioButton* OptSepCampi(int i) const { return m_optSepCampi.value(i); } // 0 tab, 1 ";", 2 ",", 3 space
    QRadioButton* OptDelimStr(int i) const { return m_optDelimStr.value(i); } // 0 none, 1 "'", 2 "\""
    QCheckBox* Check1(int i) const { return m_check1.value(i); }
    QLabel* LabDaSalvare(int i) const { return m_labDaSalvare.value(i); }
    QLabel* LabValParam(int i) const { return m_labValParam.value(i); }

    QGroupBox* FraStampaSu = nullptr;
    QTableWidget* GriPri = nullptr;
    QLabel* labTotStamp = nullptr;
    QPushButton* ComUsaDef = nullptr;
    QComboBox* cboCassetti = nullptr;
    QComboBox* cboTipoCarta = nullptr;
    QPushButton* ComPaperSize = nullptr;
    QCheckBox* CheForzaVert = nullptr;
    QCheckBox* CheNumPag = nullptr;
    QCheckBox* ChePdfAutom = nullptr;
    QCheckBox* CheInviaEmail = nullptr;
    QPushButton* ComParIniPE = nullptr;
    QLabel* LabMemVid = nullptr;
    QLabel* labFatt = nullptr;
    QPushButton* ComVisPar = nullptr;
    QCheckBox* CheNumNoForm = nullptr;
    QLabel* LabFileForm = nullptr;
    QLabel* LabFileName = nullptr;
    QPushButton* ComFile = nullptr;
    QTableWidget* GriPorte = nullptr;
    QCheckBox* CheFisUtilComp = nullptr;
    QLineEdit* TxtFisCodIniComp = nullptr;
    QLineEdit* TxtFisCodFinComp = nullptr;
    QLineEdit* TxtFisRighe = nullptr;
    QLineEdit* TxtFisColonne = nullptr;
    QLineEdit* TxtFisMrBas = nullptr;
    QLineEdit* TxtFisMrAlt = nullptr;
    QLabel* LabFileStampaFis = nullptr;
    QPushButton* ComFisFile = nullptr;
    QLabel* labStaAttuale = nullptr;
    QPushButton* ComSalOpz = nullptr;
    QPushButton* ComCancOpz = nullptr;
    QPushButton* ComChiudi = nullptr;
    // Save panel.
    QWidget* PicSalPar = nullptr;
    QGroupBox* FraQualeIni = nullptr;
    QRadioButton* OptIniPers = nullptr;
    QRadioButton* OptIniStd = nullptr;
    QGroupBox* FraDoveSalva = nullptr;
    QRadioButton* OptSalInDef = nullptr;
    QRadioButton* OptSalInStamp = nullptr;
    QPushButton* ComSelTutto = nullptr;
    QPushButton* ComDeSelTutto = nullptr;
    QPushButton* ComOk = nullptr;
    QPushButton* ComAnnulla = nullptr;

    // The printers without tray handling ("StampantiNoCassetti" of group "Tutti").
    QString StampantiNoCassetti() const { return m_noCassetti; }
    // The printer whose trays and papers are shown: the record's, else the program's current one.
    QString StampanteCassetti() const;

public slots:
    // The frames' own windows.
    void ComFile_Click(); // file frame "Cambia": output file and format
    void ComFisFile_Click(); // fixed-width frame "&Nome File"
    void ComVisPar_Click(); // screen frame "Cambia": display options
    void ComParIniPE_Click(); // "Par ini Pdf/Email": PDF and e-mail parameters
    void ChePdfAutom_Click();
    void CheInviaEmail_Click();

    void OptStampaSu_Click(int indice);
    void ComUsaDef_Click();
    void GriPri_Scelta(int riga);
    void GriPorte_Scelta(int riga);
    void ComPaperSize_Click();
    void ComSalOpz_Click();
    void ComCancOpz_Click();
    void ComOk_Click();
    void ComAnnulla_Click();
    void SelezionaTutto(bool spunta);

    // Refreshes the current destination and the labels of the frames.
    void VisStaAttuale();
    void RiempiCassetti();
    void GetPaperList();

public:
    void done(int esito) override;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void RiempiScelte(
        QComboBox* combo, const QString& chiave, QList<Stampanti::Voce> (*voci)(const QString& stampante));
    void CreaControlli();
    QWidget* CreaFrameStampante();
    QWidget* CreaFrameVideo();
    QWidget* CreaFrameFile();
    QWidget* CreaFrameFissa();
    QWidget* CreaPannelloSalva();
    void Form_Load();
    void RiempiGriglia(QTableWidget* griglia, const QStringList& nomi, const QStringList& porte);
    void DimensionaGriglia(QTableWidget* griglia);
    void VisParFrame();
    void ScegliStampante(const QString& nome, const QString& porta, bool daGriglia);
    bool ProvaStampante(const QString& nome);
    void ScegliPortaFissa(const QString& nome);
    void MostraPannello(bool cancella);
    bool PuoChiudere();
    void PaginaCambiata(int indice);
    void FissaLasciata(QLineEdit* campo);
    bool NoCassettiPer(const QString& stampante) const;
    QString ParametroPE(const QString& nome) const;
    int Avviso(const QString& testo);
    bool InElencoApplicazione(const QString& nome, QString* porta = nullptr) const;

    ContestoStampa& m_ctx;
    FileIni m_file;
    QStackedWidget* m_pagine = nullptr; // the dialog or the save panel
    QStackedWidget* m_frames = nullptr;
    QHash<int, QRadioButton*> m_optStampaSu;
    QHash<int, QGroupBox*> m_fraOpz;
    QHash<int, QLineEdit*> m_txt;
    QHash<int, QRadioButton*> m_optSepCampi;
    QHash<int, QRadioButton*> m_optDelimStr;
    QHash<int, QCheckBox*> m_check1;
    QHash<int, QLabel*> m_labDaSalvare;
    QHash<int, QLabel*> m_labValParam;
    QString m_noCassetti;
    bool m_pdfDaProgramma = false; // the PDF box is being changed by the dialog itself
    bool m_inCaricamento = false;
    bool m_cancella = false; // save panel in delete mode
};
