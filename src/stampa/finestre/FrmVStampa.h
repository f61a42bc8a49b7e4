#pragma once
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class Messaggi;
class QEventLoop;
class QLabel;
class QPushButton;
class QScrollBar;
class QToolButton;
class Stampa;
struct PaginaStampa;

// "Visualizzazione Stampa": the screen preview. The job draws each page into it and then
// waits in Continua, letting window events through, until the operator asks for the next
// page or leaves. Pages already shown can be kept as picture files (page memory) to go back.
class FrmVStampa : public QWidget {
    Q_OBJECT
public:
    explicit FrmVStampa(QWidget* parent = nullptr);
    ~FrmVStampa() override;

    // The job producing the pages: page-file base name, page counters, page range, factor.
    void setOgStampa(Stampa* job);
    Stampa* ogStampa() const { return m_job; }
    // Waits until the next page is asked for or the operator leaves.
    void Continua();

    // The job's side: a finished page (shown at once for the first, after Continua for the
    // others) and the end of the job.
    void PaginaComposta(const PaginaStampa& pagina);
    void StampaFinita();

    void imaMuovi_Click(int indice);
    void ComEsci_Click();
    void SistImgFrecce();

    bool obAttivo = false;
    // The job is held in Continua, waiting for the operator.
    bool InAttesa() const { return m_attesa != nullptr; }
    QString BaseFile() const { return m_base; }
    int PaginaMostrata() const { return m_corrente; }
    int UltimaPaginaProdotta() const { return m_ultima; }
    bool MemoriaPagine() const { return m_memoria; }
    double Fattore() const { return m_fatt; }

    QWidget* PicPrinc = nullptr;
    QLabel* PicSec = nullptr;
    QScrollBar* hscPosOri = nullptr;
    QScrollBar* vscPosVert = nullptr;
    QWidget* PicTasti = nullptr;
    QPushButton* ComEsci = nullptr;
    QToolButton* imaMuovi[5] = {}; // 1 first, 2 previous, 3 next, 4 last
    QLabel* labPage = nullptr;
    QLabel* LabMsg = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Form_Load();
    void Disponi();
    // The page picture's size at the factor.
    QSize DimensionePagina() const;
    // The window as wide as the page and as tall as it or the screen, inside the screen.
    void DimensionaSuPagina();
    int AltezzaTasti() const;
    void MostraImmagine(const QImage& img);
    void MostraNumero(int pagina);
    bool SalvaPagina(int pagina);
    bool CaricaPagina(int pagina);
    void MemoriaDisabilitata();
    void ErrorePagine(int numero, const QString& testo);
    void Avviso(const QString& testo, int stile, const QString& titolo);
    void RilasciaAttesa();
    int PrimaDelRange() const;

    Stampa* m_job = nullptr;
    Messaggi* m_messaggi = nullptr;
    QString m_base;
    qint16 m_daPag = 0, m_aPag = 0;
    bool m_richiestaSuccessiva = false, m_richiestaUscita = false, m_chiudiAllaFine = false;
    bool m_terminata = false, m_memoria = false, m_avvisoAltezza = false;
    int m_corrente = 0, m_ultima = 0, m_salvata = 0;
    double m_fatt = 1;
    QImage m_immagine;
    QEventLoop* m_attesa = nullptr;
};

// The one preview of the program (empty when none is open).
FrmVStampa* AnteprimaCorrente();
// Unloads the preview when no print runs in it (the report forms' unload).
void ScaricaAnteprima();
