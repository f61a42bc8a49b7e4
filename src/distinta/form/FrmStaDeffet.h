#pragma once
#include "FormFunzione.h"
#include "ParametriDistinta.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>

class FormComune;
class OpzSta;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class StDistinta;
struct ContestoStampa;

// The bills list form ("Stampa Distinta"): the operator chooses the batches (number, year,
// presentation date, due date, presenting bank) and how to list them, and prints the
// "Distinta Effetti" through the worker StDistinta.
class FrmStaDeffet : public FormFunzione {
    Q_OBJECT
public:
    explicit FrmStaDeffet(Avvio& avvio, QWidget* parent = nullptr);
    ~FrmStaDeffet() override;

    // Controls, by the names and indexes of the form.
    QLineEdit* Txt(int indice) const { return m_txt.value(indice); }
    QLabel* Lab(int indice) const { return m_lab.value(indice); }
    QToolButton* ComHlp(int indice) const { return m_hlp.value(indice); }
    QCheckBox* Che(int indice) const { return m_che.value(indice); }
    QRadioButton* OptOrdin(int indice) const { return m_ordin.value(indice); }
    QCheckBox* CheTotDist = nullptr;
    QCheckBox* CheStaCUPCIG = nullptr;
    QGroupBox* FraOrdin = nullptr;
    QLabel* labStaAttuale = nullptr;
    QPushButton* ComStampa = nullptr;
    QPushButton* cmdStaVid = nullptr;
    QPushButton* comSceStam = nullptr;
    QPushButton* ComChiudi = nullptr;

    void VisStaAttuale();
    bool Occupata() const override;

    StDistinta* Worker() const { return m_worker.get(); }
    OpzSta* OpzioniStampa() const { return m_opzSta.get(); }
    bool AnteprimaUsata() const { return m_anteprima; }

    // Pieces of the print engine that live elsewhere, set by the program (and tests) before
    // loading: the unloading of the preview window and the program's printing state (none:
    // the form makes its own from the start-up state).
    std::function<void()> scaricaAnteprima;
    ContestoStampa* contestoStampa = nullptr;
    // The bank pick list (F2-F5, "..."); by default the lookup help window. Returns the code or empty.
    std::function<QString(const QString& attuale)> aiutoBanche;

public slots:
    void ComStampa_Click();
    void cmdStaVid_Click();
    void comSceStam_Click();
    void ComHlp_Click(int indice);
    void ComChiudi_Click();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void CreaControlli();
    void txt_GotFocus(QLineEdit* campo);
    void txt_LostFocus(QLineEdit* campo);
    void txt_KeyUp(QLineEdit* campo, int tasto, bool shift);
    bool CercaBanca(int indice);
    void Aiuto(int indice);
    CampiDistinta Campi() const;
    // Runs the list with the given options (null: the form's own): the checks, the worker, the
    // options, the run.
    void Stampa(OpzSta* opzioni);
    std::optional<ParametriDistinta> CampiControllati();
    StDistinta& Lavoro();
    OpzSta& OpzioniLavoro(OpzSta* opzioni);
    int Messaggio(const QString& testo, const QString& titolo = {});
    ContestoStampa& Contesto();
    int IndiceDi(const QLineEdit* campo) const;

    QHash<int, QLineEdit*> m_txt;
    QHash<int, QLabel*> m_lab;
    QHash<int, QToolButton*> m_hlp;
    QHash<int, QCheckBox*> m_che;
    QHash<int, QRadioButton*> m_ordin;
    FormComune* m_comune = nullptr;
    QString m_caption;
    bool m_anteprima = false;
    QLineEdit* m_ritorno = nullptr; // field an earlier check sends the focus back to
    std::unique_ptr<OpzSta> m_opzSta;
    std::unique_ptr<OpzSta> m_opzVideo; // "Stampa a Video": the options of its one job
    std::unique_ptr<StDistinta> m_worker;
    std::unique_ptr<ContestoStampa> m_contesto;
};
