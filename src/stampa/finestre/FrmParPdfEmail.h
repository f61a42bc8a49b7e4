#pragma once
#include <QDialog>
#include <QHash>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGridLayout;
class QWidget;
class Messaggi;
class OpzSta;
struct ContestoStampa;

// "Parametri per stampe pdf ed email": the PDF and e-mail parameters in force and an editable
// copy, saved to or deleted from the menu's values for all terminals or for this terminal.
// Opened by the destination dialog's "Par ini Pdf/Email", on the form's options record: its
// "Indir. temporaneo" is the recipient of this print ("EmailToTemp"), never saved.
class FrmParPdfEmail : public QDialog {
    Q_OBJECT
public:
    FrmParPdfEmail(ContestoStampa& ctx, Messaggi& msg, OpzSta* opz, QWidget* parent = nullptr);
    FrmParPdfEmail(ContestoStampa& ctx, Messaggi& msg, QWidget* parent = nullptr)
        : FrmParPdfEmail(ctx, msg, nullptr, parent)
    {
    }

    // Set by the destination dialog when an e-mail is being set up (its oiRichDatiEmail).
    bool emailInPreparazione = false;

    // The name under which a parameter of this terminal is kept by the menu.
    static QString NomeTerminale(const QString& terminale, const QString& nome);

    // Panel members: show the values in the editable copy (in force, or the common ones),
    // collect them, save or delete the ticked ones, check them.
    void MostraIniPE(bool soloComuni);
    QHash<QString, QString> AggIniPE() const;
    bool SalvaCancIniPE(bool cancella);
    bool CtrlTxtValidi();
    void MostraEmailToCor();

    // Controls, by parameter name.
    QCheckBox* ChePdfEmailSalva(const QString& nome) const { return m_salva.value(nome.toLower()); }
    QWidget* Campo(const QString& nome) const { return m_campi.value(nome.toLower()); }
    QLabel* ValoreAttivo(const QString& nome) const { return m_attivi.value(nome.toLower()); }
    QRadioButton* OptPETerminale() const { return m_optTerminale; }
    QRadioButton* OptPEComune() const { return m_optComune; }
    QPushButton* Pulsante(const QString& oggetto) const;
    // "Indir. temporaneo": the recipient typed (or picked) for this print.
    QLineEdit* TxtEmailToTemp() const { return m_toTemp; }

    // The customers' addresses (F2 to F5 in a recipient box, or "..." beside "Indir. temporaneo"):
    // the address picked fills the box.
    void AiutoEmail(QLineEdit* campo);

    // Value of a field as stored ("S"/"N" for check boxes).
    QString Valore(const QString& nome) const;
    void ImpostaValore(const QString& nome, const QString& valore);

    void ComPEOk();
    void ComPEAnnulla();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    enum Tipo { Testo, Segreto, SiNo, Porta, Scelta };
    void Riga(QGridLayout* g, const QString& nome, const QString& didascalia, Tipo tipo, const QStringList& voci = {},
        const QString& cerca = {});
    void Cerca(const QString& nome);
    void MostraAttivi();
    QString Attivo(const QString& nome) const;

    void RigaTemporaneo(QGridLayout* g);

    ContestoStampa& m_ctx;
    Messaggi& m_msg;
    OpzSta* m_opz;
    QLineEdit* m_toTemp = nullptr;
    QLabel* m_attivoTemp = nullptr;
    QHash<QString, QCheckBox*> m_salva;
    QHash<QString, QWidget*> m_campi;
    QHash<QString, QLabel*> m_attivi;
    QStringList m_ordine;
    QRadioButton* m_optComune;
    QRadioButton* m_optTerminale;
};

// The login prompt of the destination dialog (RichDatiEmail): asks the mail login and password
// when they are missing; false (after "Login o password non valida per spedizione email") when
// none is given. The answer is for this run only.
bool RichDatiEmail(QWidget* parent, ContestoStampa& ctx, Messaggi& msg);
