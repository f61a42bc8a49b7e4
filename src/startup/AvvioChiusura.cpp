// Orderly closing: the close timer, the unloading of the windows, the return to the menu.
#include "Avvio.h"
#include "ErroreTelvar.h"
#include "FormFunzione.h"
#include "FrmPrincipale.h"
#include "FunzioniForm.h"
#include "Gen.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "ScMenuComandiClie.h"

#include <QApplication>

// Arms the close timer in mode 0, which closes the main window at the next tick without checking
// for busy forms; the timer keeps whatever interval it already has, and the result is always true.
bool Avvio::ChiusuraAvvio()
{
    if (m_principale) {
        m_principale->oiChiudi = 0;
        m_principale->timChiudi.start();
    }
    return true;
}

// With subito the attempt is made at once in mode 1 and not repeated if a form is busy; otherwise
// mode 1 is queued on the close timer with a 1 ms first tick, after which FrmPrincipale retries
// every oiTmpAttesa (100 ms here).
void Avvio::RichiediChiusura(bool subito)
{
    try {
        if (!m_principale)
            throw ErroreTelvar(91, QStringLiteral("Finestra principale non caricata"));
        if (subito) {
            int modo = 1;
            TentaChiusura(modo);
            return;
        }
        m_principale->oiChiudi = 1;
        m_principale->oiTmpAttesa = 100;
        // Stopping first makes the new interval apply now even if the timer was already running.
        m_principale->timChiudi.stop();
        m_principale->timChiudi.setInterval(1);
        m_principale->timChiudi.start();
    } catch (...) {
        m_msg.MsgBox(QStringLiteral("Non riesco a chiudere il programma"));
    }
}

// Mode 0 closes unconditionally; mode 1 closes only when no loaded form is busy, and in both
// branches leaves modo at 0. The return value tells the caller whether a close was attempted, not
// whether it succeeded: true even when ChiudiPrincipale refused.
bool Avvio::TentaChiusura(int& modo)
{
    try {
        if (modo == 0) {
            ChiudiPrincipale();
            return true;
        }
        if (!FormOccupate(m_forms->Elenco())) {
            ChiudiPrincipale();
            modo = 0;
            return true;
        }
        modo = 0;
        return false;
    } catch (...) {
        return false;
    }
}

// Order matters: the other forms are closed first, then the connection and menu link are released,
// and only then is the main window unloaded.
bool Avvio::ChiudiPrincipale()
{
    try {
        QCoreApplication::processEvents();
        if (!m_principale)
            return true;
        // A modal window open: showing the main window modeless would fail.
        if (QApplication::activeModalWidget()) {
            // Recorded so the reason for the refused close can be read later; the timer caller
            // will retry.
            m_stato.osNotaChiusura = QStringLiteral("Maschera Modal");
            return false;
        }
        m_principale->show();
        if (!ChiudiForms(m_principale->windowTitle()))
            return false;
        Chiusura();
        Scarica(m_principale);
        return true;
    } catch (...) {
        m_msg.MsgErrore();
        return false;
    }
}

// The attribute is read before close() because a WA_DeleteOnClose window may be deleted inside it;
// the QPointer then becomes null, so only a surviving window is removed from the collection and
// scheduled for deletion here.
bool Avvio::Scarica(QWidget* form)
{
    if (!form)
        return true;
    QPointer<QWidget> f(form);
    const bool eliminaDaSolo = form->testAttribute(Qt::WA_DeleteOnClose);
    if (!form->close())
        return false;
    if (f) {
        m_forms->Rimuovi(f);
        if (!eliminaDaSolo)
            f->deleteLater();
    }
    return true;
}

