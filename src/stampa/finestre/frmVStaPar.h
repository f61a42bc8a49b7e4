#pragma once
#include <QDialog>

class OpzSta;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

// "Grandezza visualizzazione stampe": the preview's display factor and page memory.
class frmVStaPar : public QDialog {
    Q_OBJECT
public:
    explicit frmVStaPar(QWidget* parent = nullptr);

    // Before showing: the bar from Fatt (divided by the screen factor when positive).
    void Carica(OpzSta& opz, double fattoreSchermo);
    // After OK: Fatt = value / 100 (times the screen factor when positive), MemVid.
    void Salva(OpzSta& opz, double fattoreSchermo) const;
    int Valore() const;

    QScrollBar* VsbProp = nullptr;
    QLabel* LabProp = nullptr;
    QWidget* PicProva = nullptr;
    QCheckBox* CheMemVid = nullptr;
    QPushButton* ComOk = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Form_Load();
    void VsbProp_Change(int valore);
};
