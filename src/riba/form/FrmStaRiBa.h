#pragma once
#include "DatiFormRiBa.h"
#include "FormFunzione.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

class FormComune;
struct ContestoStampa;
class OpzSta;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class StRiBa;

// The bank receipts form: the operator chooses the creation date, the batch ("Nr. Distinta") and
// what to do (create the CBI file, print its record layout, or both); the form checks the fields,
// looks the batch up, composes the file name and hands the run to the worker StRiBa.
// RID mode when letter J of the launch parameters is "Rid" (exact case).
// The rules without widgets (checks, lookups, file name, settings) are in DatiFormRiBa, shared
// with the command-line export.
class FrmStaRiBa : public FormFunzione {
    Q_OBJECT
public:
    explicit FrmStaRiBa(Avvio& avvio, QWidget* parent = nullptr);
    ~FrmStaRiBa() override;

    // Controls, by the names and indexes of the form.
    QLineEdit* Txt(int indice) const { return m_txt.value(indice); } // 10 date, 20 batch, 30 RID reference
    QCheckBox* Che(int indice) const { return m_che.value(indice); } // 0 listing, 1 file, 2 amounts in Euro
    QLabel* Label1(int indice) const { return m_label1.value(indice); }
    QLabel* Lab(int indice) const { return m_lab.value(indice); }
    QLabel* LabDataPresentazione = nullptr;
    QCheckBox* CheSepa = nullptr;
    // RID mode: the file kind, "RID a lunghezza fissa" or "SEPA SDD XML (CBI)" (label Lab(31)),
    // and the B2B scheme of the SDD file.
    QComboBox* ComTipoRid = nullptr;
    QCheckBox* CheB2b = nullptr;
    bool FileSdd() const;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* LabFileName = nullptr;
    QPushButton* ComOpz = nullptr;
    QPushButton* comSceStam = nullptr;
    QLabel* labStaAttuale = nullptr;
    QPushButton* ComElaborazione = nullptr;
    QPushButton* ComChiudi = nullptr;
    // The outcome of the last run: the path of the file written, or why none was.
    QLabel* LabEsito = nullptr;

    // Composes the bank file's name from the batch number (see DatiFormRiBa::NomeFile).
    void ImpostaNomeFile();
    // Refreshes "Stampante attuale:".
    void VisStaAttuale();
    bool Occupata() const override;
    // A RID launch reaching the open RiBa form (or the reverse) switches it to the kind asked for.
    void AdattaAlLancio(const QString& param) override;

    // State the tests and the start-up read.
    QDate DataPresentazione() const { return m_dataPresentazione; }
    QString NomeFileBanca() const { return m_nomeFile; }
    QString TipoFile() const { return m_tipoFile; }
    QString Estensione() const { return m_estensione; }
    QString DirectoryFile() const { return m_dirFile; }
    QString DirectoryScelta() const { return m_dirScelta; }
    StRiBa* Worker() const { return m_worker.get(); }
    OpzSta* OpzioniStampa() const { return m_opzSta.get(); }

    // The worker, created on first use and kept until the form is unloaded.
    StRiBa& CreaWorker();

    // Pieces of the print engine that live elsewhere, set by the program (and tests) before
    // loading: the unloading of the preview window and the program's printing state (none:
    // the form makes its own from the start-up state).
    std::function<void()> scaricaAnteprima;
    ContestoStampa* contestoStampa = nullptr;

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;

private slots:
    void txt_LostFocus(QLineEdit* campo);
    void ComElaborazione_Click();
    void ComOpz_Click();
    void comSceStam_Click();
    void ComChiudi_Click();

private:
    void CreaControlli();
    void ImpostaModo(bool rid);
    void TipoRidCambiato();
    void CercaDistinta();
    // The fields as the run's checks take them.
    DatiFormRiBa::CampiRiBa Campi() const;
    bool Elabora(const DatiFormRiBa::RichiestaRiBa& richiesta);
    void CreaFile(StRiBa& w);
    void MostraNomeFile(const QString& nome);
    void MostraDataPresentazione(const QDate& data);
    void DimenticaDistinta();
    ContestoStampa& Contesto();
    QString LeggiIni(const QString& sezione, const QString& chiave, const QString& predefinito) const;
    bool ScriviIni(const QString& sezione, const QString& chiave, const QString& valore);
    int Messaggio(const QString& testo);
    void ErroreImprevisto(const QString& passo);
    bool Avanzamento(long effetti);
    QDate DataLavoro() const;

    QHash<int, QLineEdit*> m_txt;
    QHash<int, QCheckBox*> m_che;
    QHash<int, QLabel*> m_label1;
    QHash<int, QLabel*> m_lab;
    FormComune* m_comune = nullptr;

    QString m_caption;
    QString m_tipoFile = QStringLiteral("1");
    QString m_estensione = QStringLiteral("SEQ");
    QString m_estensioneIni = QStringLiteral("SEQ"); // "Estensione" of the fixed-width file
    QString m_dirFile; // folder of the bank file
    QString m_dirScelta; // folder last chosen (written back as "DirRiBa")
    QString m_idAzienda;
    // The batch found, its date and the bank file's name (the labels only show them).
    qint64 m_numDistinta = 0;
    QDate m_dataPresentazione;
    QString m_nomeFile;
    QDate m_dataLavoro;
    bool m_anteprima = false;
    bool m_inElaborazione = false;
    std::unique_ptr<OpzSta> m_opzSta;
    std::unique_ptr<ContestoStampa> m_contesto;
    std::unique_ptr<StRiBa> m_worker;
    QPointer<QProgressDialog> m_avanzamento;
    qint64 m_ultimoAggiornamento = 0;
};
