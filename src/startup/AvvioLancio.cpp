// Launch and re-activation of the function forms.
#include "Avvio.h"
#include "ErroreTelvar.h"
#include "FormFunzione.h"
#include "FrmPrincipale.h"
#include "FunzioniForm.h"
#include "Gen.h"
#include "MenuLink.h"
#include "Messaggi.h"

#include <QApplication>
#include <QLoggingCategory>

// Which window each launch brought up, for whoever looks after the installation.
Q_LOGGING_CATEGORY(lcForm, "telvar.form", QtWarningMsg)

bool Avvio::LanciaForm(const QString& nome, bool statoLancio, const QString& keySec, const QString& keyLancia,
    const QString& keySecLancia, const QString& paramLancia)
{
    // A name is accepted only when trimmed it is non-empty, has an instance slot and a factory
    // registered under its lower-case form. FrmStaDeffet opens itself; every other accepted name
    // opens FrmStaRiBa in the slot of the requested name.
    try {
        const QString nomeForm = nome.trimmed();
        QPointer<FormFunzione>* istanza = Istanza(nomeForm);
        if (nomeForm.isEmpty() || !istanza || !m_fabbriche.contains(nomeForm.toLower())) {
            MsgAvvio(QStringLiteral("La form richiesta e' inesistente"), 0, true);
            return false;
        }
        if (nomeForm.compare(QLatin1String("FrmStaDeffet"), Qt::CaseInsensitive) == 0)
            return AttivaForm(*istanza, QStringLiteral("FrmStaDeffet"), statoLancio, keySec, keyLancia, keySecLancia,
                paramLancia, true);
        const QString variante = m_stato.ogMenu
            ? Gen::EstraiParametro(m_stato.ogMenu->LeggiDatiLancio().osParam, QLatin1Char('J')).trimmed()
            : QString();
        // The variant comes from the J parameter of the menu's launch data: "Rid" (any case) looks
        // for the FrmStaRiBa window whose title contains "Varnok", anything else matches on name
        // alone.
        const QString caption
            = variante.compare(QLatin1String("Rid"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Varnok") : QString();
        return AttivaForm(*istanza, QStringLiteral("FrmStaRiBa"), statoLancio, keySec, keyLancia, keySecLancia,
            paramLancia, true, caption);
    } catch (...) {
        m_msg.MsgErroreMenu(std::nullopt, std::nullopt, QStringLiteral("(LanciaForm) "));
        return false;
    }
}

// Returns the first form in collection order whose name matches case-insensitively and, when a
// caption is given, whose title contains it; -1 when none. Callers here treat only positions above
// 0 as found, so a match at position 0 counts as not loaded.
int Avvio::IndiceForm(const QString& nomeForm, const QString& caption) const
{
    const auto forms = m_forms->Elenco();
    for (int i = 0; i < forms.size(); ++i) {
        if (NomeForm(forms[i]).compare(nomeForm, Qt::CaseInsensitive) != 0)
            continue;
        if (!caption.isEmpty() && !forms[i]->windowTitle().contains(caption, Qt::CaseInsensitive))
            continue;
        return i;
    }
    return -1;
}

// Unlike IndiceForm, the caption is not considered.
bool Avvio::FormCaricata(const QString& nomeForm) const
{
    for (QWidget* w : m_forms->Elenco())
        if (NomeForm(w).compare(nomeForm, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {
void ImpostaChiavi(FormFunzione* f, const QString& keySec, const QString& keyLancia, const QString& keySecLancia,
    const QString& paramLancia, const QString& param)
{
    f->osKeySec = keySec;
    f->osKeyLancia = keyLancia;
    f->osKeySecLancia = keySecLancia;
    f->osParamLancia = paramLancia;
    f->osParam = param;
}
} // namespace

// Two paths: a form already in the collection is shown, raised and given the new keys; otherwise
// the form is created if needed, loaded with the launch keys, shown and then focused through the
// main window's TimVarie timer.
bool Avvio::AttivaForm(QPointer<FormFunzione>& istanza, const QString& nomeForm, bool statoLancio,
    const QString& keySec, const QString& keyLancia, const QString& keySecLancia, const QString& paramLancia,
    bool mostra, const QString& caption)
{
    int indice = IndiceForm(nomeForm, caption);
    // The form is loaded under another caption (the other variant): loading it again would leave
    // it as it is, so the open form takes the new launch, with its keys as a load would.
    if (indice <= 0 && istanza && istanza->Caricata()) {
        indice = IndiceForm(nomeForm);
        if (indice > 0)
            ImpostaChiavi(istanza, keySec, keyLancia, keySecLancia, paramLancia,
                m_stato.ogMenu ? m_stato.ogMenu->LeggiDatiLancio().osParam : QString());
    }
    if (indice > 0) {
        if (auto* f = qobject_cast<FormFunzione*>(m_forms->At(indice))) {
            try {
                f->AdattaAlLancio(m_stato.ogMenu ? m_stato.ogMenu->LeggiDatiLancio().osParam : QString());
            } catch (...) {
                m_msg.MsgErroreMenu(std::nullopt, std::nullopt, QStringLiteral("(AttivaForm) "));
            }
        }
        // Already loaded: bring it forward, and hand it the new keys when another program asked.
        QWidget* form = m_forms->At(indice);
        if (!form->isVisible())
            form->setVisible(true);
        QWidget* attiva = QApplication::activeWindow();
        // If the active window is already this form (caption included), it stays the target;
        // otherwise the form found in the collection is raised.
        const bool davanti = attiva && NomeForm(attiva).compare(nomeForm, Qt::CaseInsensitive) == 0
            && (caption.isEmpty() || attiva->windowTitle().contains(caption, Qt::CaseInsensitive));
        QWidget* bersaglio = davanti ? attiva : form;
        bersaglio->raise();
        bersaglio->activateWindow();
        qCInfo(lcForm).noquote() << "riattivata" << nomeForm << form->windowTitle().trimmed();
        // Keys are handed over only when another program launched the form; a launch from the menu
        // leaves its keys as they were.
        if (!Gen::Vuoto(keyLancia)) {
            if (auto* f = qobject_cast<FormFunzione*>(bersaglio)) {
                try {
                    const QString param = m_stato.ogMenu ? m_stato.ogMenu->LeggiDatiLancio().osParam : QString();
                    ImpostaChiavi(f, keySec, keyLancia, keySecLancia, paramLancia, param);
                    f->AttivatoDaAltri();
                } catch (...) {
                    // Handing keys to an open form is best effort.
                }
            }
        }
        return true;
    }

    // Not loaded.
    QCoreApplication::processEvents();
    const DatiLancio dati = m_stato.ogMenu ? m_stato.ogMenu->LeggiDatiLancio() : DatiLancio {};
    bool numerico = false;
    // A numeric osMaxForm overrides the window state from the menu: " 2 " gives 2, while an empty
    // or non-numeric value falls back to the menu's osTipoForm.
    const int override = m_stato.osMaxForm.trimmed().toInt(&numerico);
    const int statoFinestra = numerico ? override : Gen::ConvertiIntero(dati.osTipoForm);

    // The factory runs only when the slot is empty, so a form created earlier is loaded again
    // through the same slot.
    if (!istanza) {
        const auto fabbrica = m_fabbriche.value(nomeForm.toLower());
        istanza = fabbrica(*this);
    }
    FormFunzione* form = istanza;
    ImpostaChiavi(form, keySec, keyLancia, keySecLancia, paramLancia, dati.osParam);
    form->Carica();
    // A failed load marks the close so no return to the launcher is tried, unloads the form and
    // attempts the close at once.
    if (form->oiLoadOk == -1) {
        m_stato.obChiusura = true;
        Scarica(form);
        RichiediChiusura(true);
        return false;
    }
    if (mostra) {
        // A negative result carries the error number offset by 100: -105 is reported as error 5.
        const long n = Gen::NumeroErrore(MostraForm(form, statoLancio ? statoFinestra : -1));
        if (n < 0) {
            m_msg.MsgErroreMenu(QStringLiteral("Impossibile aprire il programma richiesto"), -(n + 100));
            Scarica(form);
            return false;
        }
        emit FormMostrata(nomeForm);
        qCInfo(lcForm).noquote() << "caricata" << nomeForm << form->windowTitle().trimmed();
    }
    // The 1 ms TimVarie tick gives focus to the new form after the event loop has shown it.
    if (m_principale) {
        m_principale->oiFlagVarie = 1;
        m_principale->osNomeForm = nomeForm;
        m_principale->TimVarie.start();
    }
    return true;
}
