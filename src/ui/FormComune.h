#pragma once
#include <QColor>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

// What the common form set-up needs, filled by the caller from the company defaults
// (DatiDitta), the personal values and the menu link: ImpostazioniComuni (ImpostazioniDitta.h)
// does it. Colours are the suite's 32-bit colour
// numbers: high bit set = system colour n, otherwise a blue-green-red triple.
struct ImpostazioniForm {
    QString descrizioneAzienda; // appended to the caption: caption + " - " + description
    qint64 coloreForm = 0; // 0 keeps the designed background
    qint64 coloreErrore = 0x000000FF; // field in error
    qint64 coloreNormale = 0x80000005; // field correct again
    qint64 coloreFocus = 0x00FFFF80; // field with the focus
    qint64 coloreNoFocus = 0x80000005; // field that lost the focus
    bool tastierinoVirgola = false; // personal "TastierinoVirgola" = "S": keypad "." types ","
    QDate dataMinima = QDate(1900, 1, 1);
    // Sends a key pressed with Ctrl to the menu program ("TastiCtrl"): the key code, negative
    // with Shift; returns the menu's answer. Empty function = no menu link.
    std::function<QString(int)> tastiCtrl;
};

// The colour a colour number stands for (system colours resolved on the application palette).
QColor ColoreTelvar(qint64 numero);

// The suite's common form routines, attached to one form (a child QObject of it).
//
//   auto* fc = new FormComune(this, impostazioni);
//   fc->ImpostaForm();            // caption, form colour, keys (Enter, keypad comma, Ctrl -> menu)
//   fc->CampoData(txtData);       // date field: checked and rewritten "dd/mm/yyyy" on leave
//   fc->ImpostaCampi();           // every QLineEdit of the form: focus / no-focus colours
//   connect(fc, &FormComune::CampoLasciato, this, &Form::txt_LostFocus);
//   fc->SegnaErrore(txt, true);   // error colour; fc->InErrore(txt) tells it back
//
// ImpostaForm watches the controls the form has at that moment: a text field created later
// must be added with AggiungiCampo.
class FormComune : public QObject {
    Q_OBJECT
public:
    FormComune(QWidget* form, ImpostazioniForm impostazioni);

    const ImpostazioniForm& Impostazioni() const { return m_imp; }

    // Caption + " - " + company description; form colour; the form's key handling.
    void ImpostaForm();
    // A caption as the form shows it: with " - " + the company description when there is one.
    QString Titolo(const QString& caption) const;
    // Every text field of the form gets the focus handling and the no-focus colour.
    void ImpostaCampi();
    void AggiungiCampo(QLineEdit* campo);
    // Marks a field as a date field (checked by the common date routine on leave).
    void CampoData(QLineEdit* campo);

    // Error colour (true) or normal colour (false).
    void SegnaErrore(QLineEdit* campo, bool errore);
    bool InErrore(QLineEdit* campo) const;

    // The common date routine: blank is left blank; a date as clerks type it ("dd/mm/yyyy",
    // "d/m/yy", "ddmmyy", "ddmmyyyy": Gen::ConvertiData) is rewritten "dd/mm/yyyy"; anything
    // else, or a date before the minimum, gets the error colour (a right one the no-focus colour).
    // True when the field is right.
    bool ControllaData(QLineEdit* campo);

    // Key code sent to "TastiCtrl" for a Qt key, 0 when the key is not forwarded.
    static int CodiceTasto(int tastoQt);

signals:
    // After the common leave routine (and the date check for date fields).
    void CampoLasciato(QLineEdit* campo);
    void CampoPreso(QLineEdit* campo);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void Colora(QLineEdit* campo, qint64 colore);
    bool TastoForm(QObject* oggetto, class QKeyEvent* tasto);

    QPointer<QWidget> m_form;
    ImpostazioniForm m_imp;
    bool m_impostata = false;
};
