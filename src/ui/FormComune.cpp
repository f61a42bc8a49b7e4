/*
 * Behaviour shared by the suite's forms, attached as an event filter. ImpostaForm scales the form,
 * sets its caption and background, and installs the filter on the form and on every child it has
 * at that moment. ImpostaCampi, AggiungiCampo and CampoData mark line edits for focus colouring
 * and date checks. The state of each field lives in dynamic properties on the field, so repeated
 * calls do not install twice. The filter also handles Enter, the keypad comma and Ctrl keys
 * forwarded to the tastiCtrl callback.
 */
#include "FormComune.h"

#include "Gen.h"
#include "RisoluzioneVideo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace {
// Per-field properties: kCampo marks a field already watched, kData a date field, kErrore the
// error state InErrore reports.
const char* const kCampo = "telvarCampo";
const char* const kData = "telvarCampoData";
const char* const kErrore = "telvarErrore";
}

// With the high bit set, the low byte is a system colour index mapped onto the application
// palette, and any index not listed falls back to Window. Otherwise the bytes are red, green and
// blue from the lowest: 0x00FFFF80 gives red 0x80, green 0xFF, blue 0xFF. Bits above 32 are
// dropped by the cast.
QColor ColoreTelvar(qint64 numero)
{
    const quint32 n = static_cast<quint32>(numero);
    if (n & 0x80000000u) {
        const QPalette p = QApplication::palette();
        switch (n & 0xFFu) {
        case 5: // window background (the field background)
            return p.color(QPalette::Base);
        case 8: // window text
            return p.color(QPalette::Text);
        case 13: // highlight
            return p.color(QPalette::Highlight);
        case 14: // highlight text
            return p.color(QPalette::HighlightedText);
        case 18: // button text
            return p.color(QPalette::ButtonText);
        case 24: // tooltip background
            return p.color(QPalette::ToolTipBase);
        default: // button face, menus, dialogs
            return p.color(QPalette::Window);
        }
    }
    return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
}

FormComune::FormComune(QWidget* form, ImpostazioniForm impostazioni)
    : QObject(form)
    , m_form(form)
    , m_imp(std::move(impostazioni))
{
}

