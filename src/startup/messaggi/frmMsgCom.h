#pragma once
#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The common message window ("Richiesta Comando"): a question with up to three buttons or a
// notice. One window per message: create it, call msgCom, destroy it. While one is open every
// other msgCom answers 0 at once.
class frmMsgCom : public QDialog {
    Q_OBJECT
public:
    // segnale: the optional sound, played when msgCom is asked to sound (may be empty).
    explicit frmMsgCom(std::function<void()> segnale = {}, QWidget* parent = nullptr);
    ~frmMsgCom() override;

    // Shows the message modally; returns the number of the button pressed (1..3), 0 when a message
    // window is already open. Widths and the margin are in twips (1440 per inch), the window width
    // in percent of the screen width, the font size in points.
    int msgCom(const QString& psLabel, const QString& psCom1 = QStringLiteral("&Ok"),
        const std::optional<QString>& pvCom2 = {}, const std::optional<QString>& pvCom3 = {},
        const std::optional<QString>& pvTitolo = {}, int piLargForm = 80, bool pbSuona = false, int piLatiForm = 600,
        std::optional<double> pvFontSize = {}, int piComDefault = 1, std::optional<double> pvWidthCom = {},
        bool pbSempreTxt = false);

    static bool Aperto();

    // The controls, as the other windows of the program name them.
    QLabel* LabMessaggio = nullptr;
    QPlainTextEdit* txtMessaggio = nullptr;
    QList<QPushButton*> ComEsegui;
    int txtComRit = 0; // the number of the pressed button

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ComEsegui_Click(int indice);
    void Disponi(
        const QString& testo, int piLargForm, int piLatiForm, std::optional<double> pvWidthCom, bool pbSempreTxt);
    int Twip(double twip) const;
    double Fattore() const;

    std::function<void()> m_segnale;
    QPushButton* m_annulla = nullptr;
    QWidget* m_primoFuoco = nullptr;
};
