#pragma once
#include <QPointer>
#include <QTextBrowser>
#include <QWidget>
#include <memory>

class FileChm;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;

// Shows the pages of a compiled help file: HTML and images are served from the .chm.
class BrowserChm : public QTextBrowser {
    Q_OBJECT
public:
    explicit BrowserChm(QWidget* parent = nullptr);
    void ImpostaFile(const FileChm* chm) { m_chm = chm; }
    QVariant loadResource(int tipo, const QUrl& nome) override;

private:
    void Collegamento(const QUrl& url);
    const FileChm* m_chm = nullptr;
};

// The help window ("Guida"): table of contents and index on the left (with a search of the
// index), the topic on the right, back and forward. One per program, opened by the help key.
class FinestraGuida : public QWidget {
    Q_OBJECT
public:
    explicit FinestraGuida(QWidget* parent = nullptr);
    ~FinestraGuida() override;

    // Opens the help file (kept while it is the same); false, with a notice, when it cannot be read.
    bool Apri(const QString& file);
    const FileChm* Chm() const { return m_chm.get(); }

    void MostraSommario();
    void MostraIndice();
    // The topic of a context number; an unknown number shows the contents and a notice.
    bool MostraContesto(quint32 contesto);
    bool MostraArgomento(const QString& interno);
    // The topic shown ("/page.htm"), empty when none.
    QString ArgomentoCorrente() const;
    QString Avviso() const;

    QTabWidget* schede = nullptr;
    QTreeWidget* sommario = nullptr;
    QLineEdit* cercaIndice = nullptr;
    QListWidget* indice = nullptr;
    BrowserChm* pagina = nullptr;
    QLabel* avviso = nullptr;
    QToolButton* indietro = nullptr;
    QToolButton* avanti = nullptr;

private:
    void Riempi();
    void MostraAvviso(const QString& testo);
    void PrimaPagina();
    void CercaNellIndice(const QString& testo);
    void SelezionaNelSommario(const QUrl& url);

    std::unique_ptr<FileChm> m_chm;
};
