#pragma once
#include <QDialog>
#include <QFont>

class OpzSta;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

// The display factor as the windows show it: in % of the designed size, the screen factor of
// printouts (when positive) taken out; a factor never set (0) is 100.
int PercentualeVisualizzazione(float fatt, double fattoreSchermo);

// "Grandezza visualizzazione stampe": the preview's display factor and page memory.
class frmVStaPar : public QDialog {
    Q_OBJECT
public:
    explicit frmVStaPar(QWidget* parent = nullptr);

    // Before showing: the bar from Fatt (divided by the screen factor when positive).
    void Carica(OpzSta& opz, double fattoreSchermo);
    // After OK: Fatt = value / 100 (times the screen factor when positive), MemVid.
    void Salva(OpzSta& opz, double fattoreSchermo) const;
    // The value in % of the designed size (the bar's top is the largest).
    int Valore() const;
    void ImpostaValore(int valore);
    // The sample's font: as large as the preview will draw 10-point Arial.
    QFont CarattereProva() const;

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