void FormComune::ImpostaForm()
{
    if (!m_form)
        return;
    // Scaling, the caption suffix and the filters happen only on the first call, so the caption is
    // never extended twice; later calls only reapply the form colour.
    if (!m_impostata) {
        // The form's screen factor; the form is scaled once it has loaded.
        double fattore = -2;
        AdattaForm(m_form, true, fattore);
    }
    if (!m_impostata)
        m_form->setWindowTitle(Titolo(m_form->windowTitle()));
    if (m_imp.coloreForm != 0) {
        QPalette p = m_form->palette();
        p.setColor(QPalette::Window, ColoreTelvar(m_imp.coloreForm));
        m_form->setPalette(p);
        // Makes the widget paint its background with the palette colour just set.
        m_form->setAutoFillBackground(true);
    }
    if (!m_impostata) {
        // Children are filtered too because key and focus events go to the focused control, not to
        // the form.
        m_form->installEventFilter(this);
        for (QWidget* w : m_form->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    m_impostata = true;
}

QString FormComune::Titolo(const QString& caption) const
{
    return m_imp.descrizioneAzienda.trimmed().isEmpty() ? caption
                                                        : caption + QStringLiteral(" - ") + m_imp.descrizioneAzienda;
}

void FormComune::ImpostaCampi()
{
    if (!m_form)
        return;
    for (QLineEdit* campo : m_form->findChildren<QLineEdit*>())
        AggiungiCampo(campo);
}

void FormComune::AggiungiCampo(QLineEdit* campo)
{
    // A field already marked is skipped; its starting colour follows whether it has the focus now.
    if (!campo || campo->property(kCampo).toBool())
        return;
    campo->setProperty(kCampo, true);
    campo->installEventFilter(this);
    Colora(campo, campo->hasFocus() ? m_imp.coloreFocus : m_imp.coloreNoFocus);
}

void FormComune::CampoData(QLineEdit* campo)
{
    if (!campo)
        return;
    // The date mark is set before AggiungiCampo, so a field already watched still becomes a date
    // field.
    campo->setProperty(kData, true);
    AggiungiCampo(campo);
}

void FormComune::SegnaErrore(QLineEdit* campo, bool errore)
{
    if (!campo)
        return;
    campo->setProperty(kErrore, errore);
    // Clearing an error uses coloreNormale, not the focus colour, even while the field has the
    // focus.
    Colora(campo, errore ? m_imp.coloreErrore : m_imp.coloreNormale);
}

bool FormComune::InErrore(QLineEdit* campo) const { return campo && campo->property(kErrore).toBool(); }

// A blank or all-space field is emptied and accepted. A date that does not convert (DataNulla), or
// one before an invalid-checked dataMinima, gets the error colour and keeps its text. A valid date
// is rewritten and the error cleared, with the colour following the focus.
bool FormComune::ControllaData(QLineEdit* campo)
{
    if (!campo)
        return false;
    auto corretta = [&] {
        campo->setProperty(kErrore, false);
        Colora(campo, campo->hasFocus() ? m_imp.coloreFocus : m_imp.coloreNoFocus);
        return true;
    };
    if (campo->text().trimmed().isEmpty()) {
        campo->clear();
        return corretta();
    }
    const QDate d = Gen::ConvertiData(campo->text());
    if (d == Gen::DataNulla() || (m_imp.dataMinima.isValid() && d < m_imp.dataMinima)) {
        SegnaErrore(campo, true);
        return false;
    }
    campo->setText(Gen::FormattaData(d, QStringLiteral("dd/mm/yyyy")));
    return corretta();
}

// Letters and digits keep their Qt codes, which equal their ASCII codes; F1 to F24 map to 112 to
// 135 (F5 gives 116); listed navigation keys get fixed codes. Every other key gives 0 and is not
// forwarded.
int FormComune::CodiceTasto(int tastoQt)
{
    if (tastoQt >= Qt::Key_A && tastoQt <= Qt::Key_Z)
        return tastoQt; // same codes as the letters
    if (tastoQt >= Qt::Key_0 && tastoQt <= Qt::Key_9)
        return tastoQt;
    if (tastoQt >= Qt::Key_F1 && tastoQt <= Qt::Key_F24)
        return 112 + (tastoQt - Qt::Key_F1);
    switch (tastoQt) {
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

void FormComune::Colora(QLineEdit* campo, qint64 colore)
{
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, ColoreTelvar(colore));
    campo->setPalette(p);
}

bool FormComune::TastoForm(QObject* oggetto, QKeyEvent* tasto)
{
    // The keypad flag is removed so keypad keys count as unmodified in the checks below.
    const Qt::KeyboardModifiers mod = tasto->modifiers() & ~Qt::KeypadModifier;
    auto* campo = qobject_cast<QLineEdit*>(oggetto);

    // Keypad decimal key: a comma for the Italian amounts.
    if (m_imp.tastierinoVirgola && (tasto->modifiers() & Qt::KeypadModifier) && mod == Qt::NoModifier
        && (tasto->key() == Qt::Key_Period || tasto->key() == Qt::Key_Comma)) {
        // On a read-only field, or on a control that is not a line edit, the key goes on
        // unchanged.
        if (campo && !campo->isReadOnly()) {
            campo->insert(QStringLiteral(","));
            return true;
        }
        return false;
    }

    // Enter moves on like Tab, except on buttons (which it presses).
    if ((tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) && mod == Qt::NoModifier) {
        auto* w = qobject_cast<QWidget*>(oggetto);
        if (w && !qobject_cast<QAbstractButton*>(w) && w != m_form) {
            // A synthesized Tab press is sent to the same widget, so focus moves as Tab would move
            // it.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &tab);
            return true;
        }
        return false;
    }

    // Ctrl keys belong to the menu program first.
    if ((mod & Qt::ControlModifier) && !(mod & Qt::AltModifier) && m_imp.tastiCtrl) {
        const int codice = CodiceTasto(tasto->key());
        if (codice == 0)
            return false;
        QString risposta;
        try {
            // With Shift the code is negated: Ctrl+Shift+F5 sends -116.
            risposta = m_imp.tastiCtrl((mod & Qt::ShiftModifier) ? -codice : codice);
        } catch (...) {
            // The menu is gone: the key stays with the form (an exception must not leave an event handler).
            return false;
        }
        // "1" means the menu used the key. "D" or "N" followed by text puts that text into the
        // focused line edit of this form. Any other answer lets the key through.
        if (risposta == QLatin1String("1"))
            return true;
        if (risposta.startsWith(QLatin1Char('D')) || risposta.startsWith(QLatin1Char('N'))) {
            auto* attivo = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (attivo && m_form && m_form->isAncestorOf(attivo))
                attivo->setText(risposta.mid(1).trimmed());
            return true;
        }
    }
    return false;
}

// Always ends in the base eventFilter, so the watched controls still get their own focus and key
// events.
bool FormComune::eventFilter(QObject* oggetto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::KeyPress:
        if (TastoForm(oggetto, static_cast<QKeyEvent*>(evento)))
            return true;
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        auto* campo = qobject_cast<QLineEdit*>(oggetto);
        if (!campo || !campo->property(kCampo).toBool())
            break;
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Another window taking the focus (a message, a dialog) is not leaving the field.
        const bool altraFinestra = motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason;
        // Focus coming back from another window recolours the field but does not emit CampoPreso;
        // focus lost to another window or a popup skips the colour, the date check and
        // CampoLasciato.
        if (evento->type() == QEvent::FocusIn) {
            Colora(campo, m_imp.coloreFocus);
            if (!altraFinestra)
                emit CampoPreso(campo);
        } else if (!altraFinestra) {
            Colora(campo, m_imp.coloreNoFocus);
            if (campo->property(kData).toBool())
                ControllaData(campo);
            emit CampoLasciato(campo);
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(oggetto, evento);
}
