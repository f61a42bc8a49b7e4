#pragma once
#include <QGroupBox>
#include <QHash>

class OpzSta;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The file frame of the destination dialog: field separator, text qualifier, plain numbers,
// format and file.
class FrameFile : public QGroupBox {
    Q_OBJECT
public:
    explicit FrameFile(OpzSta& opz, QWidget* padre = nullptr);

    void Mostra();

    QRadioButton* OptSepCampi(int i) const { return m_optSepCampi.value(i); } // 0 tab, 1 ";", 2 ",", 3 space
    QRadioButton* OptDelimStr(int i) const { return m_optDelimStr.value(i); } // 0 none, 1 "'", 2 "\""
    QCheckBox* CheNumNoForm = nullptr;
    QLabel* LabFileForm = nullptr;
    QLabel* LabFileName = nullptr;
    QPushButton* ComFile = nullptr;

signals:
    void cambiato();

public slots:
    void ComFile_Click(); // "Cambia": output file and format

private:
    OpzSta& m_opz;
    QHash<int, QRadioButton*> m_optSepCampi;
    QHash<int, QRadioButton*> m_optDelimStr;
    bool m_inCaricamento = false;
};