// Works on a QPointer copy because each close can remove or delete forms from the collection; the
// walk goes from the last loaded form back, skips the window titled like the main window and
// leaves "Aiuto" windows for the end.
bool Avvio::ChiudiForms(const QString& captionPrincipale)
{
    const auto forms = m_forms->Elenco();
    QList<QPointer<QWidget>> elenco(forms.cbegin(), forms.cend());
    bool aiuto = false;
    for (qsizetype i = elenco.size() - 1; i >= 0; --i) {
        QWidget* w = elenco[i];
        if (!w)
            continue;
        if (w->windowTitle() == captionPrincipale)
            continue;
        if (w->windowTitle() == QLatin1String("Aiuto")) {
            aiuto = true;
            continue;
        }
        bool scaricata = false;
        try {
            scaricata = Scarica(w);
        } catch (...) {
        }
        // A form that refused (or threw) and is still alive and listed is shown again and stops
        // the whole close; a form that vanished counts as unloaded.
        if (!scaricata && elenco[i] && m_forms->Contiene(w)) {
            w->show();
            return false;
        }
    }
    if (aiuto) {
        for (QWidget* w : m_forms->Elenco()) {
            if (w->windowTitle() != QLatin1String("Aiuto"))
                continue;
            QPointer<QWidget> p(w);
            // Closed by slot name; if the window has no such slot, nothing happens, it stays
            // listed and the close is refused.
            QMetaObject::invokeMethod(w, "ChiudiAiuto");
            if (p && m_forms->Contiene(p)) {
                p->show();
                return false;
            }
        }
    }
    return true;
}

// Each block swallows its own errors so the menu link is still disconnected when the database
// release fails. The company and menu DAO objects are dropped before the connection, then the
// database.
void Avvio::Chiusura()
{
    try {
        if (m_stato.connessione) {
            m_stato.connessione->ogDaoDitta.reset();
            m_stato.connessione->ogDaoMenu.reset();
        }
        m_stato.connessione.reset();
        m_stato.ogDatabase.reset();
    } catch (...) {
    }
    try {
        if (m_stato.ogMenu)
            m_stato.ogMenu->Disconnetti();
    } catch (...) {
    }
    // The receiver owns the link; it goes once the command being served has answered.
    if (m_ricevitore)
        m_ricevitore->deleteLater();
    // Clearing ogMenu makes later calls such as TornaAlMenu and ScaricoForm see no menu.
    m_ricevitore = nullptr;
    m_stato.ogMenu = nullptr;
}

// Called when a loaded function form is unloaded. Unless the program is already closing, control
// returns to the launcher: an empty osKeyLancia means the menu, otherwise the menu is asked to
// launch the launcher program again with the keys the form kept.
void Avvio::ScaricoForm(FormFunzione* form, bool ritornaAlLanciatore)
{
    if (ritornaAlLanciatore && !m_stato.obChiusura && !m_stato.obFineInCorso) {
        try {
            if (Gen::Vuoto(form->osKeyLancia))
                TornaAlMenu();
            else if (m_stato.ogMenu)
                m_stato.ogMenu->LanciaProgramma(form->osKeyLancia, form->osKeySecLancia, form->osParamLancia);
        } catch (...) {
            m_msg.MsgErrore();
        }
    }
    // Whatever happened above, unloading a function form ends the program; the close is only
    // queued on the timer, so the secondary key is released in the menu before the attempt runs.
    m_stato.obChiusura = false;
    RichiediChiusura(false);
    try {
        const QString chiave = form->osKeySec;
        if (!Gen::Vuoto(chiave) && m_stato.ogMenu)
            m_stato.ogMenu->RilasciaChiave(chiave);
    } catch (...) {
    }
}

void Avvio::MenuPerso()
{
    if (!m_principale)
        return;
    // Set before the forms are closed so ScaricoForm does not try to go back to a menu that is
    // gone.
    m_stato.obChiusura = true;
    RichiediChiusura(false);
}

void Avvio::TornaAlMenu()
{
    try {
        if (!m_stato.ogMenu)
            throw ErroreTelvar(91, QStringLiteral("Menu non collegato"));
        m_stato.ogMenu->MostraMenu(QStringLiteral("Tutti"));
    } catch (...) {
        m_msg.MsgBox(QStringLiteral("Il menu non è più disponibile"));
        return;
    }
    try {
        // The menu raises its own window on MostraMenu; its process id is read for the record.
        m_stato.ogMenu->LeggiValore(QStringLiteral("MenuProcId"), {});
    } catch (...) {
    }
}
