#pragma once
#include "IniFile.h"

#include <QHash>
#include <QWidget>

struct ContestoStampa;
class OpzSta;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The save panel of the destination dialog: saves a chosen part of the print options into the
// terminal's or the common initialisation file, in the report's own section or in the defaults,
// or removes it from there.
class PannelloSalva : public QWidget {
    Q_OBJECT
public:
    PannelloSalva(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* padre = nullptr);

    // The 25 parameters: description and key.
    static constexpr int NumParametri = 25;
    static QString DescrParametro(int indice);
    static QString ChiaveParametro(int indice);
    // The value shown beside a parameter.
    QString ValoreParametro(int indice) const;

    // Shows the record's values, every box ticked to save or none to delete.
    void Prepara(bool cancella);

    QCheckBox* Check1(int i) const { return m_check1.value(i); }
    QLabel* LabDaSalvare(int i) const { return m_labDaSalvare.value(i); }
    QLabel* LabValParam(int i) const { return m_labValParam.value(i); }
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

signals:
    // Saved, deleted or cancelled: the dialog comes back.
    void chiuso();

public slots:
    void SelezionaTutto(bool spunta);
    void ComOk_Click();

private:
    ContestoStampa& m_ctx;
    FileIni m_file;
    OpzSta& m_opz;
    QHash<int, QCheckBox*> m_check1;
    QHash<int, QLabel*> m_labDaSalvare;
    QHash<int, QLabel*> m_labValParam;
    bool m_cancella = false; // delete mode
};
