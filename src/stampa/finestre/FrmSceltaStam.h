#pragma once
#include "IniFile.h"

#include <QDialog>
#include <QHash>

struct ContestoStampa;
class FrameFile;
class FrameFissa;
class FrameStampante;
class FrameVideo;
class OpzSta;
class PannelloSalva;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "Scelta della modalità di stampa": where and how a report form's printouts go. It edits the
// form's print options record in place (closing is the only OK): one frame per destination
// (printer, screen, file, fixed width) and the save panel, which saves a chosen part of the
// options into the terminal's or the common initialisation file, or removes it from there.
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

    // Prepares the controls from the record; false (after its message) while a print runs.
    bool VisDecodOk();

    // Controls, by the names and indexes of the form.
    QRadioButton* OptStampaSu(int i) const { return m_optStampaSu.value(i); } // by OpzSta::Destinazione
    QGroupBox* FraOpz(int i) const { return m_fraOpz.value(i); }
    QLineEdit* Txt(int i) const { return m_txt.value(i); } // 10, 20 printer; 30, 40 screen

    QGroupBox* FraStampaSu = nullptr;
    FrameStampante* Stampante = nullptr;
    FrameVideo* Video = nullptr;
    FrameFile* File = nullptr;
    FrameFissa* Fissa = nullptr;
    PannelloSalva* Salva = nullptr;
    QLabel* labStaAttuale = nullptr;
    QPushButton* ComUsaDef = nullptr;
    QPushButton* ComSalOpz = nullptr;
    QPushButton* ComCancOpz = nullptr;
    QPushButton* ComChiudi = nullptr;

public slots:
    void OptStampaSu_Click(int indice);
    void ComUsaDef_Click();
    void ComSalOpz_Click();
    void ComCancOpz_Click();
    // Refreshes the current destination.
    void VisStaAttuale();

public:
    void done(int esito) override;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void CreaControlli();
    void Form_Load();
    void VisParFrame();
    void MostraPannello(bool cancella);
    bool PuoChiudere();
    void PaginaCambiata(int indice);

    ContestoStampa& m_ctx;
    FileIni m_file;
    QStackedWidget* m_pagine = nullptr; // the dialog or the save panel
    int m_altezzaDialogo = 0; // the height before the save panel made the window taller
    QStackedWidget* m_frames = nullptr;
    QHash<int, QRadioButton*> m_optStampaSu;
    QHash<int, QGroupBox*> m_fraOpz;
    QHash<int, QLineEdit*> m_txt;
};
